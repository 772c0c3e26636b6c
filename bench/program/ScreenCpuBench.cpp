// CPU per second of the program's main scene on the screens a user leaves
// open, against the clear-and-swap anchor (clear_swap_anchor) measured in the
// same run: each repetition runs the anchor for a few seconds, then the
// program's frame loop (30 frames a second, paced as CCApplication::run
// paces it) for as long, and reports both processes' CPU seconds per second
// and their ratio. The program is logged in to the simulated unit; on
// "meters, live" the unit's input and output levels move ten times a second.
//
// The preset name's frames: the longest frame of a screen switch, and of the
// frames in which a new name of the current preset arrives, with a name of
// many characters against the same frames with a short name (the anchor),
// and their ratio. The unit's report carries at most about 32,000 characters
// (its line holds the text twice and the link takes lines of up to 64 KiB);
// the scene's name handler takes 60,000 as well.
//
// Needs an X display with OpenGL and a network namespace of its own (the
// unit runs on loopback; the program refuses to run where any other network
// interface exists), e.g. from the build folder:
//   unshare -rn sh -c 'ip link set lo up; LIBGL_ALWAYS_SOFTWARE=1 ../tools/with-xvfb.sh
//     bench/program/screen_cpu_bench --benchmark_repetitions=5'

#include "tests/sim/SimUnit.h"

#include "proj.linux/ProgramWiring.h"
#include "shell/MainScene.h"
#include "shell/PanelLoader.h"
#include "widgets/DeviceDefinition.h"

#include "device/ControllerManager.h"
#include "framework/cocos2d.h"

#include "OnlyLoopback.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

extern char** environ;

using Clock = std::chrono::steady_clock;

namespace {

constexpr double kSeconds = 4.0;
double g_shownPerSecond = 0.0;

double cpuSeconds(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The anchor's CPU seconds per second over kSeconds.
double anchorCpuPerSecond()
{
    const std::string program = std::string(KX9_BINARY_DIR) + "/bench/program/clear_swap_anchor";
    const std::string seconds = std::to_string(kSeconds);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(seconds.c_str()), nullptr};
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1.0;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? cpuSeconds(usage) / wall : -1.0;
}

// The program's CPU seconds per second over kSeconds of its frame loop.
double programCpuPerSecond()
{
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(director->getAnimationInterval()));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const unsigned shownBefore = director->getShownFrames();
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kSeconds));
    while (Clock::now() < end) {
        const auto frame = Clock::now();
        director->mainLoop();
        std::this_thread::sleep_until(frame + interval);
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    g_shownPerSecond = (director->getShownFrames() - shownBefore) / wall;
    return (cpuSeconds(after) - cpuSeconds(before)) / wall;
}

class Program {
public:
    Program() : sim_(options())
    {
        cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
        view->setFrameSize(1024, 768);
        view->setViewName("KX9 Control");
        view->setDesignResolutionSize(1024, 768, cocos2d::kResolutionNoBorder);
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(view);
        director->setAnimationInterval(1.0 / 30.0);
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(writable_ + "/");
        PanelLoader::instance()->setDeviceKind(PanelLoader::kTablet);
        PanelLoader::instance()->setDesignSize(cocos2d::CCSize(1024.f, 768.f));
        scene_ = new MainScene(programServices(), Crossroads::ControllerManager::instance());
        scene_->setMenuState(MainScene::kStartScreen);
        director->runWithScene(scene_);
        setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 bench", sim_.address(),
                                          DeviceDefinition::kNoMac, "2.1.4"));
        Crossroads::NetPath node(0);
        node.setNode(sim_.address());
        Crossroads::ControllerManager::instance()->addDevice(node);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!Crossroads::ControllerManager::instance()->isLoggedIn(node) && Clock::now() < deadline)
            director->tick(1.f / 30.f);
        scene_->onLoadedConfig(sim_.value(R"(\\Node\Wizard\SV\LoadedConfigString)"));
    }
    ~Program()
    {
        std::filesystem::remove_all(writable_);
    }

    MainScene& scene() { return *scene_; }
    // The unit-level values bound as after a login, and the current preset's number in.
    void subscribe()
    {
        scene_->subscribeDevice();
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (scene_->currentPresetNumber() == 0 && Clock::now() < deadline)
            cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
    }
    kx9test::SimUnit& sim() { return sim_; }

    // One frame of the program, 1/30 s after the last one began (as
    // CCApplication::run paces them: the scene's update runs once per such
    // frame), `before` run first inside the frame's time; its length in seconds.
    static double timedFrame(const std::function<void()>& before = {})
    {
        static Clock::time_point last;
        const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 30.0));
        std::this_thread::sleep_until(last + interval);
        const auto start = Clock::now();
        last = start;
        if (before)
            before();
        cocos2d::CCDirector::sharedDirector()->mainLoop();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    void show(int menuState, int subState)
    {
        scene_->setMenuState(menuState);
        scene_->setMenuSubState(subState);
        const auto until = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < until)
            cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
    }

    // Moves the unit's input and output levels ten times a second while `on`.
    void liveMeters(const std::atomic<bool>& on)
    {
        static const char* const kMeters[] = {
            R"(\\Preset\InputMeters\SV\LeftInput)", R"(\\Preset\InputMeters\SV\RightInput)",
            R"(\\Preset\OutputMeters\SV\HighLeftOutput)", R"(\\Preset\OutputMeters\SV\HighRightOutput)",
            R"(\\Preset\OutputMeters\SV\MidLeftOutput)", R"(\\Preset\OutputMeters\SV\LowLeftOutput)"};
        int step = 0;
        while (on) {
            for (const char* meter : kMeters)
                sim_.setValue(meter, std::to_string(-30 + (step * 7 + static_cast<int>(std::strlen(meter))) % 25));
            ++step;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

private:
    static kx9test::SimOptions options()
    {
        kx9test::SimOptions o;
        o.discoveryPort = -1;
        return o;
    }

    std::string writable_ = std::filesystem::temp_directory_path() / ("kx9-bench-" + std::to_string(getpid()));
    kx9test::SimUnit sim_;
    MainScene* scene_ = nullptr;
};

Program* g_program = nullptr;

void screen(benchmark::State& state, int menuState, int subState, bool live)
{
    g_program->show(menuState, subState);
    std::atomic<bool> moving{live};
    std::thread meters;
    if (live)
        meters = std::thread([&] { g_program->liveMeters(moving); });
    for (auto _ : state) {
        const double anchor = anchorCpuPerSecond();
        const double program = programCpuPerSecond();
        state.SetIterationTime(kSeconds);
        state.counters["anchor_cpu_s_per_s"] = anchor;
        state.counters["program_cpu_s_per_s"] = program;
        state.counters["frames_drawn_per_s"] = g_shownPerSecond;
        state.counters["ratio"] = anchor > 0.0 ? program / anchor : 0.0;
    }
    moving = false;
    if (meters.joinable())
        meters.join();
}

// A preset name of `length` characters, told apart from the last one by its
// first letter.
std::string presetName(std::size_t length, char first)
{
    std::string name(length, 'n');
    for (std::size_t i = 1; i < length; i += 7)
        name[i] = ' ';
    name[0] = first;
    return name;
}

// The home screen of the subscribed unit, once the unit has reported its
// current preset; null (the benchmark skipped) when it has not.
MainScene* homeWithAPreset(benchmark::State& state)
{
    g_program->subscribe();
    g_program->show(MainScene::kHomeScreen, 0);
    MainScene& scene = g_program->scene();
    if (scene.currentPresetNumber() == 0) {
        state.SkipWithError("the unit reported no current preset");
        return nullptr;
    }
    return &scene;
}

// The longest frame of switches between two screens with the current
// preset's name `length` characters long.
void presetNameSwitch(benchmark::State& state, std::size_t length)
{
    MainScene* const shown = homeWithAPreset(state);
    if (shown == nullptr)
        return;
    MainScene& scene = *shown;
    Program::timedFrame([&] { scene.onPresetName(presetName(length, 'A')); });
    constexpr int kSwitches = 8;
    for (auto _ : state) {
        double longest = 0.0;
        for (int i = 0; i < kSwitches; ++i) {
            const int menuState = i % 2 == 0 ? 7 : MainScene::kHomeScreen;
            longest = std::max(longest, Program::timedFrame([&] { scene.setMenuState(menuState); }));
            Program::timedFrame(); // the new screen's first answers
            if (scene.menuState() != menuState) {
                state.SkipWithError("the screen did not switch");
                return;
            }
        }
        state.SetIterationTime(longest);
        state.counters["longest_frame_ms"] = longest * 1e3;
    }
}

// The longest frame while a new name of `length` characters arrives from the
// unit (`fromUnit`) or reaches the scene's handler inside a frame.
void presetNameReport(benchmark::State& state, std::size_t length, bool fromUnit)
{
    MainScene* const shown = homeWithAPreset(state);
    if (shown == nullptr)
        return;
    MainScene& scene = *shown;
    constexpr int kReports = 8;
    for (auto _ : state) {
        double longest = 0.0;
        for (int i = 0; i < kReports; ++i) {
            const char first = i % 2 == 0 ? 'B' : 'C';
            const std::string name = presetName(length, first);
            if (!fromUnit) {
                longest = std::max(longest, Program::timedFrame([&] { scene.onPresetName(name); }));
                continue;
            }
            g_program->sim().setValue(R"(\\Storage\Presets\SV\Name_1)", name);
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            while (Clock::now() < deadline) {
                longest = std::max(longest, Program::timedFrame());
                if (!scene.presetName().empty() && scene.presetName()[0] == first)
                    break;
            }
            if (scene.presetName().empty() || scene.presetName()[0] != first) {
                state.SkipWithError("the name did not arrive");
                return;
            }
        }
        state.SetIterationTime(longest);
        state.counters["longest_frame_ms"] = longest * 1e3;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!onlyLoopback()) {
        std::fprintf(stderr, "run in a network namespace of its own: unshare -rn sh -c 'ip link set lo up; ...'\n");
        return 1;
    }
    // As the program's entry does: no heap trim after each software-rendered draw.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Program program;
    g_program = &program;
    struct Case {
        const char* name;
        int menuState, subState;
        bool live;
    };
    for (const Case& c : {Case{"start", 1, 0, false}, Case{"home", 3, 0, false}, Case{"parametric_EQ", 17, 1, false},
                          Case{"Howl_Guard", 10, 0, false}, Case{"meters", 7, 0, false},
                          Case{"meters_live", 7, 0, true}}) {
        benchmark::RegisterBenchmark(c.name, [c](benchmark::State& state) {
            screen(state, c.menuState, c.subState, c.live);
        })->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    }
    struct NameCase {
        const char* name;
        std::size_t length;
        int kind; // 0 switch, 1 the unit's report, 2 the handler
    };
    for (const NameCase& c : {NameCase{"preset_name_switch/anchor_12", 12, 0},
                              NameCase{"preset_name_switch/60000", 60000, 0},
                              NameCase{"preset_name_report/anchor_12", 12, 1},
                              NameCase{"preset_name_report/32000", 32000, 1},
                              NameCase{"preset_name_handler/anchor_12", 12, 2},
                              NameCase{"preset_name_handler/60000", 60000, 2}}) {
        benchmark::RegisterBenchmark(c.name, [c](benchmark::State& state) {
            if (c.kind == 0)
                presetNameSwitch(state, c.length);
            else
                presetNameReport(state, c.length, c.kind == 1);
        })->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
