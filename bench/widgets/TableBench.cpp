// The tables' share of a frame on a headless stage (recording backend): the
// owner's tick with nothing to do, a new selection (two rows rebuilt), a full
// reload, and scrolling by the knob while frames are drawn.

#include "tests/framework/HeadlessStage.h"

#include "widgets/EquipmentChooser.h"

#include <benchmark/benchmark.h>

#include <string>

USING_NS_CC;

namespace {

// A chooser of `rows` speakers on stage, loaded.
EquipmentChooser* loadedChooser(kx9test::HeadlessStage& stage, int rows)
{
    CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
    CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
    EquipmentChooser* chooser = EquipmentChooser::create(CCSize(800, 420));
    stage.scene()->addChild(chooser);
    chooser->setKind(EquipmentChooser::kSpeakers);
    for (int i = 0; i < rows; ++i)
        chooser->addChoice(R"(<Cabinet Brand="Brand )" + std::to_string(i % 17) + R"(" Series="Series )" +
                           std::to_string(i % 5) + R"(" Model="Model )" + std::to_string(i) + R"("/>)");
    chooser->update(0);
    return chooser;
}

void BM_TableIdleTick(benchmark::State& state)
{
    kx9test::HeadlessStage stage;
    EquipmentChooser* chooser = loadedChooser(stage, static_cast<int>(state.range(0)));
    for (auto _ : state)
        chooser->update(1.f / 30.f);
    state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_TableSelectionTick(benchmark::State& state)
{
    kx9test::HeadlessStage stage;
    EquipmentChooser* chooser = loadedChooser(stage, static_cast<int>(state.range(0)));
    TableDataSource& rows = chooser->shownRows();
    int selected = 0;
    for (auto _ : state) {
        selected = (selected + 1) % 8; // rows in sight
        rows.select(selected);
        chooser->update(1.f / 30.f);
    }
}

void BM_TableReload(benchmark::State& state)
{
    kx9test::HeadlessStage stage;
    EquipmentChooser* chooser = loadedChooser(stage, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        chooser->shownRows().setNeedsReload(true);
        chooser->update(1.f / 30.f);
    }
}

// The knob dragged up and down its whole travel, one frame drawn per step.
void BM_TableKnobDragFrame(benchmark::State& state)
{
    kx9test::HeadlessStage stage;
    EquipmentChooser* chooser = loadedChooser(stage, static_cast<int>(state.range(0)));
    CCNode* knob = chooser->table()->scrollKnob();
    const CCPoint grip = knob->convertToWorldSpace(CCPoint(12, 12));
    kx9test::HeadlessStage::press(grip.x, 768 - grip.y);
    float dy = 0.f;
    float step = -4.f;
    for (auto _ : state) {
        dy += step;
        if (dy < -330.f || dy > 0.f)
            step = -step;
        kx9test::HeadlessStage::drag(grip.x, 768 - (grip.y + dy));
        chooser->update(1.f / 30.f);
        kx9test::HeadlessStage::tick();
    }
    kx9test::HeadlessStage::release(grip.x, 768 - grip.y);
}

} // namespace

BENCHMARK(BM_TableIdleTick)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableSelectionTick)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableReload)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableKnobDragFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
