// The compressor graph: its transfer curve and handles at known points, the
// strips up to the reported level, the hard knee, hostile values, and the
// drags against the simulated unit (the curve follows only the unit).

#include "tests/graphs/GraphSimFixture.h"
#include "tests/widgets/OfflineUnit.h"

#include "graphs/CompressorGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kx9test;
USING_NS_CC;

namespace {

// 10 pixels per dB on both axes with the tablet margins; whole window pixels.
const CCSize kSize(675, 675);
const CCPoint kCentre(512.5f, 384.5f);

void setCurve(CompressorGraph* graph, float threshold, float ratio, int softlane, float gain, float levelPercent)
{
    graph->threshold = threshold;
    graph->ratio = ratio;
    graph->softlane = softlane;
    graph->gain = gain;
    graph->maxInputLevel = levelPercent;
}

// The recorded strip quads of one colour, as level points (input, output):
// each quad's bottom-left and top-left corners are one vertex pair.
struct StripPairs {
    std::vector<CCPoint> first;
    std::vector<CCPoint> second;
};

StripPairs stripPairs(CompressorGraph* graph, const std::vector<Drawn>& drawn, ccColor4B color)
{
    StripPairs pairs;
    for (const Drawn& d : drawn) {
        if (!d.quad || !(d.colors[0] == color))
            continue;
        pairs.first.push_back(graph->graphPointToDb(d.points[0]));
        pairs.second.push_back(graph->graphPointToDb(d.points[1]));
        pairs.first.push_back(graph->graphPointToDb(d.points[2]));
        pairs.second.push_back(graph->graphPointToDb(d.points[3]));
    }
    return pairs;
}

float clampLevel(float v)
{
    return std::min(std::max(v, -60.f), 0.f);
}

// Outlines of circles by their number of points: knee dots have 31 (30
// segments), handles 46 (45 segments).
int circles(const std::vector<Drawn>& drawn, std::size_t points)
{
    int count = 0;
    for (const Drawn& d : drawn)
        count += !d.quad && d.mode == CCPrimitiveMode::LineStrip && d.points.size() == points;
    return count;
}

class CompressorOffline : public HeadlessGraph<CompressorGraph> {
protected:
    CompressorOffline() { place(CompressorGraph::create(), "CompressorGraph", kSize, kCentre); }
};

const ccColor4B kYellowFill = {255, 232, 0, 127};
const ccColor4B kGreenFill = {51, 153, 0, 127};
const ccColor4B kRedFill = {243, 68, 0, 127};

} // namespace

TEST_F(CompressorOffline, TransferCurveAndHandlesAtKnownPoints)
{
    struct Case {
        float threshold, ratio;
        int softlane;
        float gain, input, output;
    };
    const Case cases[] = {
        {-20, 2, 0, 0, -40, -40},      {-20, 2, 0, 0, 0, -10},         {-20, 2, 0, 0, -20, -20},
        {-20, 4, 10, 0, -30, -30},     {-20, 4, 10, 0, -10, -17.5f},   {-20, 4, 10, 0, -20, -21.875f},
        {-20, 2, 0, 12, 0, 2},         {-20, 2, 0, 12, -4, 0},         {-30, 1, 6, -6, -10, -16},
    };
    for (const Case& c : cases) {
        setCurve(graph, c.threshold, c.ratio, c.softlane, c.gain, 0);
        EXPECT_NEAR(c.output, graph->transferCurve(c.input), 1e-4f)
            << c.threshold << " " << c.ratio << " " << c.softlane << " " << c.gain << " at " << c.input;
    }

    setCurve(graph, -20, 2, 0, 0, 0);
    EXPECT_EQ(CCPoint(0, -10), graph->zeroDbCrossing(0));
    EXPECT_EQ(CCPoint(-20, -20), graph->thresholdHandle());
    EXPECT_EQ(CCPoint(-60, -60), graph->gainHandle());
    // Make-up gain lifts the curve out of the top: the ratio handle sits one
    // fine step before the crossing at -4 dB input, on the top edge.
    setCurve(graph, -20, 2, 0, 12, 0);
    EXPECT_NEAR(-4.1f, graph->zeroDbCrossing(0).x, 0.051f);
    EXPECT_NEAR(0.f, graph->zeroDbCrossing(0).y, 0.051f);
    EXPECT_EQ(CCPoint(-20, -8), graph->thresholdHandle());
    EXPECT_EQ(CCPoint(-60, -48), graph->gainHandle());
    setCurve(graph, -20, 2, 0, -15, 0);
    EXPECT_EQ(CCPoint(-45, -60), graph->gainHandle());
    EXPECT_EQ(CCPoint(-20, -35), graph->thresholdHandle());
}

TEST_F(CompressorOffline, StripsFillUpToTheReportedLevel)
{
    const float threshold = -20, ratio = 4, gain = 0;
    const int softlane = 5; // knee -25 .. -15
    auto curve = [&](float x) { return clampLevel(graph->transferCurve(x)); };
    auto line = [&](float x) { return clampLevel(x + gain); };

    // Nothing reported above -60 dB: no strip at all.
    setCurve(graph, threshold, ratio, softlane, gain, 0);
    std::vector<Drawn> drawn = frame();
    for (const Drawn& d : drawn)
        EXPECT_FALSE(d.quad);

    // Full level: the five strips, each closed at its end.
    setCurve(graph, threshold, ratio, softlane, gain, 100);
    drawn = frame();
    const StripPairs knee = stripPairs(graph, drawn, kYellowFill);
    const StripPairs under = stripPairs(graph, drawn, kGreenFill);
    const StripPairs over = stripPairs(graph, drawn, kRedFill);
    ASSERT_FALSE(knee.first.empty());
    ASSERT_FALSE(under.first.empty());
    ASSERT_FALSE(over.first.empty());
    for (std::size_t i = 0; i < knee.first.size(); ++i) {
        const float x = knee.first[i].x;
        EXPECT_NEAR(curve(x), knee.first[i].y, 1e-3f) << x;
        EXPECT_NEAR(line(x), knee.second[i].y, 1e-3f) << x;
        EXPECT_GE(x, -25.f - 1e-3f);
        EXPECT_LE(x, -15.f + 1e-3f);
    }
    EXPECT_NEAR(-25.f, knee.first.front().x, 1e-3f);
    EXPECT_NEAR(-15.f, knee.first.back().x, 1e-3f); // the closing pair
    for (std::size_t i = 0; i < under.first.size(); ++i) {
        EXPECT_NEAR(-60.f, under.first[i].y, 1e-3f);
        EXPECT_NEAR(curve(under.first[i].x), under.second[i].y, 1e-3f) << under.first[i].x;
    }
    EXPECT_NEAR(-60.f, under.first.front().x, 1e-3f);
    EXPECT_NEAR(0.f, under.first.back().x, 1e-3f);
    for (std::size_t i = 0; i < over.first.size(); ++i) {
        EXPECT_NEAR(curve(over.first[i].x), over.first[i].y, 1e-3f);
        EXPECT_NEAR(line(over.first[i].x), over.second[i].y, 1e-3f);
    }
    EXPECT_NEAR(-15.f, over.first.front().x, 1e-3f);
    EXPECT_NEAR(0.f, over.first.back().x, 1e-3f);

    // A level of -22 dB (63.3 %) ends inside the knee: no closing pair there,
    // nothing above the knee, the strip below the knee closed at -25.
    setCurve(graph, threshold, ratio, softlane, gain, 38.f / 60.f * 100.f);
    drawn = frame();
    const StripPairs partKnee = stripPairs(graph, drawn, kYellowFill);
    const StripPairs partUnder = stripPairs(graph, drawn, kGreenFill);
    ASSERT_FALSE(partKnee.first.empty());
    EXPECT_LE(partKnee.first.back().x, -22.f + 1e-3f);
    EXPECT_GT(partKnee.first.back().x, -22.2f);
    EXPECT_TRUE(stripPairs(graph, drawn, kRedFill).first.empty());
    for (const CCPoint& p : partUnder.first)
        EXPECT_LE(p.x, -22.f + 1e-3f);
}

TEST_F(CompressorOffline, HardKneeHasNoKneeStripsOrDotsAndTheSegmentsMeetAtTheThreshold)
{
    setCurve(graph, -20, 3, 5, 6, 100);
    std::vector<Drawn> drawn = frame();
    EXPECT_GT(circles(drawn, 31), 40); // a knee dot every 0.1 dB
    EXPECT_EQ(3, circles(drawn, 46));  // three handles

    setCurve(graph, -20, 3, 0, 6, 100);
    drawn = frame();
    EXPECT_EQ(0, circles(drawn, 31));
    EXPECT_TRUE(stripPairs(graph, drawn, kYellowFill).first.empty());
    // The solid curve (light grey lines longer than the 0.5 dB dashes): two
    // segments, one ending and one starting at (T, T + G).
    const CCPoint kneePixel = graph->levelToPoint(CCPoint(-20, -14));
    int meeting = 0;
    for (const Drawn& d : drawn) {
        if (d.quad || d.mode != CCPrimitiveMode::Lines || !sameColor(ccc4f(0.8f, 0.8f, 0.8f, 1), d.color) ||
            d.points[0].getDistance(d.points[1]) < 10.f)
            continue;
        for (const CCPoint& p : d.points)
            meeting += p.getDistance(kneePixel) < 1e-2f;
    }
    EXPECT_EQ(2, meeting);

    // Handles are drawn only while the graph takes touches.
    graph->setTouchEnabled(false);
    EXPECT_EQ(0, circles(frame(), 46));
}

TEST_F(CompressorOffline, HostileValuesNeverReachTheVertices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float threshold, ratio;
        int softlane;
        float gain, level;
    };
    const Case cases[] = {
        {nan, 4, 3, 0, 100},       {-20, nan, 3, 0, 100},     {-20, 4, 3, nan, 100},    {-20, 4, 3, 0, nan},
        {inf, 4, 3, 0, 100},       {-inf, 4, 3, 0, 100},      {-20, inf, 3, 0, 100},    {-20, 0, 3, 0, 100},
        {-20, -2, 0, 0, 100},      {-20, 4, 3, inf, 100},     {-20, 4, 3, -inf, 100},   {-20, 4, 3, 0, inf},
        {1e30f, 4, 3, 0, 1e30f},   {-1e30f, 4, 3, 0, 100},    {-20, 4, 3, 0, -1e30f},   {-20, 1e-30f, 3, 0, 100},
        {-20, 4, std::numeric_limits<int>::max(), 0, 100},    {-20, 4, std::numeric_limits<int>::min(), 0, 100},
        {-20, 4, 3, 1e30f, 100},   {-20, 4, 3, -1e30f, 100},  {0, 4, 0, 0, 100},        {-60, 4, 0, 0, 100},
    };
    for (const Case& c : cases) {
        setCurve(graph, c.threshold, c.ratio, c.softlane, c.gain, c.level);
        frame();
        EXPECT_TRUE(frameIsFinite()) << c.threshold << " " << c.ratio << " " << c.softlane << " " << c.gain << " "
                                     << c.level;
    }
}

class CompressorOnSim : public GraphsOnSim {
protected:
    CompressorOnSim()
    {
        graph = placeGraph(stage.scene(), CompressorGraph::create(), "CompressorGraph", kSize, kCentre);
        graph->bindStateVariables();
        // The unit's table: threshold -20, ratio 4, gain 0, knee 3, level -10 dB.
        EXPECT_TRUE(pollUntil([&] { return graph->ratio == 4.f && graph->softlane == 3 && graph->threshold == -20.f; }));
        EXPECT_EQ(5u, graph->boundValueCount());
    }
    CCPoint pixel(float input, float output) const { return graph->levelToPoint(CCPoint(input, output)); }
    void dragHandle(const CCPoint& from, const CCPoint& to)
    {
        press(graph, pixel(from.x, from.y));
        drag(graph, pixel(to.x, to.y));
        release(graph, pixel(to.x, to.y));
    }

    CompressorGraph* graph = nullptr;
};

TEST_F(CompressorOnSim, ReportedValuesReachTheCurve)
{
    EXPECT_TRUE(pollUntil([&] { return std::fabs(graph->maxInputLevel - 100.f * 50.f / 60.f) < 1e-3f; }));
    EXPECT_EQ(0.f, graph->gain);
    sim.setValue(kGain, "6");
    sim.setValue(kSoftlane, "0");
    ASSERT_TRUE(pollUntil([&] { return graph->gain == 6.f && graph->softlane == 0; }));
    EXPECT_FLOAT_EQ(-20.f + 20.f / 4.f + 6.f, graph->transferCurve(0));
}

TEST_F(CompressorOnSim, ThresholdDragSendsAndTheHandleFollowsOnlyTheUnit)
{
    const std::uint64_t mark = sim.receivedCount();
    // Onto y = x + G from (-10, -14): the foot is at input -12.
    dragHandle(CCPoint(-20, -20), CCPoint(-10, -14));
    EXPECT_EQ(-20.f, graph->threshold); // until the unit reports it
    const std::vector<double> sets = waitForSets(kThreshold, 1, mark);
    ASSERT_EQ(1u, sets.size());
    EXPECT_NEAR(-12.0, sets[0], 1e-4);
    EXPECT_FALSE(graph->thresholdGrabbed);
    ASSERT_TRUE(pollUntil([&] { return graph->threshold != -20.f; }));
    EXPECT_FLOAT_EQ(static_cast<float>(unitValue(kThreshold)), graph->threshold);
}

TEST_F(CompressorOnSim, RatioDragSendsTheSlopeFromTheThresholdPoint)
{
    struct Case {
        CCPoint to;
        double sent; // < 0: nothing
    };
    // The ratio handle of -20 dB, 4:1, no gain sits at (0, -15).
    const Case cases[] = {{{-5, -15}, 3.0}, {{-15, -10}, 1.0}, {{-30, -10}, -1}};
    for (const Case& c : cases) {
        sim.setValue(kRatio, "4");
        ASSERT_TRUE(pollUntil([&] { return graph->ratio == 4.f; }));
        const std::uint64_t mark = sim.receivedCount();
        dragHandle(CCPoint(0, -15), c.to);
        if (c.sent < 0) {
            ASSERT_TRUE(waitUntilSetsAnswered());
            EXPECT_TRUE(setsReceived(kRatio, mark).empty()) << c.to.x << "," << c.to.y;
            continue;
        }
        const std::vector<double> sets = waitForSets(kRatio, 1, mark);
        ASSERT_EQ(1u, sets.size()) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(c.sent, sets[0], 1e-4);
    }
}

TEST_F(CompressorOnSim, GainDragSendsOutputMinusInputAndFarTouchesGrabNothing)
{
    std::uint64_t mark = sim.receivedCount();
    dragHandle(CCPoint(-60, -60), CCPoint(-30, -24)); // the gain handle of G = 0
    EXPECT_EQ(0.f, graph->gain);                        // until the unit reports it
    std::vector<double> sets = waitForSets(kGain, 1, mark);
    ASSERT_EQ(1u, sets.size());
    EXPECT_NEAR(6.0, sets[0], 1e-4);
    ASSERT_TRUE(pollUntil([&] { return graph->gain == 6.f; }));
    // Output below input: a negative gain is sent as it is.
    sim.setValue(kGain, "0");
    ASSERT_TRUE(pollUntil([&] { return graph->gain == 0.f; }));
    mark = sim.receivedCount();
    dragHandle(CCPoint(-60, -60), CCPoint(-30, -34));
    sets = waitForSets(kGain, 1, mark);
    ASSERT_EQ(1u, sets.size());
    EXPECT_NEAR(-4.0, sets[0], 1e-4);

    // 33 pixels from the nearest handle (the threshold at (-20, -20)): claimed, nothing grabbed.
    mark = sim.receivedCount();
    const CCPoint far = pixel(-20, -20) + CCPoint(33, 0);
    press(graph, far);
    EXPECT_FALSE(graph->thresholdGrabbed || graph->ratioGrabbed || graph->gainGrabbed);
    drag(graph, far + CCPoint(50, 50));
    release(graph, far + CCPoint(50, 50));
    ASSERT_TRUE(waitUntilSetsAnswered());
    EXPECT_TRUE(setsReceived(kThreshold, mark).empty());
    EXPECT_TRUE(setsReceived(kRatio, mark).empty());
    EXPECT_TRUE(setsReceived(kGain, mark).empty());
}

TEST_F(CompressorOnSim, ANumberTheUnitCannotMeanIsDrawnSafely)
{
    ASSERT_TRUE(pollUntil([&] { return allValuesKnown(); }));
    const float threshold = graph->threshold;
    sim.control({"send", "all", protocolLine("set", kThreshold + "\\f", {"nan"})});
    sim.control({"send", "all", protocolLine("set", kRatio + "\\f", {"0"})});
    ASSERT_TRUE(pollUntil([&] { return graph->ratio == 0.f; }));
    // The number that is none never reaches the graph, which keeps the last one.
    EXPECT_EQ(threshold, graph->threshold);
    HeadlessStage::tick();
    EXPECT_TRUE(frameIsFinite());
}

// A threshold or a make-up gain beyond the plot is drawn at the plot's edge:
// the three handles centred inside the plot (the threshold's where the curve
// leaves it), every strip, line and dot inside it. Before, the threshold
// handle stood at the threshold's input level, off the plot beside it.
TEST_F(CompressorOffline, FarSettingsAreDrawnAtThePlotsEdge)
{
    struct Case {
        float threshold, gain;
        CCPoint thresholdHandle; // dB
    };
    const Case cases[] = {
        {10, 0, {0, 0}},          {200, 0, {0, 0}},         {1e30f, 12, {0, 0}},      {-100, 0, {-60, -60}},
        {-3e38f, 24, {-60, -60}}, {-20, 200, {-20, 0}},     {-20, -200, {-20, -60}},  {10, -30, {0, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threshold) + " " + std::to_string(c.gain));
        setCurve(graph, c.threshold, 4, 3, c.gain, 100);
        const std::vector<Drawn> drawn = frame();
        const std::vector<CCPoint> handles = expectInsideLevelPlot(*graph, drawn);
        EXPECT_EQ(3u, handles.size());
        EXPECT_EQ(c.thresholdHandle, graph->thresholdHandle());
    }
}
