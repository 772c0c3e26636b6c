// The crossover graph: filter slopes, band responses, the bands of every
// output configuration against the simulated unit, handles and their drags,
// the frame that stops at a zero frequency, hostile values and far ones.

#include "tests/graphs/GraphSimFixture.h"
#include "tests/widgets/OfflineUnit.h"

#include "graphs/CrossoverGraph.h"

#include "framework/CCSprite.h"
#include "framework/CCTextureCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace kx9test;
USING_NS_CC;

namespace {

// Around (512, 384) a graph of 800 by 400 has its lower left corner at (112, 184). Those are whole
// numbers, so a touch rounded to a whole window pixel is also whole in graph pixels, which the
// drag test relies on when it rounds its expected position.
const CCSize kSize(800, 400);
const CCPoint kCentre(512, 384);

// Converts an amplitude ratio to decibels, so 0.5 gives -6.02 dB. The argument must be above zero:
// the logarithm of 0 is minus infinity and that of a negative number is NaN.
float db(float magnitude)
{
    return 20.f * std::log10(magnitude);
}

// Indexed by graph band. A band's fill and its curve share red, green and blue and differ only in
// alpha, 0.6 against 1, so the tests use these colours to tell which band a recorded shape belongs
// to.
const ccColor4F kBandFill[3] = {{0, 1, 0, 0.6f}, {1, 1, 0, 0.6f}, {1, 0, 0, 0.6f}};
const ccColor4F kBandLine[3] = {{0, 1, 0, 1}, {1, 1, 0, 1}, {1, 0, 0, 1}};

// The graph bands whose fill the frame drew, in drawing order.
std::vector<int> filledBands(const std::vector<Drawn>& drawn)
{
    // Bands are recognised by fill colour alone and added once per matching triangle fan. A band
    // filled twice would therefore appear twice, and the order of the result is the stacking
    // order, with the topmost band last.
    std::vector<int> bands;
    for (const Drawn& d : drawn) {
        if (d.quad || d.mode != CCPrimitiveMode::TriangleFan)
            continue;
        for (int b = 0; b < 3; ++b)
            if (sameColor(kBandFill[b], d.color))
                bands.push_back(b);
    }
    return bands;
}

// With the escapes resolved, the path starts with two backslashes and has single ones between its
// parts. The name carries the unit's own prefix, such as Band_1_, whose number is not the graph
// band's index: Band_1_ feeds graph band 0.
std::string crossoverPath(const std::string& name)
{
    return "\\\\Preset\\Crossover\\SV\\" + name;
}

// Runs the graph without a unit: the tests write the band values straight into the graph and then
// look at the frame it draws or the responses it computes.
class CrossoverOffline : public HeadlessGraph<CrossoverGraph> {
protected:
    CrossoverOffline() { place(CrossoverGraph::create(), "CrossoverGraph", kSize, kCentre); }
    // Overwrites all six-value band state that matters to the response at once, so nothing of an
    // earlier case carries over. The band must be 0 to 2, as it indexes the array unchecked.
    void setBand(int band, float hp, int hpType, float lp, int lpType, float gain)
    {
        CrossoverBand& b = graph->bands[static_cast<std::size_t>(band)];
        b.hpFrequency = hp;
        b.hpType = hpType;
        b.lpFrequency = lp;
        b.lpType = lpType;
        b.gain = gain;
    }
};

} // namespace

// The second argument is the distance from the corner as a ratio, 1 being the corner itself. Types
// 0 to 7 are Butterworth of order type + 1, and 8 to 11 are Linkwitz-Riley of order 2 * (type -
// 7).
TEST(CrossoverFilters, ButterworthAndLinkwitzRileySlopes)
{
    // At the corner the order does not matter: a Butterworth filter is at 1 / sqrt(2), a
    // Linkwitz-Riley filter, being two of them in series, at 1 / 2.
    EXPECT_NEAR(0.70710678f, CrossoverGraph::filterMagnitude(3, 1), 1e-6f);
    EXPECT_NEAR(-3.0103f, db(CrossoverGraph::filterMagnitude(0, 1)), 1e-3f);
    EXPECT_NEAR(0.5f, CrossoverGraph::filterMagnitude(9, 1), 1e-6f);
    EXPECT_NEAR(-6.0206f, db(CrossoverGraph::filterMagnitude(11, 1)), 1e-3f);
    // Type 3 has order 4, so at twice the corner it gives 1 / sqrt(1 + 2^8) = 1 / sqrt(257), or
    // -24.1 dB. Type 11 is that filter squared, 1 / 257, or -48.2 dB.
    EXPECT_NEAR(-24.1f, db(CrossoverGraph::filterMagnitude(3, 2)), 0.05f);
    EXPECT_NEAR(-48.2f, db(CrossoverGraph::filterMagnitude(11, 2)), 0.05f);
    // An octave away each order adds 6 dB (Butterworth) or 12 dB (Linkwitz-Riley) of slope.
    for (int type = 0; type < 8; ++type)
        EXPECT_NEAR(-6.02f * (type + 1), db(CrossoverGraph::filterMagnitude(type, 32)) -
                                             db(CrossoverGraph::filterMagnitude(type, 16)), 0.05f) << type;
    // The slope is measured between ratios 16 and 32 because it only settles far from the corner.
    // For type 0 the step from 1 to 2 is about 4 dB, while from 16 to 32 it is 6.01 dB, within the
    // tolerance.
    for (int type = 8; type < 12; ++type)
        EXPECT_NEAR(-12.04f * (type - 7), db(CrossoverGraph::filterMagnitude(type, 32)) -
                                              db(CrossoverGraph::filterMagnitude(type, 16)), 0.05f) << type;
    // Numbers outside 0 to 11 mean no filter: the magnitude is exactly 1 at every ratio, so a bad
    // type from the unit leaves the band flat.
    for (int type : {12, 13, -1, 1000})
        EXPECT_EQ(1.f, CrossoverGraph::filterMagnitude(type, 3.7f)) << type;
}

TEST_F(CrossoverOffline, BandResponseWithFiltersSwitchedOnAndOff)
{
    // A high-pass sees the corner divided by the frequency: 50 Hz under a 100 Hz corner is ratio
    // 2, hence the same -24.1 dB as in the slope test.
    setBand(0, 100, 3, CrossoverBand::kLowPassOff, 3, 0);
    EXPECT_NEAR(-3.01f, graph->bandResponseDb(100, 0), 0.01f);
    EXPECT_NEAR(-24.1f, graph->bandResponseDb(50, 0), 0.05f);
    // The types stay at 3 here, so it is the off frequency by itself that takes a filter out. A
    // filter merely set to a very low or high corner would still bend the curve near 20 Hz or 20
    // kHz.
    setBand(0, CrossoverBand::kHighPassOff, 3, CrossoverBand::kLowPassOff, 3, 0);
    EXPECT_NEAR(0.f, graph->bandResponseDb(20000, 0), 0.002f);
    EXPECT_NEAR(0.f, graph->bandResponseDb(20, 0), 0.002f);
    setBand(0, CrossoverBand::kHighPassOff, 3, CrossoverBand::kLowPassOff, 3, -7.5f);
    EXPECT_NEAR(-7.5f, graph->bandResponseDb(1000, 0), 0.002f);
    // Low-pass 24 dB/oct at 1 kHz with 6 dB gain.
    setBand(0, CrossoverBand::kHighPassOff, 0, 1000, 9, 6);
    EXPECT_NEAR(6.f - 6.02f, graph->bandResponseDb(1000, 0), 0.01f);
    // Type 9 has order 4, so an octave above its corner the magnitude is 1 / (1 + 2^4) = 1 / 17,
    // about -24.6 dB. The gain is added in decibels, giving about -18.6 dB.
    EXPECT_NEAR(6.f + db(1.f / 17.f), graph->bandResponseDb(2000, 0), 1e-3f);
}

TEST_F(CrossoverOffline, HandlesSitOnTheCurveAndTheSelectedBandLooksSelected)
{
    // Output configuration 5 shows all three graph bands, which the drawing order below needs.
    shell.output = 5;
    setBand(0, 1600, 9, CrossoverBand::kLowPassOff, 12, 0);
    setBand(1, 120, 9, 1600, 9, -3);
    setBand(2, CrossoverBand::kHighPassOff, 12, 120, 9, 0);
    graph->selectedBand = 1;
    const std::vector<Drawn> drawn = frame();
    // Bands 0 and 2, then the selected band 1 on top.
    EXPECT_EQ((std::vector<int>{0, 2, 1}), filledBands(drawn));
    // The second index of a handle is the edge: 0 for the high-pass, 1 for the low-pass. Positions
    // are read after the frame, since drawing it is what places the handles.
    const CCPoint lowPass = graph->handle(1, 1)->getPosition();
    EXPECT_NEAR(graph->xToPixel(1600), lowPass.x, 1e-3f);
    EXPECT_NEAR(graph->yToPixel(graph->bandResponseDb(1600, 1)), lowPass.y, 1e-3f);
    // An independent check of the height: -3 dB of gain and the -6.02 dB of a Linkwitz-Riley
    // corner. The 120 Hz high-pass adds almost nothing at 1600 Hz, which the 0.2 pixel tolerance
    // covers.
    EXPECT_NEAR(graph->yToPixel(-3.f - 6.02f), lowPass.y, 0.2f);
    const CCPoint highPass = graph->handle(0, 0)->getPosition();
    EXPECT_NEAR(graph->xToPixel(1600), highPass.x, 1e-3f);

    // The texture cache hands out one object per image path, so comparing pointers tells which
    // image a handle shows.
    CCTexture2D* on = CCTextureCache::sharedTextureCache()->addImage("Common/CrossoverBand1_On.png");
    CCTexture2D* off = CCTextureCache::sharedTextureCache()->addImage("Common/CrossoverBand0_Off.png");
    // Both edges follow the selection, including band 0's low-pass, which is switched off.
    for (int edge : {0, 1}) {
        EXPECT_EQ(on, graph->handle(1, edge)->getTexture());
        EXPECT_EQ(2, graph->handle(1, edge)->getZOrder());
        EXPECT_EQ(1.f, graph->handle(1, edge)->getScale());
        EXPECT_EQ(off, graph->handle(0, edge)->getTexture());
        EXPECT_EQ(1, graph->handle(0, edge)->getZOrder());
        EXPECT_FLOAT_EQ(0.8f, graph->handle(0, edge)->getScale());
    }
    // The selected curve is drawn last and its fill and curve close down to the plot's edge.
    const Drawn* selectedFill = nullptr;
    for (const Drawn& d : drawn)
        if (d.mode == CCPrimitiveMode::TriangleFan && sameColor(kBandFill[1], d.color))
            selectedFill = &d;
    ASSERT_NE(nullptr, selectedFill);
    EXPECT_NEAR(graph->marginBottom, selectedFill->points.front().y, 1e-3f);
    EXPECT_NEAR(graph->marginBottom, selectedFill->points.back().y, 1e-3f);
    EXPECT_TRUE(sameColor(kBandLine[1], drawn.back().color));
    EXPECT_EQ(CCPrimitiveMode::LineStrip, drawn.back().mode);
    // The fill has two points more than the curve: one at each end, on the bottom edge, closing
    // the area. Every other fill point belongs to the curve.
    EXPECT_EQ(selectedFill->points.size() - 2, drawn.back().points.size());
}

TEST_F(CrossoverOffline, AZeroFrequencyStopsTheRestOfTheFrame)
{
    shell.output = 5;
    setBand(0, 1600, 9, CrossoverBand::kLowPassOff, 12, 0);
    setBand(1, 120, 9, 0, 9, 0);
    setBand(2, CrossoverBand::kHighPassOff, 12, 120, 9, 0);
    graph->selectedBand = 2;
    // Band 1 has the zero low-pass. With band 2 selected the order is 0, 1, 2, so band 0 is filled
    // before the frame stops. With band 0 selected the order is 1, 2, 0, and nothing is filled.
    EXPECT_EQ((std::vector<int>{0}), filledBands(frame()));
    graph->selectedBand = 0;
    EXPECT_TRUE(filledBands(frame()).empty());
}

TEST_F(CrossoverOffline, HostileValuesNeverReachTheVertices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float hp;
        int hpType;
        float lp;
        int lpType;
        float gain;
    };
    // Besides NaN and infinities there are finite values that overflow on the way: a corner of
    // 1e30 over an audible frequency, raised to the order of type 11, exceeds a float. The types 1
    // << 30 and -5 lie outside the filter numbers.
    const Case cases[] = {
        {nan, 3, 1000, 3, 0},  {100, 3, nan, 3, 0},     {100, 3, 1000, 3, nan},   {inf, 3, 1000, 3, 0},
        {100, 3, inf, 3, 0},   {100, 3, 1000, 3, inf},  {100, 3, 1000, 3, -inf},  {-100, 3, 1000, 3, 0},
        {100, 3, -1000, 3, 0}, {100, 3, 1000, 3, 1e30f}, {1e30f, 11, 1e-30f, 11, 0}, {100, 1 << 30, 1000, -5, 0},
    };
    shell.output = 5;
    for (const Case& c : cases) {
        for (int band = 0; band < 3; ++band)
            setBand(band, c.hp, c.hpType, c.lp, c.lpType, c.gain);
        // The frame has to be drawn first, as the check looks at what was recorded.
        frame();
        EXPECT_TRUE(frameIsFinite()) << c.hp << " " << c.lp << " " << c.gain;
    }
}

// Far but finite settings: the fills and curves stay inside the plot (a
// response above it runs along its top edge), and the handles are centred
// inside it, whole on the graph.
TEST_F(CrossoverOffline, FarSettingsStayInsideThePlot)
{
    struct Case {
        float hp;
        float lp;
        float gain;
        bool reachesTheTop; // the fill runs along the plot's top edge
    };
    const Case cases[] = {
        {100, 1000, 60, true},      {100, 1000, 500, true},    {100, 1000, 1e30f, true},
        {100, 1000, 3e9f, true},    {100, 1000, -3e38f, false}, {1e30f, 3e9f, 0, false},
        {-3e38f, 1e30f, 6, false},  {100, -3e38f, 0, false},   {1e-30f, 3e9f, 500, true},
    };
    shell.output = 5;
    const float plotTop = kSize.height - graph->marginTop;
    const float plotRight = kSize.width - graph->marginRight;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hp) + " " + std::to_string(c.lp) + " " + std::to_string(c.gain));
        for (int band = 0; band < 3; ++band)
            setBand(band, c.hp, 3, c.lp, 3, c.gain);
        const std::vector<Drawn> drawn = frame();
        // Checked before the boxes, because comparisons with NaN are false and std::min and
        // std::max could let one slip through unnoticed.
        EXPECT_TRUE(frameIsFinite());
        // What the bands drew, and where their handles are, as two boxes.
        CCRect bands(1e9f, 1e9f, -2e9f, -2e9f);
        CCRect handles = bands;
        const auto extend = [](CCRect& box, const CCPoint& p) {
            const float right = std::max(box.origin.x + box.size.width, p.x);
            const float top = std::max(box.origin.y + box.size.height, p.y);
            box.origin = CCPoint(std::min(box.origin.x, p.x), std::min(box.origin.y, p.y));
            box.size = CCSize(right - box.origin.x, top - box.origin.y);
        };
        for (const Drawn& d : drawn) {
            bool band = false;
            for (int b = 0; b < 3; ++b)
                band = band || sameColor(kBandFill[b], d.color) || sameColor(kBandLine[b], d.color);
            for (const CCPoint& p : d.points) {
                if (band)
                    extend(bands, p);
            }
        }
        for (int band = 0; band < 3; ++band) {
            for (int edge : {0, 1}) {
                CCSprite* handle = graph->handle(band, edge);
                if (handle->getPosition().equals(CCPoint(-1000.f, -1000.f)))
                    continue; // hidden
                const CCRect box = handle->boundingBox();
                // Two opposite corners suffice to cover the whole sprite. The image may reach
                // beyond the plot into the margins, but not beyond the graph, so it is held to a
                // wider limit than its centre.
                extend(handles, CCPoint(box.getMinX(), box.getMinY()));
                extend(handles, CCPoint(box.getMaxX(), box.getMaxY()));
                // Centred inside the plot, at its edge, however far the corner or the response.
                const CCPoint at = handle->getPosition();
                EXPECT_GE(at.x, graph->marginLeft);
                EXPECT_LE(at.x, plotRight);
                EXPECT_GE(at.y, graph->marginBottom);
                EXPECT_LE(at.y, plotTop);
            }
        }
        if (bands.size.width >= 0.f) {
            EXPECT_GE(bands.getMinX(), graph->marginLeft - 1e-3f);
            EXPECT_LE(bands.getMaxX(), plotRight + 1e-3f);
            EXPECT_GE(bands.getMinY(), graph->marginBottom - 1e-3f);
            EXPECT_LE(bands.getMaxY(), plotTop + 1e-3f);
        }
        // Stands outside the width test on purpose of the empty box: if no band was drawn, its top
        // is -1e9 and this fails.
        if (c.reachesTheTop) {
            EXPECT_NEAR(plotTop, bands.getMaxY(), 1e-3f);
        }
        if (handles.size.width >= 0.f) {
            EXPECT_GE(handles.getMinX(), 0.f);
            EXPECT_LE(handles.getMaxX(), kSize.width);
            EXPECT_GE(handles.getMinY(), 0.f);
            EXPECT_LE(handles.getMaxY(), kSize.height);
        }
    }
}

class CrossoverOnSim : public GraphsOnSim {
protected:
    // Places a new graph on each call. It binds nothing yet: shell.output has to be set before
    // subscribeBands(), which picks the unit's bands from it.
    CrossoverGraph* make()
    {
        return placeGraph(stage.scene(), CrossoverGraph::create(), "CrossoverGraph", kSize, kCentre);
    }
};

// Which prefix feeds which graph band, and which bands are drawn, for every
// output configuration; the unit's bands differ in their high-pass corners.
TEST_F(CrossoverOnSim, BandsOfEveryOutputConfiguration)
{
    struct Case {
        int config;
        float hp[3]; // 0: not bound (keeps 20 Hz)
        std::vector<int> drawn;
    };
    // Band_1_ 1600 Hz, Band_2_ 120 Hz, Band_3_ and MonoSub_ off (15.9 Hz); MonoSub_'s low-pass is 100 Hz.
    const Case cases[] = {
        {1, {1600, 0, 0}, {0}},           {2, {1600, 0, 15.9f}, {2, 0}}, {3, {1600, 0, 120}, {2, 0}},
        {4, {1600, 120, 15.9f}, {1, 2, 0}}, {5, {1600, 120, 15.9f}, {1, 2, 0}}, {0, {1600, 0, 0}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        shell.output = c.config;
        CrossoverGraph* graph = make();
        graph->subscribeBands();
        // Each bound graph band takes six values from the unit. Configuration 2 binds graph bands
        // 0 and 2, so it must come to 12.
        const std::size_t bound = 1 + (c.hp[1] != 0) + (c.hp[2] != 0);
        EXPECT_EQ(6 * bound, graph->boundValueCount());
        ASSERT_TRUE(pollUntil([&] {
            for (int b = 0; b < 3; ++b) {
                if (c.hp[b] != 0 && graph->bands[static_cast<std::size_t>(b)].hpFrequency != c.hp[b])
                    return false;
            }
            return true;
        }));
        // The graph is new for each configuration, so 20 Hz here is its initial value and shows
        // that no report reached the unbound band.
        for (int b = 0; b < 3; ++b) {
            if (c.hp[b] == 0) {
                EXPECT_EQ(20.f, graph->bands[static_cast<std::size_t>(b)].hpFrequency);
            }
        }
        // Band_3_ and MonoSub_ report the same high-pass, so only the low-pass of 100 Hz proves
        // that graph band 2 is fed by MonoSub_ in these two configurations.
        if (c.config == 2 || c.config == 4) {
            EXPECT_TRUE(pollUntil([&] { return graph->bands[2].lpFrequency == 100.f; }));
        }
        EXPECT_TRUE(pollUntil([&] { return graph->bands[0].hpType == 9 && graph->bands[0].lpType == 12; }));
        HeadlessStage::tick();
        // Drawing does not depend on binding: configuration 0 binds one band but draws all three,
        // the other two with their initial values.
        EXPECT_EQ(c.drawn, filledBands(drawnBy(graph)));
        // Takes the graph off the stage before the next one is placed; the pointer must not be
        // used after this.
        graph->removeFromParent();
        HeadlessStage::tick();
    }
}

TEST_F(CrossoverOnSim, DraggingAHandleSendsItsFrequencyOnly)
{
    shell.output = 5;
    CrossoverGraph* graph = make();
    graph->subscribeBands();
    ASSERT_TRUE(pollUntil([&] {
        return graph->bands[1].lpFrequency == 1600.f && graph->bands[0].hpFrequency == 1600.f && allValuesKnown();
    }));
    HeadlessStage::tick();

    // Band 0's high-pass and band 1's low-pass share 1600 Hz: the earlier in
    // the try order (band 0, high-pass first) is grabbed and selected.
    graph->selectedBand = 2;
    const CCPoint shared = graph->handle(0, 0)->getPosition();
    // Guards the premise of the test: the two handles have to coincide, or the press would not
    // show which one wins.
    ASSERT_LT(shared.getDistance(graph->handle(1, 1)->getPosition()), 1.f);
    // Taken before the press, so that only what this drag sends is counted.
    std::uint64_t mark = sim.receivedCount();
    press(graph, shared);
    EXPECT_EQ(0, graph->grabbedBand);
    EXPECT_EQ(0, graph->grabbedEdge);
    EXPECT_EQ(0, graph->selectedBand);
    drag(graph, CCPoint(graph->xToPixel(4000), 10));
    EXPECT_EQ(1600.f, graph->bands[0].hpFrequency); // until the unit reports it
    release(graph, CCPoint(graph->xToPixel(4000), 10));
    EXPECT_EQ(-1, graph->grabbedBand);
    std::vector<double> sets = waitForSets(crossoverPath("Band_1_HPFrequency"), 1, mark);
    ASSERT_EQ(1u, sets.size());
    // Touches land on whole pixels, so the frequency sent is that of the pixel nearest to 4000 Hz,
    // not 4000 itself.
    EXPECT_NEAR(graph->pixelToX(std::round(graph->xToPixel(4000))), sets[0], 0.01);
    // The handle under the same pixel must stay where it is, and the vertical part of the drag,
    // down to y = 10, must not turn into a gain.
    EXPECT_TRUE(setsReceived(crossoverPath("Band_2_LPFrequency"), mark).empty());
    EXPECT_TRUE(setsReceived(crossoverPath("Band_1_Gain"), mark).empty());
    ASSERT_TRUE(pollUntil([&] { return graph->bands[0].hpFrequency != 1600.f; }));
    EXPECT_FLOAT_EQ(static_cast<float>(unitValue(crossoverPath("Band_1_HPFrequency"))), graph->bands[0].hpFrequency);

    // Band 1's low-pass dragged out of the plot to the left: below the axis minimum.
    HeadlessStage::tick();
    mark = sim.receivedCount();
    press(graph, graph->handle(1, 1)->getPosition());
    EXPECT_EQ(1, graph->grabbedBand);
    EXPECT_EQ(1, graph->grabbedEdge);
    drag(graph, CCPoint(5, 200));
    release(graph, CCPoint(5, 200));
    sets = waitForSets(crossoverPath("Band_2_LPFrequency"), 1, mark);
    ASSERT_EQ(1u, sets.size());
    EXPECT_LT(sets[0], 16.0);

    // A disabled graph takes no touch.
    graph->setEnabled(false);
    press(graph, graph->handle(0, 0)->getPosition());
    // Checked before the release, which would clear a grab and hide the failure.
    EXPECT_EQ(-1, graph->grabbedBand);
    release(graph, graph->handle(0, 0)->getPosition());
}
