// The Howl Guard graph against the simulated unit: the start picture, cut
// filters equal to the biquad designer's Peaking HWL, clipping of each filter
// and of their sum, filters that return to 0 dB, Q-only changes, no touches,
// and hostile values.

#include "tests/graphs/GraphSimFixture.h"

#include "graphs/FilterSet.h"
#include "graphs/HWLGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kx9test;
USING_NS_CC;

namespace {

const CCSize kSize(800, 400);
const CCPoint kCentre(512, 384);

// Filters are numbered from 1 here, as in the unit's paths, while the band array and the curve
// columns count from 0. Filter 4's gain is \\Preset\Hwl\SV\Band_4_Gain on the unit but bands[3] in
// the graph.
std::string filterPath(int filter, const std::string& name)
{
    return "\\\\Preset\\Hwl\\SV\\Band_" + std::to_string(filter) + "_" + name;
}

// The result points into `drawn`, so the frame must outlive it. Passing a temporary frame works
// only while the result is used within the same expression.
std::vector<const Drawn*> stripsOf(const std::vector<Drawn>& drawn, const ccColor4F& color)
{
    std::vector<const Drawn*> out;
    for (const Drawn& d : drawn)
        if (d.mode == CCPrimitiveMode::TriangleStrip && sameColor(color, d.color))
            out.push_back(&d);
    return out;
}

// Returns null when no lines have the sum's grey, so callers assert before dereferencing. If
// several match, the last one drawn wins. The pointer is into `drawn`.
const Drawn* sumLine(const std::vector<Drawn>& drawn)
{
    const Drawn* line = nullptr;
    for (const Drawn& d : drawn)
        if (d.mode == CCPrimitiveMode::Lines && sameColor(rgb(153, 153, 153, 1), d.color))
            line = &d;
    return line;
}

class HWLOnSim : public GraphsOnSim {
protected:
    HWLOnSim() { graph = placeGraph(stage.scene(), HWLGraph::create(), "HWLGraph", kSize, kCentre); }
    // Sends three separate values, so the graph may briefly hold a mix of old and new ones. Wait
    // on reported() before drawing.
    void setFilter(int filter, double frequency, double gain, double q)
    {
        sim.setValue(filterPath(filter, "Frequency"), std::to_string(frequency));
        sim.setValue(filterPath(filter, "Gain"), std::to_string(gain));
        sim.setValue(filterPath(filter, "Q"), std::to_string(q));
    }
    // Compares exactly, which works because the tests use whole numbers that survive
    // std::to_string's six decimals. A value with more decimals would never match.
    bool reported(int filter, double frequency, double gain, double q)
    {
        return pollUntil([&] {
            const FilterBand& b = graph->filters.bands[static_cast<std::size_t>(filter - 1)];
            return b.frequency == frequency && b.gain == gain && b.q == q;
        });
    }
    std::vector<Drawn> frame()
    {
        HeadlessStage::tick();
        return drawnBy(graph);
    }

    HWLGraph* graph = nullptr;
};

} // namespace

TEST_F(HWLOnSim, StartsWithTheFirstFilterAsAnEmptyFillAndTheSumOnZero)
{
    const std::vector<Drawn> drawn = frame();
    std::size_t fills = 0;
    // Counts strips of every colour, so a fill from another filter would fail here even though the
    // colour check below looks for just one.
    for (const Drawn& d : drawn)
        fills += d.mode == CCPrimitiveMode::TriangleStrip;
    EXPECT_EQ(1u, fills);
    const auto first = stripsOf(drawn, rgb(243, 68, 68, 0.5f));
    ASSERT_EQ(1u, first.size());
    // 600 steps make 601 rows, and the strip has two points per row: 1202. The sum line has two
    // points for each of its 600 segments: 1200.
    ASSERT_EQ(1202u, first[0]->points.size());
    for (const CCPoint& p : first[0]->points)
        EXPECT_NEAR(graph->yToPixel(0), p.y, 1e-3f);
    const Drawn* sum = sumLine(drawn);
    ASSERT_NE(nullptr, sum);
    EXPECT_EQ(1200u, sum->points.size());
    for (const CCPoint& p : sum->points)
        EXPECT_NEAR(graph->yToPixel(0), p.y, 1e-3f);
    // Rows from 20 Hz to 20 kHz in 600 steps of the logarithm, across the plot.
    EXPECT_NEAR(graph->xToPixel(20), sum->points.front().x, 1e-3f);
    EXPECT_NEAR(graph->xToPixel(20000), sum->points.back().x, 1e-2f);
    // Row 200 is a third of the way along three decades, so 20 * 1000^(200/600) = 200 Hz.
    EXPECT_NEAR(200.f, HWLGraph::rowFrequency(200), 1e-3f);
}

TEST_F(HWLOnSim, CutsAreTheDesignersPeakingHWLClippedEachAndSummed)
{
    setFilter(1, 1000, -9, 8);
    setFilter(4, 200, -18, 4);
    setFilter(5, 200, -18, 4);   // the same cut again: -36 dB in the sum, clipped to -20
    setFilter(12, 6300, -3, 30);
    ASSERT_TRUE(reported(1, 1000, -9, 8) && reported(4, 200, -18, 4) && reported(5, 200, -18, 4) &&
                reported(12, 6300, -3, 30));
    std::vector<Drawn> drawn = frame();

    FilterSet reference;
    reference.designMode = 3;
    reference.bandCount = 12;
    reference.bands = graph->filters.bands;
    for (int j = 0; j < HWLGraph::kRows; ++j) {
        float sum = 0;
        for (int i = 0; i < 12; ++i) {
            // magnitudeDb takes no filter number and reads the coefficients computed last, so this
            // call must come before it for each filter.
            reference.computeCoefficients(i);
            const float m = reference.magnitudeDb(HWLGraph::rowFrequency(j));
            // Adds the unclipped magnitude, so the limits apply to the total just once. The sum
            // gets a wider tolerance below because twelve rounding errors add up.
            sum += m;
            ASSERT_NEAR(std::min(std::max(m, -20.f), 0.f), graph->curve(j, i), 1e-4f) << i << " " << j;
        }
        ASSERT_NEAR(std::min(std::max(sum, -20.f), 0.f), graph->curve(j, 12), 1e-3f) << j;
    }
    const int at200 = 200;
    EXPECT_NEAR(-18.f, graph->curve(at200, 3), 0.05f);
    // Exact equality holds because clipping yields the limit itself, not a computed value near it.
    EXPECT_EQ(-20.f, graph->curve(at200, 12));
    // Filters 1, 4, 5 and 12 are filled; the sum line has a gap along the floor at 200 Hz.
    EXPECT_EQ(1u, stripsOf(drawn, rgb(207, 142, 234, 0.5f)).size());
    EXPECT_EQ(1u, stripsOf(drawn, rgb(255, 128, 128, 0.5f)).size());
    const Drawn* sum = sumLine(drawn);
    ASSERT_NE(nullptr, sum);
    EXPECT_LT(sum->points.size(), 1200u);
    const float x200 = graph->xToPixel(200);
    // Points come in pairs, one pair per segment. Writing the bound as i + 1 also avoids unsigned
    // wrap-around on an empty list.
    for (std::size_t i = 0; i + 1 < sum->points.size(); i += 2)
        EXPECT_FALSE(sum->points[i].x <= x200 && sum->points[i + 1].x >= x200) << "segment over 200 Hz";

    // Filter 4 back to 0 dB disappears; Q alone changes the curve.
    setFilter(4, 200, 0, 4);
    ASSERT_TRUE(reported(4, 200, 0, 4));
    // Replacing the frame leaves `sum` dangling, so it must not be used from here on.
    drawn = frame();
    EXPECT_TRUE(stripsOf(drawn, rgb(207, 142, 234, 0.5f)).empty());
    // Ten rows above 200 Hz is about 224 Hz. At the centre itself the cut stays at -18 dB whatever
    // the Q, so only a row beside it can show the change.
    const float before = graph->curve(at200 + 10, 4);
    sim.setValue(filterPath(5, "Q"), "40");
    ASSERT_TRUE(reported(5, 200, -18, 40));
    frame();
    EXPECT_GT(graph->curve(at200 + 10, 4), before + 1.f); // narrower: less cut beside the centre

    // Filter 1, the selected one, stays drawn at 0 dB.
    setFilter(1, 1000, 0, 8);
    ASSERT_TRUE(reported(1, 1000, 0, 8));
    EXPECT_EQ(1u, stripsOf(frame(), rgb(243, 68, 68, 0.5f)).size());
}

TEST_F(HWLOnSim, TakesNoTouchesAndSurvivesHostileValues)
{
    cocos2d::CCTouch touch;
    // This is the middle of the graph, so the touch is not refused merely for landing outside it.
    touch.setTouchInfo(0, 512, 384);
    EXPECT_FALSE(graph->ccTouchBegan(&touch, nullptr));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Most rows spoil one value and keep the others ordinary, so a failure points to its cause.
    // 1e300 is finite as a double but too large for a float.
    const double cases[][3] = {{nan, -6, 4}, {1000, nan, 4}, {1000, -6, nan}, {inf, -6, 4}, {1000, -inf, 4},
                               {1000, inf, 4}, {-50, -6, 4}, {0, -6, 4},      {1000, -6, 0}, {1e300, 1e300, 1e300},
                               {1000, 40, 4},  {1000, -6, -4}};
    for (const auto& c : cases) {
        // Written straight into the bands, without the unit, so there is nothing to wait for. All
        // filters get the same values, which puts the sum under test as well.
        for (FilterBand& b : graph->filters.bands) {
            b.frequency = c[0];
            b.gain = c[1];
            b.q = c[2];
        }
        frame();
        EXPECT_TRUE(frameIsFinite()) << c[0] << " " << c[1] << " " << c[2];
    }
}
