// The graph base on a headless stage: axis labels, margins by layout kind,
// value <-> pixel on both kinds of axis, clamping, the labels a size makes,
// the panel loader's axis presets and the recorded background and grid.

#include "tests/graphs/GraphTestSupport.h"

#include "graphs/GraphAxisPresets.h"
#include "graphs/KX9Graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kx9test;
USING_NS_CC;

namespace {

// Fixture for the tests that need a stage: each test starts with no graph, calls make() for one,
// and reads back its layout, mapping or drawing. The graphs are plain KX9Graph objects given a
// preset by element name, so what is checked is the base behaviour and not that of the graphs
// derived from it.
class GraphBase : public ::testing::Test {
protected:
    // Runs after the members below are built, so the shell context and the stage already exist
    // when the resource root and search paths are set.
    GraphBase() { useCommittedResources(); }
    ~GraphBase() override
    {
        // The graphs go here, in the destructor body, while the shell context and the stage are
        // both still alive; the members are destroyed only afterwards.
        stage.scene()->removeAllChildren();
        CCFileUtils::purgeFileUtils();
    }

    // The new graph's own reference is handed to the autorelease pool, and the scene keeps it
    // alive once placeGraph has added it. The pointer is therefore good until the test removes the
    // graph from its parent. Inside placeGraph the preset comes before the size, because sizing
    // makes the labels from the axis ticks. The default 800 x 400 centred on (512, 384) has its
    // lower left corner at (112, 184), a whole pixel.
    KX9Graph* make(const std::string& element, const CCSize& size = CCSize(800, 400))
    {
        auto* graph = new KX9Graph("Test");
        EXPECT_TRUE(graph->init());
        graph->autorelease();
        return placeGraph(stage.scene(), graph, element, size, CCPoint(512, 384));
    }

    // Declared before the stage so that it is built first and destroyed last; the stage never
    // outlives the shell context.
    TestShellContext shell;
    HeadlessStage stage;
};

// Five of these presets have a logarithmic x axis; CompressorGraph and LimiterGraph are linear on
// both axes, so a loop over the list covers both mappings.
const char* const kElements[] = {"GEQGraph",        "RTAGraph",     "PEQGraph",      "HWLGraph",
                                 "CompressorGraph", "LimiterGraph", "CrossoverGraph"};

} // namespace

TEST(GraphAxisLabel, WholeNumbersAndThousands)
{
    // Fractions are cut towards zero, not rounded: 2500 gives "2k", 999.9 stays "999" and 22500
    // gives "22k". The switch to "k" goes by magnitude, so -1000 becomes "-1k", and -0.5 must come
    // out as "0" without a minus sign.
    const std::pair<float, const char*> cases[] = {
        {20.f, "20"},   {1000.f, "1k"}, {20000.f, "20k"}, {2500.f, "2k"},   {999.9f, "999"},
        {-12.f, "-12"}, {-1000.f, "-1k"}, {0.f, "0"},     {-0.5f, "0"},     {22500.f, "22k"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(text, formatAxisLabel(value)) << value;
}

TEST_F(GraphBase, MarginsTicksAndLabelScaleFollowTheLayoutKind)
{
    struct Case {
        int kind;
        float left, right, top, bottom, tick, gap, labelScale;
    };
    const Case cases[] = {{1, 45, 30, 30, 45, 5, 8, 1.0f}, {0, 30, 20, 20, 30, 4, 5, 0.666f}};
    for (const Case& c : cases) {
        // Set before the graph is made, so that its construction, init and sizing all see this
        // layout kind.
        shell.kind = c.kind;
        KX9Graph* graph = make("PEQGraph", CCSize(600, 300));
        EXPECT_EQ(c.left, graph->marginLeft);
        EXPECT_EQ(c.right, graph->marginRight);
        EXPECT_EQ(c.top, graph->marginTop);
        EXPECT_EQ(c.bottom, graph->marginBottom);
        EXPECT_EQ(c.tick, graph->tickLength);
        EXPECT_EQ(c.gap, graph->labelGap);
        const CCRect plot = graph->plotRect();
        // The plot is what the margins leave: for kind 1, 600 - 45 - 30 = 525 wide and 300 - 45 -
        // 30 = 225 high, starting at (45, 45).
        EXPECT_EQ(CCRect(c.left, c.bottom, 600 - c.left - c.right, 300 - c.bottom - c.top), plot);
        // Without this check the loop below would pass on a graph that made no labels at all.
        ASSERT_FALSE(graph->axisLabels().empty());
        for (CCLabelBMFont* label : graph->axisLabels())
            EXPECT_FLOAT_EQ(c.labelScale, label->getScale());
        graph->removeFromParent();
    }
}

TEST_F(GraphBase, ValuesAndPixelsMapBothWaysOnEveryPreset)
{
    for (const char* element : kElements) {
        SCOPED_TRACE(element);
        KX9Graph* graph = make(element, CCSize(780, 420));
        const CCSize size = graph->getGraphSize();
        EXPECT_EQ(CCSize(780, 420), size);
        // One body serves both axes: the address of the axis decides which pair of conversions and
        // which margins are used.
        for (const GraphAxis* axis : {&graph->xAxis, &graph->yAxis}) {
            const bool isX = axis == &graph->xAxis;
            auto toPixel = [&](float v) { return isX ? graph->xToPixel(v) : graph->yToPixel(v); };
            auto toValue = [&](float p) { return isX ? graph->pixelToX(p) : graph->pixelToY(p); };
            const float low = isX ? graph->marginLeft : graph->marginBottom;
            const float high = isX ? size.width - graph->marginRight : size.height - graph->marginTop;
            EXPECT_NEAR(low, toPixel(axis->min), 1e-3f);
            EXPECT_NEAR(high, toPixel(axis->max), 1e-3f);
            // The middle of the plot is the geometric mean on a log axis, the mean on a linear one.
            const float middle = axis->isLog ? std::sqrt(axis->min * axis->max) : (axis->min + axis->max) / 2;
            // For PEQGraph's x axis the geometric mean of 20 and 22000 is about 663, which must
            // land at 397.5, halfway between 45 and 750.
            EXPECT_NEAR((low + high) / 2, toPixel(middle), 1e-2f);
            // The steps run from 20% below the axis to 20% above it, since the conversions must
            // carry on past the ends instead of clamping. On PEQGraph's y axis, t = -0.2 is -28,
            // which maps to 45 - 0.2 * 345 = -24.
            for (int i = -2; i <= 12; ++i) {
                const float t = static_cast<float>(i) / 10.f;
                const float value = axis->isLog ? axis->min * std::pow(axis->max / axis->min, t)
                                                : axis->min + t * (axis->max - axis->min);
                const float pixel = toPixel(value);
                EXPECT_NEAR(low + t * (high - low), pixel, 2e-3f);
                // The tolerance grows with the value, about 0.2 at 20000, and is held at 1e-5 for
                // values of magnitude below 1, where a purely relative one would shrink to nothing
                // around zero.
                EXPECT_NEAR(value, toValue(pixel), 1e-5f * std::max(1.f, std::fabs(value)));
            }
        }
        // The lower right corner takes the maximum of one axis and the minimum of the other, so
        // swapped axes or margins would show.
        const CCPoint point = graph->valueToPoint(graph->xAxis.max, graph->yAxis.min);
        EXPECT_NEAR(size.width - graph->marginRight, point.x, 1e-3f);
        EXPECT_NEAR(graph->marginBottom, point.y, 1e-3f);
        const CCPoint back = graph->pointToValue(point);
        EXPECT_NEAR(graph->xAxis.max, back.x, graph->xAxis.max * 1e-5f);
        EXPECT_NEAR(graph->yAxis.min, back.y, 1e-4f);
        graph->removeFromParent();
    }
}

TEST_F(GraphBase, ClampingHoldsValuesToTheAxes)
{
    KX9Graph* graph = make("PEQGraph");
    // Both ends belong to the range and values inside come back unchanged. The comparison is
    // exact, so a clamped value must be the axis limit itself, and a negative input must give 20
    // even though the axis is logarithmic.
    const std::pair<float, float> xs[] = {{1.f, 20.f}, {20.f, 20.f}, {21.f, 21.f}, {22000.f, 22000.f}, {1e9f, 22000.f},
                                          {-5.f, 20.f}};
    for (const auto& [in, out] : xs)
        EXPECT_EQ(out, graph->clampX(in)) << in;
    const std::pair<float, float> ys[] = {{-21.f, -20.f}, {-20.f, -20.f}, {0.5f, 0.5f}, {20.f, 20.f}, {300.f, 20.f}};
    for (const auto& [in, out] : ys)
        EXPECT_EQ(out, graph->clampY(in)) << in;
    // Each coordinate is held to its own axis: 3 rises to the x minimum of 20, while 99 drops to
    // the y maximum of 20.
    EXPECT_EQ(CCPoint(20.f, 20.f), graph->clampPoint(3.f, 99.f));
}

TEST_F(GraphBase, EachSizeMakesOneLabelPerLabelledTick)
{
    KX9Graph* graph = make("PEQGraph", CCSize(800, 400));
    // make() has already sized the graph once, so this second size shows that labels are replaced,
    // not added to: PEQGraph has 7 on y and 10 on x, and 17 must remain, not 34.
    graph->setGraphSize(CCSize(640, 360));
    const std::vector<float>& ys = graph->yAxis.labelTicks;
    const std::vector<float>& xs = graph->xAxis.labelTicks;
    ASSERT_EQ(ys.size() + xs.size(), graph->axisLabels().size());
    // Counts the labels in the node tree as well, because an old label could have left the graph's
    // list and still be a child that gets drawn.
    int labelChildren = 0;
    for (unsigned i = 0; i < graph->getChildrenCount(); ++i)
        labelChildren += dynamic_cast<CCLabelBMFont*>(graph->getChildren()->objectAtIndex(i)) != nullptr;
    EXPECT_EQ(static_cast<int>(ys.size() + xs.size()), labelChildren);

    // y labels first, right-aligned beside the plot; then x labels, hanging below it.
    for (std::size_t i = 0; i < ys.size(); ++i) {
        CCLabelBMFont* label = graph->axisLabels()[i];
        EXPECT_EQ(formatAxisLabel(ys[i]), label->getString());
        EXPECT_EQ(CCPoint(1.f, 0.5f), label->getAnchorPoint());
        // The anchor puts the label's right edge at x = 37, the left margin of 45 less the gap of
        // 8. The height comes from the new size: the label for 0 sits at 45 + 285 / 2 = 187.5.
        EXPECT_EQ(CCPoint(45.f - 8.f, graph->yToPixel(ys[i])), label->getPosition());
    }
    for (std::size_t i = 0; i < xs.size(); ++i) {
        CCLabelBMFont* label = graph->axisLabels()[ys.size() + i];
        EXPECT_EQ(formatAxisLabel(xs[i]), label->getString());
        EXPECT_EQ(CCPoint(0.5f, 1.f), label->getAnchorPoint());
        // With its anchor at the top centre, the label is centred under its tick and its top edge
        // is 8 below the plot.
        EXPECT_EQ(CCPoint(graph->xToPixel(xs[i]), 45.f - 8.f), label->getPosition());
    }
}

TEST_F(GraphBase, AxisPresetsByElementName)
{
    using V = std::vector<float>;
    // One row per preset. When sameY is true the y axis is compared with the x axis, and the y
    // fields of the row are fillers that are not read.
    struct Expected {
        const char* element;
        int isLog;
        float min, max;
        V heavy, grid, fine, labels;
        bool sameY;
        int yLog;
        float yMin, yMax;
        V yHeavy, yGrid, yFine, yLabels;
    };
    const V freqLabels = {20, 40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000};
    const V freqGrid = {40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000};
    const V levelLabels = {-60, -50, -40, -30, -20, -10, 0};
    // A value with a heavy line is not repeated in the grid of the same axis, so it is drawn once.
    // Labels need not follow the grid: RTAGraph has a grid line at 22000 but its last label is at
    // 20000.
    const Expected table[] = {
        {"GEQGraph", 1, 18, 22500, {18}, freqGrid, {}, freqLabels, false, 0, -12, 12, {-12, 0}, {-8, -4, 4, 8, 12},
         {}, {-12, -8, -4, 0, 4, 8, 12}},
        {"RTAGraph", 1, 18, 22000, {18}, {40, 80, 200, 500, 1000, 2000, 5000, 10000, 22000}, {}, freqLabels, false, 0, -50, 10, {0},
         {-50, -40, -30, -20, -10, 10}, {}, {-50, -40, -30, -20, -10, 0, 10}},
        {"PEQGraph", 1, 20, 22000, {20}, freqGrid, {}, freqLabels, false, 0,
         -20, 20, {-20, 0}, {-12, -6, 6, 12, 20}, {}, {-20, -12, -6, 0, 6, 12, 20}},
        {"HWLGraph", 1, 20, 20000, {20}, freqGrid, {}, freqLabels, false, 0, -20, 0, {-20, 0}, {-15, -10, -5}, {},
         {-20, -15, -10, -5, 0}},
        {"CompressorGraph", 0, -60, 0, {-60}, {-40, -20, 0}, {-50, -30, -10}, levelLabels, true, 0, 0, 0, {}, {}, {},
         {}},
        {"LimiterGraph", 0, -60, 0, {-60}, {-40, -20, 0}, {-50, -30, -10}, levelLabels, true, 0, 0, 0, {}, {}, {}, {}},
        {"CrossoverGraph", 1, 16, 20000, {16}, {20, 40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000}, {}, freqLabels,
         false, 0, -60, 20, {-60, 0}, {-50, -40, -30, -20, -10, 10, 20}, {},
         {-60, -50, -40, -30, -20, -10, 0, 10, 20}},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.element);
        // Lives on the stack and is neither initialised, sized nor added to a scene: a preset only
        // fills in the two axes.
        KX9Graph graph("Test");
        ASSERT_TRUE(applyGraphAxisPreset(graph, e.element));
        EXPECT_EQ(e.isLog, graph.xAxis.isLog);
        EXPECT_EQ(e.min, graph.xAxis.min);
        EXPECT_EQ(e.max, graph.xAxis.max);
        EXPECT_EQ(e.heavy, graph.xAxis.heavyLines);
        EXPECT_EQ(e.grid, graph.xAxis.grid);
        EXPECT_EQ(e.fine, graph.xAxis.fineGrid);
        EXPECT_EQ(e.labels, graph.xAxis.labelTicks);
        const GraphAxis& y = graph.yAxis;
        if (e.sameY) {
            EXPECT_EQ(graph.xAxis.isLog, y.isLog);
            EXPECT_EQ(graph.xAxis.min, y.min);
            EXPECT_EQ(graph.xAxis.max, y.max);
            EXPECT_EQ(graph.xAxis.heavyLines, y.heavyLines);
            EXPECT_EQ(graph.xAxis.grid, y.grid);
            EXPECT_EQ(graph.xAxis.fineGrid, y.fineGrid);
            EXPECT_EQ(graph.xAxis.labelTicks, y.labelTicks);
        } else {
            EXPECT_EQ(e.yLog, y.isLog);
            EXPECT_EQ(e.yMin, y.min);
            EXPECT_EQ(e.yMax, y.max);
            EXPECT_EQ(e.yHeavy, y.heavyLines);
            EXPECT_EQ(e.yGrid, y.grid);
            EXPECT_EQ(e.yFine, y.fineGrid);
            EXPECT_EQ(e.yLabels, y.labelTicks);
        }
    }
    // An unknown name returns false and leaves the axes as constructed. placeGraph ignores that
    // result, so a misspelt element there shows up only as empty axes.
    KX9Graph untouched("Test");
    EXPECT_FALSE(applyGraphAxisPreset(untouched, "SliderGraph"));
    EXPECT_EQ(0.f, untouched.xAxis.max);
    EXPECT_TRUE(untouched.yAxis.labelTicks.empty());
}

// Background, then the y axis (heavy, grid, fine lines, ticks) and the x
// axis the same way, each line a rectangle of its width in white.
TEST_F(GraphBase, DrawsTheBackgroundAndEveryLineOfBothAxes)
{
    // PEQGraph brings logarithmic x lines but no fine grid; CompressorGraph brings the fine lines
    // and a linear x axis.
    for (const char* element : {"PEQGraph", "CompressorGraph"}) {
        SCOPED_TRACE(element);
        KX9Graph* graph = make(element, CCSize(800, 400));
        // Draws the frame that drawnBy then reads back; without it the recording would not hold
        // this graph.
        HeadlessStage::tick();
        const std::vector<Drawn> drawn = drawnBy(graph);

        struct Line {
            bool vertical;
            float at;
            float width;
            float alpha;
            bool tick;
        };
        std::vector<Line> expected;
        // Order matters, as the recording is compared index by index. False comes first because
        // the y axis is drawn first, and its lines are horizontal.
        for (const bool vertical : {false, true}) {
            const GraphAxis& axis = vertical ? graph->xAxis : graph->yAxis;
            auto pixel = [&](float v) { return vertical ? graph->xToPixel(v) : graph->yToPixel(v); };
            for (float v : axis.heavyLines)
                expected.push_back({vertical, pixel(v), 2, 1.0f, false});
            for (float v : axis.grid)
                expected.push_back({vertical, pixel(v), 1, 0.4f, false});
            for (float v : axis.fineGrid)
                expected.push_back({vertical, pixel(v), 1, 0.2f, false});
            for (float v : axis.labelTicks)
                expected.push_back({vertical, pixel(v), 2, 1.0f, true});
        }
        // PEQGraph gives 14 y lines and 20 x lines, 35 items with the background. The check stops
        // the test on a mismatch, which keeps the indexing below in range, and also catches
        // anything drawn in excess.
        ASSERT_EQ(1 + expected.size(), drawn.size());
        const Drawn& background = drawn[0];
        EXPECT_TRUE(sameColor(ccc4f(0.2f, 0.2f, 0.2f, 1.f), background.color));
        ASSERT_EQ(4u, background.points.size());
        // Points 0 and 2 are opposite corners: the margins at the lower left, and 800 - 30 by 400
        // - 30 at the upper right.
        EXPECT_NEAR(45.f, background.points[0].x, 1e-3f);
        EXPECT_NEAR(45.f, background.points[0].y, 1e-3f);
        EXPECT_NEAR(770.f, background.points[2].x, 1e-3f);
        EXPECT_NEAR(370.f, background.points[2].y, 1e-3f);

        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Line& line = expected[i];
            const Drawn& d = drawn[i + 1];
            SCOPED_TRACE(i);
            EXPECT_TRUE(sameColor(ccc4f(1, 1, 1, line.alpha), d.color));
            ASSERT_EQ(4u, d.points.size());
            const CCPoint from = d.points[0];
            const CCPoint to = d.points[2];
            // A tick runs from 40 to 45 and ends at the plot's edge; other lines start there and
            // cross the whole plot.
            const float along0 = line.tick ? 45.f - 5.f : 45.f; // ticks stick out by their length
            const float along1 = line.tick ? 45.f : (line.vertical ? 370.f : 770.f);
            if (line.vertical) {
                // The width straddles the value's pixel: PEQGraph's heavy line for 20 Hz, at x =
                // 45 and 2 wide, covers 44 to 46.
                EXPECT_NEAR(line.at - line.width / 2, from.x, 1e-3f);
                EXPECT_NEAR(line.at + line.width / 2, to.x, 1e-3f);
                EXPECT_NEAR(along0, from.y, 1e-3f);
                EXPECT_NEAR(along1, to.y, 1e-3f);
            } else {
                EXPECT_NEAR(line.at - line.width / 2, from.y, 1e-3f);
                EXPECT_NEAR(line.at + line.width / 2, to.y, 1e-3f);
                EXPECT_NEAR(along0, from.x, 1e-3f);
                EXPECT_NEAR(along1, to.x, 1e-3f);
            }
        }
        // drawnBy gathers the custom sections of the whole frame, so this graph has to leave
        // before the next one is drawn.
        graph->removeFromParent();
    }
}

TEST_F(GraphBase, ThickLinesWidenAcrossTheirDirection)
{
    struct Case {
        CCPoint from, to;
        float width;
        CCPoint corner0, corner2;
    };
    const Case cases[] = {
        {{100, 50}, {100, 250}, 4, {98, 50}, {102, 250}},  // vertical: widened in x
        {{60, 80}, {300, 80}, 2, {60, 79}, {300, 81}},     // horizontal: in y
        {{10, 10}, {110, 60}, 6, {10, 7}, {110, 63}},      // diagonal: in y too
    };
    for (const Case& c : cases) {
        // Starts an empty recording, so the only command in it is the line drawn next. No node is
        // being visited, and the vertices are compared directly with the coordinates passed in.
        HeadlessStage::backend()->beginFrame(HeadlessStage::backend()->viewport());
        drawThickLine(c.from, c.to, c.width, ccc4f(1, 0, 0, 1));
        const auto& commands = HeadlessStage::backend()->commands();
        ASSERT_EQ(1u, commands.size());
        const auto& v0 = HeadlessStage::backend()->vertex(commands[0].firstVertex);
        const auto& v2 = HeadlessStage::backend()->vertex(commands[0].firstVertex + 2);
        EXPECT_EQ(c.corner0, CCPoint(v0.vertices.x, v0.vertices.y));
        EXPECT_EQ(c.corner2, CCPoint(v2.vertices.x, v2.vertices.y));
    }
}
