// The per-frame cost of a meter screen: the menu bar's 16 mini meters polling
// a simulated unit, and 20 bar meters whose readings change in every frame,
// all drawn into the recording backend. One iteration is one frame of the
// program: the managers' poll (the unit's answers reach the controls), then
// the director's tick (timers, the strip's polling, layout and drawing).
//
// The strip reaches the unit through the process-wide manager, so the unit
// is kx9-sim on loopback: run inside a network namespace of its own,
//   unshare -rn sh -c 'ip link set lo up; build/bench/widgets/bench_controls'

#include "tests/device/OfflineLink.h"
#include "tests/sim/SimUnit.h"
#include "tests/widgets/WidgetStage.h"

#include "widgets/AC2Meter.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/MiniMeters.h"

#include "device/ControllerManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kNode = "10.1.2.5";
constexpr int kMeters = 20;

std::string meterPath(int i)
{
    return "\\\\Preset\\Bench Meters\\SV\\Meter_" + std::to_string(i);
}

// A screen of meters: 20 bound bar meters on an offline link, and
// optionally the mini meters bound to the simulated unit.
class MeterScreen {
public:
    MeterScreen(bool withStrip, bool withMeters)
    {
        if (withStrip) {
            kx9test::SimOptions options;
            options.discoveryPort = -1;
            sim = std::make_unique<kx9test::SimUnit>(options);
            unit()->setChangeCallback([] {});
            setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 Sim", sim->address(),
                                              DeviceDefinition::kNoMac, "2.1.4"));
            strip = MiniMeters::create();
            stage.scene()->addChild(strip);
            strip->bindMeters();
            // The first readings are in.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!strip->meterValues().back()->hasValue() && std::chrono::steady_clock::now() < deadline)
                frame();
        }
        if (withMeters) {
            for (int i = 0; i < kMeters; ++i) {
                AC2Meter* meter = AC2Meter::create("Common/MeterBG.png", "Common/MeterFill.png", &offline,
                                                   kx9test::onNode(kNode, meterPath(i)), 2, i % 2 == 1, false, -60.f,
                                                   0.f);
                meter->setMeterSize(i % 2 == 1 ? 160.f : 27.f, i % 2 == 1 ? 27.f : 160.f);
                meter->setPosition(cocos2d::CCPoint(40.f + 45.f * static_cast<float>(i), 300.f));
                stage.scene()->addChild(meter);
                meters.push_back(meter);
            }
            link = offline.device(kNode);
            drain(); // the requests made on binding
            feed(0);
            frame();
        }
    }
    ~MeterScreen()
    {
        stage.scene()->removeAllChildren();
        kx9test::HeadlessStage::tick();
        if (sim != nullptr) {
            unit()->stopAll();
            setCurrentDevice(DeviceDefinition());
        }
    }

    static Crossroads::ControllerManager* unit() { return Crossroads::ControllerManager::instance(); }

    // The unit's new reading of every bar meter, waiting in the link's queue;
    // the meters' next requests are taken away as the writer would.
    void feed(int round)
    {
        if (link == nullptr)
            return;
        for (int i = 0; i < kMeters; ++i) {
            const double level = -50.0 + (i * 7 + round * 3) % 50;
            link->receiveLine("get \"" + meterPath(i) + "\\f\" \"" + std::to_string(level) + "\"\n");
        }
    }
    void drain()
    {
        if (link != nullptr)
            link->takeQueuedCommands();
    }
    void frame()
    {
        offline.poll();
        if (sim != nullptr)
            unit()->poll();
        kx9test::HeadlessStage::tick(1.f / 30.f);
    }

    kx9test::ProgramResources resources;
    kx9test::HeadlessStage stage;
    std::unique_ptr<kx9test::SimUnit> sim;
    kx9test::OfflineManager offline;
    std::shared_ptr<kx9test::OfflineDevice> link;
    MiniMeters* strip = nullptr;
    std::vector<AC2Meter*> meters;
};

void runFrames(benchmark::State& state, MeterScreen& screen)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        screen.drain();
        screen.feed(++round);
        state.ResumeTiming();
        screen.frame();
    }
    state.SetLabel("one iteration is one frame");
}

// A whole frame of the screen: 16 mini meters and 20 changing meters.
void MeterScreenFrame(benchmark::State& state)
{
    MeterScreen screen(true, true);
    runFrames(state, screen);
}

// The 20 bar meters alone: their readings through the poll, layout and drawing.
void TwentyMetersFrame(benchmark::State& state)
{
    MeterScreen screen(false, true);
    runFrames(state, screen);
}

// The mini meters alone, polling the unit every 0.125 s and drawn in every frame.
void MiniMetersFrame(benchmark::State& state)
{
    MeterScreen screen(true, false);
    runFrames(state, screen);
}

BENCHMARK(MeterScreenFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(TwentyMetersFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(MiniMetersFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
