// What a transfer costs while it waits on a peer that never answers: one HTTP
// request to a loopback listener that accepts and stays silent, ended by its
// time-out after the case's argument in milliseconds. Each case prints the CPU time the process spent
// per second of waiting (cpu_ms_per_s) and its ratio to the anchor of the
// same run:
//   easy_perform_anchor   curl_easy_perform, libcurl's own wait (the anchor)
//   performer             CurlPerformer::perform, the transfers' wait
// Run from the build folder, inside a network namespace of its own:
//   unshare -rn sh -c 'ip link set lo up; bench/wizard/bench_curl_wait --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true'
// (one line).

#include "wizard/CurlEasyHandle.h"
#include "wizard/CurlPerformer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace {

// A loopback listener that never reads and never answers: the kernel takes
// the connection, and the request waits for a reply that never comes.
class SilentPeer {
public:
    SilentPeer()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(socket_, 64) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentPeer() { ::close(socket_); }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/update.xml"; }
    bool ready() const { return port_ != 0; }

private:
    int socket_ = -1;
    int port_ = 0;
};

double processCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The anchor's last figure of the run for each wait, for the ratio.
std::map<std::int64_t, double> anchorCpuPerSecond;

template <class Perform>
void waitOnSilentPeer(benchmark::State& state, const Perform& perform, bool anchor)
{
    CurlEasyHandle::initialiseLibcurl();
    const SilentPeer peer;
    if (!peer.ready()) {
        state.SkipWithError("no loopback listener");
        return;
    }
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        CurlEasyHandle handle;
        curl_easy_setopt(handle.get(), CURLOPT_URL, peer.url().c_str());
        curl_easy_setopt(handle.get(), CURLOPT_PROXY, "");
        curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(state.range(0)));
        const double cpuBefore = processCpuSeconds();
        const auto before = std::chrono::steady_clock::now();
        const CURLcode result = perform(handle.get());
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        cpu += processCpuSeconds() - cpuBefore;
        if (result != CURLE_OPERATION_TIMEDOUT)
            state.SkipWithError("the request did not wait for its time-out");
    }
    const double perSecond = wall > 0.0 ? cpu / wall : 0.0;
    if (anchor)
        anchorCpuPerSecond[state.range(0)] = perSecond;
    state.counters["cpu_ms_per_s"] = perSecond * 1000.0;
    const double anchorFigure = anchorCpuPerSecond[state.range(0)];
    if (anchorFigure > 0.0)
        state.counters["ratio_to_anchor"] = perSecond / anchorFigure;
}

void easy_perform_anchor(benchmark::State& state)
{
    waitOnSilentPeer(state, [](CURL* handle) { return curl_easy_perform(handle); }, true);
}

void performer(benchmark::State& state)
{
    CurlPerformer performer;
    waitOnSilentPeer(state, [&performer](CURL* handle) { return performer.perform(handle); }, false);
}

} // namespace

BENCHMARK(easy_perform_anchor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Arg(1000)->Arg(5000);
BENCHMARK(performer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Arg(1000)->Arg(5000);

BENCHMARK_MAIN();
