// The limiter graph: the soft knee at known points, its fills up to the
// reported level, hostile values, far thresholds held to the plot, and the
// threshold drag along the diagonal against the simulated unit.

#include "tests/graphs/GraphSimFixture.h"

#include "graphs/LimiterGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kx9test;
USING_NS_CC;

namespace {

// A square plot of 600 pixels (10 per dB) at whole window pixels.
const CCSize kSize(675, 675);
const CCPoint kCentre(512.5f, 384.5f);
const std::string kObject = "High Outputs Limiter";
const std::string kThresholdPath = R"(\\Preset\High Outputs Limiter\SV\Threshold)";

const ccColor4B kYellowFill = {255, 232, 0, 127};
const ccColor4B kGreenFill = {51, 153, 0, 127};
const ccColor4B kRedFill = {243, 68, 0, 127};

// The recorded fills of one colour, as level points in drawing order.
std::vector<std::vector<CCPoint>> fills(LimiterGraph* graph, const std::vector<Drawn>& drawn, ccColor4B color)
{
    std::vector<std::vector<CCPoint>> out;
    for (const Drawn& d : drawn) {
        if (!d.quad || !(d.colors[0] == color))
            continue;
        std::vector<CCPoint> quad;
        for (const CCPoint& p : d.points)
            quad.push_back(graph->graphPointToDb(p));
        out.push_back(quad);
    }
    return out;
}

bool near(const CCPoint& a, const CCPoint& b)
{
    return a.getDistance(b) < 1e-3f;
}

class LimiterOffline : public HeadlessGraph<LimiterGraph> {
protected:
    LimiterOffline() { place(LimiterGraph::create(kObject), "LimiterGraph", kSize, kCentre); }
    std::vector<Drawn> frame(float threshold, int softlane, float level)
    {
        graph->threshold = threshold;
        graph->softlane = softlane;
        graph->maxInputLevel = level;
        return HeadlessGraph::frame();
    }
};

} // namespace

TEST_F(LimiterOffline, SoftKneeAtKnownPoints)
{
    struct Case {
        float threshold;
        int softlane;
        float input, output;
    };
    const Case cases[] = {
        {-20, 6, -26, -26}, {-20, 6, -20, -21.5f}, {-20, 6, -14, -20}, {-20, 6, -5, -20}, {-20, 6, -40, -40},
        {-20, 0, -21, -21}, {-20, 0, -20, -20},    {-20, 0, -19, -20}, {-30, 10, -30, -32.5f},
    };
    for (const Case& c : cases) {
        graph->threshold = c.threshold;
        graph->softlane = c.softlane;
        EXPECT_NEAR(c.output, graph->softKneeOutput(c.input), 1e-4f) << c.threshold << " " << c.softlane << " at "
                                                                      << c.input;
    }
    EXPECT_EQ("High Outputs Limiter", graph->objectName());
}

TEST_F(LimiterOffline, HardKneeIsOneSampleAndTwoStraightLines)
{
    const std::vector<Drawn> drawn = frame(-20, 0, 100);
    int dots = 0;
    int lines = 0;
    for (const Drawn& d : drawn) {
        dots += d.mode == CCPrimitiveMode::LineStrip && d.points.size() == 31;
        if (d.quad || d.mode != CCPrimitiveMode::Lines || d.points[0].getDistance(d.points[1]) < 10.f)
            continue;
        ++lines;
        const CCPoint a = graph->graphPointToDb(d.points[0]);
        const CCPoint b = graph->graphPointToDb(d.points[1]);
        EXPECT_TRUE((near(a, CCPoint(-60, -60)) && near(b, CCPoint(-20, -20))) ||
                    (near(a, CCPoint(-20, -20)) && near(b, CCPoint(0, -20))))
            << a.x << "," << a.y << " " << b.x << "," << b.y;
    }
    EXPECT_EQ(1, dots);
    EXPECT_EQ(2, lines);
}

TEST_F(LimiterOffline, FillsFollowTheReportedLevel)
{
    // Nothing above -60 dB: the fill below the knee collapses to a point, no other fill.
    std::vector<Drawn> drawn = frame(-20, 6, 0);
    EXPECT_TRUE(fills(graph, drawn, kYellowFill).empty());
    EXPECT_TRUE(fills(graph, drawn, kRedFill).empty());
    const auto below = fills(graph, drawn, kGreenFill);
    ASSERT_EQ(1u, below.size());
    for (const CCPoint& p : below[0])
        EXPECT_TRUE(near(p, CCPoint(-60, -60)));

    // Full level with the knee at -26 .. -14: all five, the knee fills closed at -14.
    drawn = frame(-20, 6, 100);
    const auto knee = fills(graph, drawn, kYellowFill);
    const auto green = fills(graph, drawn, kGreenFill);
    const auto red = fills(graph, drawn, kRedFill);
    ASSERT_FALSE(knee.empty());
    EXPECT_TRUE(near(CCPoint(-26, -26), knee.front()[0]));
    // The last quad of the knee's reduction ends with (kneeHigh, kneeHigh) and (kneeHigh, T).
    EXPECT_TRUE(near(CCPoint(-14, -14), knee.back()[2]));
    EXPECT_TRUE(near(CCPoint(-14, -20), knee.back()[3]));
    for (const auto& quad : knee) // the knee sample lies between the diagonal and the threshold
        EXPECT_LE(quad[1].y, quad[0].y + 1e-3f);
    ASSERT_EQ(1u, red.size());
    EXPECT_TRUE(near(CCPoint(-14, -20), red[0][0]));
    EXPECT_TRUE(near(CCPoint(0, 0), red[0][3]));
    // Below the knee (one quad), the knee under the curve (closed at -14), above the knee (one quad).
    ASSERT_GE(green.size(), 3u);
    EXPECT_TRUE(near(CCPoint(-26, -26), green.front()[3]));
    EXPECT_TRUE(near(CCPoint(0, -20), green.back()[3]));
    bool closed = false;
    for (const auto& quad : green)
        closed = closed || (near(quad[2], CCPoint(-14, -60)) && near(quad[3], CCPoint(-14, -20)));
    EXPECT_TRUE(closed);
}

TEST_F(LimiterOffline, HostileValuesNeverReachTheVertices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float threshold;
        int softlane;
        float level;
    };
    const Case cases[] = {
        {nan, 3, 100},  {inf, 3, 100},   {-inf, 3, 100},  {1e30f, 3, 100}, {-1e30f, 3, 100},
        {-20, 3, nan},  {-20, 3, inf},   {-20, 3, -inf},  {-20, 3, 1e30f}, {10, 2, 90},
        {-20, std::numeric_limits<int>::max(), 100},      {-20, std::numeric_limits<int>::min(), 100},
    };
    for (const Case& c : cases) {
        frame(c.threshold, c.softlane, c.level);
        EXPECT_TRUE(frameIsFinite()) << c.threshold << " " << c.softlane << " " << c.level;
    }
}

// A threshold beyond the plot (the unit's own default, +10 dBu, among them)
// is drawn at the plot's edge, inside its border: the handle centred on the
// plot's corner, the threshold's dashed line along its edge, and every line,
// dot and fill inside the plot, the 1:1 line ending in the plot's corner;
// the handle is grabbed where it is drawn. Before, such a threshold was drawn
// as far as the screen went: above the plot, beside the screen's buttons.
// A threshold inside the plot is drawn where it is.
TEST_F(LimiterOffline, AThresholdBeyondThePlotIsDrawnAtItsEdge)
{
    struct Case {
        float threshold;
        float drawnAt; // dB, both ways
    };
    const Case cases[] = {{10, 0},     {20, 0},       {200, 0},   {3e9f, 0}, {1e30f, 0},
                          {-100, -60}, {-3e38f, -60}, {-20, -20}, {0, 0}};
    for (const Case& c : cases) {
        const CCPoint shown = graph->levelToPoint(CCPoint(c.drawnAt, c.drawnAt));
        for (const float level : {90.f, 100.f}) {
            SCOPED_TRACE(std::to_string(c.threshold) + " at " + std::to_string(level) + " %");
            const std::vector<Drawn> drawn = frame(c.threshold, 2, level);
            const std::vector<CCPoint> handles = expectInsideLevelPlot(*graph, drawn);
            ASSERT_EQ(1u, handles.size());
            EXPECT_LT(shown.getDistance(handles[0]), 0.5f);
            // The threshold's dashes: 0.5 dB (5 pixels) long at its height.
            int dashes = 0;
            for (const Drawn& d : drawn) {
                dashes += !d.quad && d.mode == CCPrimitiveMode::Lines && d.points.size() == 2 &&
                          std::fabs(d.points[0].y - shown.y) < 1e-3f && std::fabs(d.points[1].y - shown.y) < 1e-3f &&
                          std::fabs(d.points[1].x - d.points[0].x - 5.f) < 1e-3f;
            }
            if (c.threshold >= -20.f) {
                EXPECT_GE(dashes, 40);
            }
        }
        // The handle is grabbed where it is drawn.
        press(graph, shown);
        EXPECT_TRUE(graph->thresholdGrabbed);
        release(graph, shown);
    }
    // The curve's own levels are the unit's.
    frame(5, 3, 100);
    EXPECT_FLOAT_EQ(5.f, graph->softKneeOutput(20.f));
}

class LimiterOnSim : public GraphsOnSim {
protected:
    LimiterOnSim()
    {
        graph = placeGraph(stage.scene(), LimiterGraph::create(kObject), "LimiterGraph", kSize, kCentre);
        graph->subscribe();
    }
    LimiterGraph* graph = nullptr;
};

TEST_F(LimiterOnSim, SubscribesItsObjectAndDragsAlongTheDiagonal)
{
    // The unit's table: threshold 10 dBu, knee 2 dB, level -6 dB.
    ASSERT_TRUE(pollUntil([&] { return graph->threshold == 10.f && graph->softlane == 2; }));
    EXPECT_TRUE(pollUntil([&] { return std::fabs(graph->maxInputLevel - 90.f) < 1e-3f; }));
    EXPECT_EQ(3u, graph->boundValueCount());
    sim.setValue(kThresholdPath, "-20");
    ASSERT_TRUE(pollUntil([&] { return graph->threshold == -20.f; }));

    // 33 pixels from the handle: claimed, not grabbed; 32 pixels: grabbed.
    const CCPoint handle = graph->levelToPoint(CCPoint(-20, -20));
    press(graph, handle + CCPoint(33, 0));
    EXPECT_FALSE(graph->thresholdGrabbed);
    release(graph, handle + CCPoint(33, 0));
    press(graph, handle + CCPoint(0, 32));
    EXPECT_TRUE(graph->thresholdGrabbed);
    release(graph, handle + CCPoint(0, 32));
    EXPECT_FALSE(graph->thresholdGrabbed);

    // A drag to (-4, -30) projects onto the diagonal at -17.
    const std::uint64_t mark = sim.receivedCount();
    press(graph, handle);
    drag(graph, graph->levelToPoint(CCPoint(-4, -30)));
    EXPECT_EQ(-20.f, graph->threshold); // not before the unit reports it
    const std::vector<double> sets = waitForSets(kThresholdPath, 1, mark);
    ASSERT_EQ(1u, sets.size());
    EXPECT_NEAR(-17.0, sets[0], 1e-4);
    ASSERT_TRUE(pollUntil([&] { return graph->threshold == -17.f; }));
    release(graph, graph->levelToPoint(CCPoint(-4, -30)));
}

// The threshold follows the foot of the perpendicular onto the pixel diagonal,
// not onto the 1:1 line of levels: on a plot twice as wide as high the two differ.
TEST_F(LimiterOnSim, TheThresholdDragProjectsInPixels)
{
    struct Case {
        CCSize size;      // the plot: the size less the margins (75 either way)
        CCPoint to;       // the drag's end, a level point at whole pixels
        double threshold; // what the pixel projection sends
    };
    // A projection in levels would send (-3 + -30) / 2 = -16.5 on both.
    const Case cases[] = {
        {CCSize(675, 675), CCPoint(-3, -30), -16.5}, // 10 px per dB both ways: the same
        {CCSize(875, 475), CCPoint(-3, -30), -24.0}, // 13.3 px per dB across, 6.7 up
    };
    stage.scene()->removeAllChildren();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width);
        LimiterGraph* plot = placeGraph(stage.scene(), LimiterGraph::create(kObject), "LimiterGraph", c.size, kCentre);
        plot->subscribe();
        sim.setValue(kThresholdPath, "-20");
        ASSERT_TRUE(pollUntil([&] { return plot->threshold == -20.f && allValuesKnown(); }));
        const CCPoint end = plot->levelToPoint(c.to);
        ASSERT_EQ(std::round(end.x), end.x);
        ASSERT_EQ(std::round(end.y), end.y);
        const std::uint64_t mark = sim.receivedCount();
        press(plot, plot->levelToPoint(CCPoint(-20, -20)));
        ASSERT_TRUE(plot->thresholdGrabbed);
        drag(plot, end);
        release(plot, end);
        const std::vector<double> sets = waitForSets(kThresholdPath, 1, mark);
        ASSERT_EQ(1u, sets.size());
        EXPECT_NEAR(c.threshold, sets[0], 1e-4);
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
    }
}
