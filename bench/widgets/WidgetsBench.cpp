// The bindings' share of the frame: the unit's values reaching bound values
// through the poll, a screen's worth of bindings made and released, and the
// refresh that re-subscribes every registered control. Offline links: no socket.

#include "tests/device/OfflineLink.h"

#include "widgets/AC2GuiControl.h"
#include "widgets/ControlRegistry.h"
#include "widgets/MakeControl.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kNode = "10.1.2.4";
constexpr int kControls = 400; // about the bound values of the busiest screen and the menu bar

std::string svPath(int i)
{
    return "\\\\Preset\\Bench Object " + std::to_string(i / 10) + "\\SV\\Value_" + std::to_string(i);
}

Crossroads::NetPath path(int i)
{
    return kx9test::onNode(kNode, svPath(i));
}

struct Screen {
    explicit Screen(kx9test::OfflineManager& manager)
    {
        values.resize(kControls);
        for (int i = 0; i < kControls; ++i)
            controls.push_back(makeControl<AC2GuiSVUnits<float>>(&manager, path(i), &values[i], 0));
    }
    std::vector<float> values;
    std::vector<std::unique_ptr<AC2GuiSVUnits<float>>> controls;
};

// The unit's subscription answers and then value pushes, one per control.
std::vector<std::string> answers(const char* word, double offset)
{
    std::vector<std::string> lines;
    for (int i = 0; i < kControls; ++i) {
        const std::string v = std::to_string(-40 + i % 37 + offset);
        lines.push_back(std::string(word) + " \"" + svPath(i) + "\\f\" \"" + v + "\"\n");
    }
    return lines;
}

// The unit has answered every subscription of the screen.
std::shared_ptr<kx9test::OfflineDevice> answered(kx9test::OfflineManager& manager)
{
    const auto link = manager.device(kNode);
    for (const std::string& line : answers("subr", 0.0))
        link->receiveLine(line);
    manager.poll();
    link->takeQueuedCommands();
    return link;
}

void ValuesReachBoundValues(benchmark::State& state)
{
    kx9test::OfflineManager manager;
    Screen screen(manager);
    const auto link = answered(manager);
    const std::vector<std::string> rounds[2] = {answers("set", 0.25), answers("set", 0.5)};
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const std::string& line : rounds[round++ % 2])
            link->receiveLine(line);
        state.ResumeTiming();
        manager.poll();
    }
    benchmark::DoNotOptimize(screen.values.data());
    state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(ValuesReachBoundValues)->Unit(benchmark::kMicrosecond);

void BindAndReleaseAScreen(benchmark::State& state)
{
    kx9test::OfflineManager manager;
    Screen warm(manager); // the link exists; the handles come and go with the screen
    const auto link = manager.device(kNode);
    for (auto _ : state) {
        { Screen screen(manager); }
        state.PauseTiming();
        link->takeQueuedCommands();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BindAndReleaseAScreen)->Unit(benchmark::kMicrosecond);

void RefreshEveryRegisteredControl(benchmark::State& state)
{
    kx9test::OfflineManager manager;
    Screen screen(manager);
    const auto link = answered(manager);
    for (auto _ : state) {
        screen.controls.front()->refreshControls();
        state.PauseTiming();
        link->takeQueuedCommands();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(RefreshEveryRegisteredControl)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
