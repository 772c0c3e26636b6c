// Start-up and memory of the program against the clear-and-swap anchor, in
// one run: each repetition starts the anchor and then the program binary
// (kx9-control, which opens on its start screen), takes the time from the
// start of the process to its first frame on screen (FirstSwapProbe, loaded
// with LD_PRELOAD) and, two seconds later, its resident memory (VmRSS), then
// ends it. Reported per program and as ratios program / anchor.
//
// Needs an X display with OpenGL and a network namespace of its own, e.g.
// from the build folder:
//   unshare -rn sh -c 'ip link set lo up; LIBGL_ALWAYS_SOFTWARE=1 ../tools/with-xvfb.sh
//     bench/program/startup_bench --benchmark_repetitions=7'

#include "OnlyLoopback.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Start {
    double firstFrameMs = -1.0;
    double residentMb = -1.0;
};

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double residentMb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1.0;
}

// Starts `program`, waits for its first frame and two seconds more, ends it.
Start measure(const std::string& program, const std::vector<std::string>& arguments)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const std::string home = std::filesystem::temp_directory_path() / ("kx9-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    environment.push_back("KX9_FIRST_SWAP_FD=" + std::to_string(fds[1]));
    environment.push_back(std::string("LD_PRELOAD=") + KX9_BINARY_DIR + "/bench/program/libfirst_swap_probe.so");
    environment.push_back("XDG_DATA_HOME=" + home);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    Start result;
    pid_t pid = 0;
    const long long started = monotonicNs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned == 0) {
        pollfd p{fds[0], POLLIN, 0};
        char line[32] = {};
        if (poll(&p, 1, 20000) == 1 && read(fds[0], line, sizeof line - 1) > 0)
            result.firstFrameMs = static_cast<double>(std::atoll(line) - started) / 1e6;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        result.residentMb = residentMb(pid);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    std::filesystem::remove_all(home);
    return result;
}

void startup(benchmark::State& state)
{
    const std::string anchor = std::string(KX9_BINARY_DIR) + "/bench/program/clear_swap_anchor";
    const std::string program = std::string(KX9_BINARY_DIR) + "/proj.linux/kx9-control";
    for (auto _ : state) {
        const Start floor = measure(anchor, {"30"});
        const Start start = measure(program, {});
        state.SetIterationTime(start.firstFrameMs / 1000.0);
        state.counters["anchor_first_frame_ms"] = floor.firstFrameMs;
        state.counters["program_first_frame_ms"] = start.firstFrameMs;
        state.counters["first_frame_ratio"] = start.firstFrameMs / floor.firstFrameMs;
        state.counters["anchor_rss_mb"] = floor.residentMb;
        state.counters["program_rss_mb"] = start.residentMb;
        state.counters["rss_ratio"] = start.residentMb / floor.residentMb;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!onlyLoopback()) {
        std::fprintf(stderr, "run in a network namespace of its own: unshare -rn sh -c 'ip link set lo up; ...'\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("start_to_first_frame_and_memory", startup)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
