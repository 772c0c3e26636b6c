// The graphic EQ and analyser graphs: bars, markers and their colours in the
// 31 slots, dragging one band and sweeping across the bands in draw mode
// against the simulated unit, the analyser's level text, gradient bars and
// peak hold, and hostile values.

#include "tests/graphs/GraphSimFixture.h"
#include "tests/widgets/OfflineUnit.h"

#include "graphs/BandSlots.h"
#include "graphs/GEQGraph.h"
#include "graphs/RTAGraph.h"

#include "widgets/MakeControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace kx9test;
USING_NS_CC;

namespace {

const CCSize kSize(800, 400);
const CCPoint kCentre(512, 384);
const std::string kAllMeters = R"(\\Preset\RTA\SV\AllMeters)";

std::string geqPath(int band)
{
    return std::string("\\\\Preset\\StereoGEQ\\SV\\") + GEQGraph::bandLabel(band);
}

std::vector<const Drawn*> quadsOf(const std::vector<Drawn>& drawn)
{
    std::vector<const Drawn*> out;
    for (const Drawn& d : drawn)
        if (d.quad)
            out.push_back(&d);
    return out;
}

bool sameBytes(const ccColor4B& a, const ccColor4B& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class GEQOnSim : public GraphsOnSim {
protected:
    GEQOnSim()
    {
        graph = placeGraph(stage.scene(), GEQGraph::create("StereoGEQ"), "GEQGraph", kSize, kCentre);
        EXPECT_TRUE(pollUntil(
            [&] { return graph->selectedBand == -1 && sim.subscriptions().size() >= 31 && allValuesKnown(); }));
    }
    std::vector<Drawn> frame()
    {
        HeadlessStage::tick();
        return drawnBy(graph);
    }
    GEQGraph* graph = nullptr;
};

class RTAHeadless : public HeadlessGraph<RTAGraph> {
protected:
    RTAHeadless() { place(RTAGraph::create(), "RTAGraph", kSize, kCentre); }
};

} // namespace

TEST_F(GEQOnSim, BarsFromZeroAndMarkersInTheBandsSlots)
{
    sim.setValue(geqPath(0), "6");
    sim.setValue(geqPath(15), "-12");
    sim.setValue(geqPath(30), "3.5");
    ASSERT_TRUE(pollUntil([&] { return graph->gains[0] == 6.f && graph->gains[15] == -12.f && graph->gains[30] == 3.5f; }));
    std::vector<Drawn> drawn = frame();
    const auto quads = quadsOf(drawn);
    ASSERT_EQ(62u, quads.size()); // 31 bars, then 31 markers
    const BandSlots slots(*graph);
    EXPECT_NEAR((graph->xToPixel(22500) - graph->xToPixel(18)) / 31, slots.width, 1e-4f);
    const ccColor4B colors[3] = {{252, 40, 3, 192}, {251, 133, 2, 192}, {251, 226, 2, 192}};
    const int bands[3] = {0, 15, 30};
    for (int k = 0; k < 3; ++k) {
        const int i = bands[k];
        const Drawn& bar = *quads[static_cast<std::size_t>(i)];
        EXPECT_TRUE(sameBytes(colors[k], bar.colors[0])) << i;
        EXPECT_NEAR(slots.centre(i) - slots.halfBar(), bar.points[0].x, 1e-3f);
        EXPECT_NEAR(slots.centre(i) + slots.halfBar(), bar.points[1].x, 1e-3f);
        EXPECT_NEAR(graph->yToPixel(0), bar.points[0].y, 1e-3f);
        EXPECT_NEAR(graph->yToPixel(graph->gains[static_cast<std::size_t>(i)]), bar.points[2].y, 1e-3f);
        const Drawn& marker = *quads[static_cast<std::size_t>(31 + i)];
        EXPECT_TRUE(sameBytes(ccc4(255, 255, 255, 128), marker.colors[0]));
        EXPECT_NEAR(slots.centre(i) - slots.halfBar() - 1, marker.points[0].x, 1e-3f);
        EXPECT_NEAR(graph->yToPixel(graph->gains[static_cast<std::size_t>(i)]) - 4, marker.points[0].y, 1e-3f);
        EXPECT_NEAR(graph->yToPixel(graph->gains[static_cast<std::size_t>(i)]) + 4, marker.points[3].y, 1e-3f);
    }
    // At or below -30 dB: a marker but no bar; draw mode: no markers.
    graph->gains[4] = -30;
    graph->gains[5] = -31;
    EXPECT_EQ(60u, quadsOf(frame()).size());
    graph->drawMode = true;
    EXPECT_EQ(29u, quadsOf(frame()).size());
}

TEST_F(GEQOnSim, DraggingTheNearestBandSendsItsGainOnly)
{
    frame();
    const CCPoint ten = graph->bandPoint(10);
    std::uint64_t mark = sim.receivedCount();
    press(graph, ten + CCPoint(5, 20));
    EXPECT_EQ(10, graph->selectedBand);
    const CCPoint to(std::round(ten.x + 40), std::round(graph->yToPixel(7.5f)));
    drag(graph, to);
    EXPECT_EQ(0.f, graph->gains[10]); // until the unit reports it
    release(graph, to);
    EXPECT_EQ(10, graph->selectedBand); // a touch end keeps the selection
    std::vector<double> sets = waitForSets(geqPath(10), 1, mark);
    ASSERT_EQ(1u, sets.size());
    EXPECT_NEAR(graph->pixelToY(to.y), sets[0], 1e-4);
    EXPECT_TRUE(setsReceived(geqPath(11), mark).empty());
    ASSERT_TRUE(pollUntil([&] { return graph->gains[10] != 0.f; }));
    EXPECT_FLOAT_EQ(static_cast<float>(unitValue(geqPath(10))), graph->gains[10]);

    // A drag beyond the top is sent clamped to the axis.
    mark = sim.receivedCount();
    press(graph, graph->bandPoint(10));
    drag(graph, CCPoint(to.x, 398));
    release(graph, CCPoint(to.x, 398));
    sets = waitForSets(geqPath(10), 1, mark);
    ASSERT_EQ(1u, sets.size());
    EXPECT_EQ(12.0, sets[0]);

    // 32 pixels or more from every band point: no band, and moves send nothing.
    mark = sim.receivedCount();
    press(graph, CCPoint(graph->bandPoint(20).x, graph->yToPixel(0) + 33));
    EXPECT_EQ(-1, graph->selectedBand);
    drag(graph, CCPoint(graph->bandPoint(20).x, graph->yToPixel(-6)));
    release(graph, CCPoint(graph->bandPoint(20).x, graph->yToPixel(-6)));
    pollFor(std::chrono::milliseconds(100));
    for (int band = 0; band < GEQGraph::kBands; ++band)
        EXPECT_TRUE(setsReceived(geqPath(band), mark).empty()) << band;
}

TEST_F(GEQOnSim, DrawModeSetsEveryBandTheFingerPasses)
{
    graph->drawMode = true;
    frame();
    // A touch start right on a band's point, which outside draw mode selects
    // it, selects nothing.
    const CCPoint onBand(std::round(graph->bandPoint(5).x), std::round(graph->bandPoint(5).y));
    ASSERT_LT(onBand.getDistance(graph->bandPoint(5)), 1.f);
    press(graph, onBand);
    EXPECT_EQ(-1, graph->selectedBand);
    release(graph, onBand);

    const float level = std::round(graph->yToPixel(-4.5f));
    const std::uint64_t mark = sim.receivedCount();
    // One fast sweep over the whole plot, in a single move.
    press(graph, CCPoint(graph->marginLeft, level));
    drag(graph, CCPoint(800 - graph->marginRight, level));
    release(graph, CCPoint(800 - graph->marginRight, level));
    for (int band = 0; band < GEQGraph::kBands; ++band) {
        const std::vector<double> sets = waitForSets(geqPath(band), 1, mark);
        ASSERT_FALSE(sets.empty()) << GEQGraph::bandLabel(band);
        EXPECT_NEAR(graph->pixelToY(level), sets.front(), 1e-4) << GEQGraph::bandLabel(band);
    }
    // A movement of less than 0.05 decade still sets the band nearest the new
    // position (once the sets held back behind the unit's answers have gone).
    pollFor(std::chrono::milliseconds(200));
    const std::uint64_t small = sim.receivedCount();
    const CCPoint start(std::round(graph->bandPoint(12).x), level);
    press(graph, start);
    drag(graph, start + CCPoint(3, 10));
    release(graph, start + CCPoint(3, 10));
    EXPECT_EQ(1u, waitForSets(geqPath(12), 1, small).size());
    EXPECT_TRUE(setsReceived(geqPath(11), small).empty());
    EXPECT_TRUE(setsReceived(geqPath(13), small).empty());
}

TEST_F(GEQOnSim, HostileGainsNeverReachTheVertices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float gain : {nan, inf, -inf, 3e38f, -3e38f, 1e9f}) {
        graph->gains.fill(gain);
        frame();
        EXPECT_TRUE(frameIsFinite()) << gain;
        press(graph, CCPoint(400, 200));
        drag(graph, CCPoint(420, 210));
        release(graph, CCPoint(420, 210));
    }
}

TEST_F(RTAHeadless, GradientBarsAndPeaksFromTheLevels)
{
    // Starting levels are -60 dB, below the range: only the grid.
    EXPECT_TRUE(quadsOf(frame()).empty());

    graph->applyLevels("10 -20 -40 -50");
    const std::vector<Drawn> drawn = frame();
    const auto quads = quadsOf(drawn);
    const BandSlots slots(*graph);
    const float base = graph->yToPixel(-50);
    const float height = graph->yToPixel(10) - base;
    // Band 0 full: three segments through the four colour stops; band 1 half:
    // two; band 2 one; band 3 at the foot none. Then the peaks of bands 0 .. 2.
    ASSERT_EQ(3u + 2u + 1u + 3u, quads.size());
    const Drawn& top = *quads[2];
    EXPECT_TRUE(sameBytes(ccc4(123, 0, 123, 255), top.colors[0]));
    EXPECT_TRUE(sameBytes(ccc4(251, 0, 4, 255), top.colors[2]));
    EXPECT_NEAR(base + height, top.points[2].y, 1e-3f);
    const Drawn& half = *quads[4];
    EXPECT_TRUE(sameBytes(ccc4(87, 0, 168, 255), half.colors[0]));
    EXPECT_TRUE(sameBytes(ccc4(101, 0, 149, 255), half.colors[2]));
    EXPECT_NEAR(base + 0.37f * height, half.points[0].y, 1e-3f);
    EXPECT_NEAR(base + 0.5f * height, half.points[2].y, 1e-3f);
    EXPECT_NEAR(slots.centre(1) - slots.halfBar(), half.points[0].x, 1e-3f);
    const Drawn& low = *quads[5];
    EXPECT_TRUE(sameBytes(ccc4(4, 0, 251, 255), low.colors[0]));
    const float lowP = 10.f / 60.f;
    EXPECT_TRUE(sameBytes(mixColor({4, 0, 251}, {87, 0, 168}, lowP / 0.37f, 255), low.colors[2]));
    const Drawn& peak = *quads[7];
    EXPECT_TRUE(sameBytes(ccc4(255, 255, 255, 128), peak.colors[0]));
    EXPECT_NEAR(base + 0.5f * height - 2, peak.points[0].y, 1e-3f);
    EXPECT_NEAR(base + 0.5f * height + 2, peak.points[3].y, 1e-3f);
}

TEST_F(RTAHeadless, PeaksHoldHalfASecondThenFall)
{
    graph->applyLevels("-20 -20");
    frame();
    EXPECT_EQ(-20.f, graph->bands[0].peak);
    for (int i = 0; i < 40; ++i)
        frame(); // a steady level keeps its peak
    EXPECT_EQ(-20.f, graph->bands[0].peak);
    graph->applyLevels("-35 -35");
    for (int i = 0; i < 15; ++i)
        frame();
    EXPECT_EQ(-20.f, graph->bands[0].peak); // 15 frames: exactly 0.5 s, still held
    frame();
    EXPECT_NEAR(-20.f - 1.f / 3.f, graph->bands[0].peak, 1e-5f);
    frame();
    EXPECT_NEAR(-20.f - 2.f / 3.f, graph->bands[0].peak, 1e-5f);
    // A level that meets the peak again restarts the hold.
    graph->applyLevels(std::to_string(graph->bands[1].peak));
    frame();
    EXPECT_EQ(0.f, graph->bands[0].holdTime);
    EXPECT_GT(graph->bands[1].holdTime, 0.5f);
    for (int i = 0; i < 15; ++i)
        frame();
    EXPECT_NEAR(-20.f - 2.f / 3.f, graph->bands[0].peak, 1e-4f);
}

TEST_F(RTAHeadless, LevelTextsChangeOnlyTheBandsTheyName)
{
    graph->applyLevels("-20 -30");
    EXPECT_EQ(-20.f, graph->bands[0].level);
    EXPECT_EQ(-30.f, graph->bands[1].level);
    for (int band = 2; band < RTAGraph::kBands; ++band)
        EXPECT_EQ(-60.f, graph->bands[static_cast<std::size_t>(band)].level);
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += (i ? " " : "") + std::to_string(-i);
    graph->applyLevels(many);
    EXPECT_EQ(-30.f, graph->bands[30].level);
    graph->applyLevels("nan -1 inf 1e999 x 1e30 -1e30");
    EXPECT_EQ(0.f, graph->bands[0].level); // kept
    EXPECT_EQ(-1.f, graph->bands[1].level);
    EXPECT_EQ(-2.f, graph->bands[2].level); // kept
    EXPECT_EQ(-3.f, graph->bands[3].level); // kept
    EXPECT_EQ(0.f, graph->bands[4].level);  // no number: 0, as the text-to-number conversion reads it
    EXPECT_EQ(100.f, graph->bands[5].level);
    EXPECT_EQ(-100.f, graph->bands[6].level);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_TRUE(frameIsFinite());
}

class RTAOnSim : public GraphsOnSim {};

TEST_F(RTAOnSim, BlankUntilTheUnitsFirstLevelTextThenItsLevels)
{
    RTAGraph* graph = placeGraph(stage.scene(), RTAGraph::create(), "RTAGraph", kSize, kCentre);
    HeadlessStage::tick();
    EXPECT_FALSE(drawnBy(graph).empty()); // the grid
    // The analyser screen hands over its bound level text; nothing arrived yet.
    graph->levelText = makeControl<AC2GuiSVString>(manager(), onNode(sim.address(), kAllMeters), nullptr, 2);
    HeadlessStage::tick();
    EXPECT_TRUE(drawnBy(graph).empty());
    ASSERT_TRUE(pollUntil([&] { return graph->levelText->hasValue(); }));
    HeadlessStage::tick();
    EXPECT_FALSE(drawnBy(graph).empty());
    for (const RTABand& band : graph->bands)
        EXPECT_EQ(-40.f, band.level);
}
