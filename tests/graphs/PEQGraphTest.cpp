// The parametric EQ graph against the simulated unit: curves equal to the
// biquad designer's magnitudes at the drawn frequencies, design modes, band
// fills and handles, touch editing and band selection, the measured response
// and target texts, and hostile values.

#include "tests/graphs/GraphSimFixture.h"
#include "tests/widgets/OfflineUnit.h"

#include "graphs/FilterSet.h"
#include "graphs/PEQGraph.h"

#include "device/AC2Exception.h"

#include "framework/CCSprite.h"
#include "framework/CCTextureCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace kx9test;
USING_NS_CC;

namespace {

const CCSize kSize(800, 400);
const CCPoint kCentre(512, 384);

std::string svPath(const std::string& object, const std::string& name)
{
    return "\\\\Preset\\" + object + "\\SV\\" + name;
}

std::string bandPath(const std::string& object, int band, const std::string& name)
{
    return svPath(object, "Band_" + std::to_string(band) + "_" + name);
}

float clip20(float v)
{
    return std::min(std::max(v, -20.f), 20.f);
}

// A text of 672 levels, each `level(frequency)`, then any extra numbers.
template <class Level>
std::string levelsText(Level level, const std::string& extra = "")
{
    std::ostringstream text;
    text.precision(9);
    const auto& frequencies = measurementFrequencies();
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        text << (i ? " " : "") << level(frequencies[i]);
    if (!extra.empty())
        text << " " << extra;
    return text.str();
}

// Strips of the frame drawn in one colour at alpha 0.5 (band fills).
std::vector<const Drawn*> fills(const std::vector<Drawn>& drawn, const ccColor4F& color)
{
    std::vector<const Drawn*> out;
    for (const Drawn& d : drawn)
        if (!d.quad && d.mode == CCPrimitiveMode::TriangleStrip && sameColor(color, d.color))
            out.push_back(&d);
    return out;
}

class PEQOnSim : public GraphsOnSim {
protected:
    PEQGraph* make(const std::string& object = "RoomEQ")
    {
        PEQGraph* graph = placeGraph(stage.scene(), PEQGraph::create(object), "PEQGraph", kSize, kCentre);
        // The unit's table: bands at 63, 125, 250, ... 8000 Hz, all flat.
        EXPECT_TRUE(pollUntil([&] { return graph->filters.bands[7].frequency == 8000.0; }));
        return graph;
    }
    void setBand(const std::string& object, int band, double frequency, double gain, double q, const char* type)
    {
        sim.setValue(bandPath(object, band, "Frequency"), std::to_string(frequency));
        sim.setValue(bandPath(object, band, "Gain"), std::to_string(gain));
        sim.setValue(bandPath(object, band, "Q"), std::to_string(q));
        sim.setValue(bandPath(object, band, "Type"), type);
    }
    std::vector<Drawn> frame(PEQGraph* graph)
    {
        HeadlessStage::tick();
        return drawnBy(graph);
    }
};

} // namespace

TEST(PEQMeasurementFrequencies, TheUnitsTableOf672)
{
    const auto& f = measurementFrequencies();
    ASSERT_EQ(672u, f.size());
    EXPECT_EQ(0.f, f[0]);
    EXPECT_FLOAT_EQ(7.7f, f[77]);
    EXPECT_FLOAT_EQ(7.9f, f[78]);
    EXPECT_FLOAT_EQ(9.9f, f[94]);
    EXPECT_EQ(10.f, f[95]);
    EXPECT_FLOAT_EQ(98.7f, f[254]);
    EXPECT_EQ(100.f, f[255]);
    EXPECT_EQ(987.f, f[414]);
    EXPECT_EQ(1000.f, f[415]);
    EXPECT_EQ(9870.f, f[574]);
    EXPECT_EQ(10000.f, f[575]);
    EXPECT_EQ(40000.f, f[671]);
    for (std::size_t i = 1; i < f.size(); ++i)
        EXPECT_LT(f[i - 1], f[i]) << i;
}

TEST(PEQTextNumbers, OneNumberPerBlankSeparatedField)
{
    const std::string text = "1.5 -2 abc 1e999 nan 7";
    const char* cursor = text.c_str();
    std::vector<float> read;
    float value = 0;
    while (parseNextFloat(cursor, value))
        read.push_back(value);
    EXPECT_EQ((std::vector<float>{1.5f, -2.f, 0.f, 0.f, 0.f, 7.f}), read);
    const char* empty = "";
    EXPECT_FALSE(parseNextFloat(empty, value));
}

TEST_F(PEQOnSim, CurvesAreTheDesignersMagnitudesAtTheDrawnFrequencies)
{
    setBand("RoomEQ", 1, 100, 6, 2, "Bell");
    setBand("RoomEQ", 3, 1000, -9, 0.7, "Low Shelf");
    sim.setValue(bandPath("RoomEQ", 3, "Slope"), "9");
    setBand("RoomEQ", 8, 8000, 12, 4, "High Shelf");
    PEQGraph* graph = make();
    ASSERT_TRUE(pollUntil([&] {
        return graph->filters.bands[0].gain == 6.0 && graph->filters.bands[2].type == 1 &&
               graph->filters.bands[2].slope == 9.0 && graph->filters.bands[7].type == 2;
    }));
    frame(graph);

    FilterSet reference;
    reference.designMode = 1; // the room EQ
    reference.bandCount = 8;
    reference.bands = graph->filters.bands;
    for (int j = 0; j < PEQGraph::kRows; ++j) {
        // Row j sits at 20 * 1100^(j/200) Hz on the graph's 20 .. 22000 Hz axis.
        EXPECT_NEAR(20.f * std::pow(1100.f, j / 200.f), graph->rowFrequency(j), graph->rowFrequency(j) * 1e-4f);
        float sum = 0;
        for (int band = 0; band < 8; ++band) {
            reference.computeCoefficients(band);
            const float m = reference.magnitudeDb(graph->rowFrequency(j));
            sum += m;
            ASSERT_NEAR(clip20(m), graph->curve(j, band), 1e-4f) << "band " << band << " row " << j;
        }
        ASSERT_NEAR(clip20(sum), graph->curve(j, 8), 1e-3f) << "row " << j;
    }
    // A cut of 9 dB below 1 kHz, a boost of 12 dB above 8 kHz, 6 dB at 100 Hz.
    EXPECT_NEAR(6.f, graph->curve(static_cast<int>(std::round(200 * std::log10(100.f / 20) / std::log10(1100.f))), 0),
                0.3f);

    // The selected band's fill is a strip from 0 dB to its curve at each row.
    const std::vector<Drawn> drawn = frame(graph);
    const auto red = fills(drawn, rgb(243, 68, 68, 0.5f));
    ASSERT_EQ(1u, red.size());
    ASSERT_EQ(402u, red[0]->points.size());
    for (int j = 0; j < PEQGraph::kRows; j += 20) {
        EXPECT_NEAR(graph->rowPixel(j), red[0]->points[2 * j].x, 1e-3f);
        EXPECT_NEAR(graph->yToPixel(0), red[0]->points[2 * j].y, 1e-3f);
        EXPECT_NEAR(graph->yToPixel(graph->curve(j, 0)), red[0]->points[2 * j + 1].y, 1e-3f);
    }
}

TEST_F(PEQOnSim, DesignModeFollowsTheObjectAndTheOutputsPEQType)
{
    struct Case {
        const char* object;
        int type; // of that output
        int mode; // -1: AC2Exception
    };
    const Case cases[] = {
        {"RoomEQ", 0, 1},           {"High Outputs PEQ", 1, 0}, {"High Outputs PEQ", 2, 1}, {"Mid Outputs PEQ", 3, 2},
        {"Low Outputs PEQ", 2, 1},  {"Low Outputs PEQ", 0, -1}, {"Mid Outputs PEQ", 0, -1}, {"StereoGEQ", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object + std::string(" ") + std::to_string(c.type));
        shell.peqHigh = shell.peqMid = shell.peqLow = c.type;
        PEQGraph* graph = PEQGraph::create(c.object);
        if (c.mode < 0) {
            expectFailure("Unknown PEQ config type while drawing PEQ graph", [&] { graph->designMode(); });
        } else {
            EXPECT_EQ(c.mode, graph->designMode());
        }
    }
    // A type above 3 keeps the mode last used.
    shell.peqHigh = 3;
    PEQGraph* graph = make("High Outputs PEQ");
    frame(graph);
    EXPECT_EQ(2, graph->filters.designMode);
    shell.peqHigh = 7;
    EXPECT_EQ(2, graph->designMode());

    // An output without PEQ draws its grid and nothing else, and the frame goes on.
    shell.peqHigh = 0;
    graph->filters.bands[0].gain = 3; // a change: the curves would be computed
    const std::vector<Drawn> drawn = frame(graph);
    EXPECT_TRUE(fills(drawn, rgb(243, 68, 68, 0.5f)).empty());
    EXPECT_FALSE(graph->bandButton(0)->isVisible());
    EXPECT_FALSE(drawn.empty());
}

TEST_F(PEQOnSim, FlatBandsShowNoFillAndNoHandleExceptTheSelectedOne)
{
    setBand("RoomEQ", 2, 125, 4, 1, "Bell");
    PEQGraph* graph = make();
    ASSERT_TRUE(pollUntil([&] { return graph->filters.bands[1].gain == 4.0; }));
    const std::vector<Drawn> drawn = frame(graph);
    // Band 1 selected (flat): its fill and handle; band 2 (4 dB): its fill and handle; the rest nothing.
    EXPECT_EQ(1u, fills(drawn, rgb(243, 68, 68, 0.5f)).size());
    EXPECT_EQ(1u, fills(drawn, rgb(247, 247, 146, 0.5f)).size());
    EXPECT_TRUE(fills(drawn, rgb(131, 246, 131, 0.5f)).empty());
    for (int band = 2; band < 8; ++band) {
        EXPECT_FALSE(graph->bandButton(band)->isVisible()) << band;
        EXPECT_EQ(CCPoint(-1000, 0), graph->bandButton(band)->getPosition());
    }
    CCSprite* selected = graph->bandButton(0);
    EXPECT_TRUE(selected->isVisible());
    EXPECT_EQ(graph->bandPoint(0), selected->getPosition());
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->addImage("Common/ButtonBG1On.png"), selected->getTexture());
    EXPECT_EQ(2, selected->getZOrder());
    EXPECT_FLOAT_EQ(0.8f, selected->getScale());
    CCSprite* other = graph->bandButton(1);
    EXPECT_EQ(graph->bandPoint(1), other->getPosition());
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->addImage("Common/ButtonBG2.png"), other->getTexture());
    EXPECT_EQ(1, other->getZOrder());
    EXPECT_FLOAT_EQ(0.6f, other->getScale());
    // The sum is drawn in white, width 2, on top of the fills.
    bool sumDrawn = false;
    for (const Drawn& d : drawn)
        sumDrawn = sumDrawn || (d.mode == CCPrimitiveMode::Lines && sameColor(ccc4f(1, 1, 1, 1), d.color));
    EXPECT_TRUE(sumDrawn);
}

TEST_F(PEQOnSim, DraggingAHandleSendsFrequencyAndGainAndTheHandleFollowsTheUnit)
{
    setBand("RoomEQ", 4, 500, 5, 1, "Bell");
    PEQGraph* graph = make();
    ASSERT_TRUE(pollUntil([&] { return graph->filters.bands[3].gain == 5.0; }));
    frame(graph);
    const CCPoint handle = graph->bandButton(3)->getPosition();
    const std::uint64_t mark = sim.receivedCount();
    press(graph, handle + CCPoint(3, -2));
    EXPECT_EQ(3, graph->grabbedBand);
    EXPECT_EQ(3, graph->selectedBand);
    const CCPoint to = graph->valueToPoint(2000, -6);
    drag(graph, to);
    frame(graph);
    EXPECT_EQ(handle, graph->bandButton(3)->getPosition()); // the unit has not answered yet
    const CCPoint sent = graph->pointToValue(std::round(to.x), std::round(to.y));
    const std::vector<double> frequencies = waitForSets(bandPath("RoomEQ", 4, "Frequency"), 1, mark);
    const std::vector<double> gains = waitForSets(bandPath("RoomEQ", 4, "Gain"), 1, mark);
    ASSERT_EQ(1u, frequencies.size());
    ASSERT_EQ(1u, gains.size());
    EXPECT_NEAR(sent.x, frequencies[0], 1e-2);
    EXPECT_NEAR(sent.y, gains[0], 1e-4);
    release(graph, to);
    EXPECT_EQ(-1, graph->grabbedBand);
    ASSERT_TRUE(pollUntil([&] { return graph->filters.bands[3].gain != 5.0; }));
    ASSERT_TRUE(pollUntil([&] { return graph->filters.bands[3].frequency != 500.0; }));
    frame(graph);
    EXPECT_EQ(graph->valueToPoint(static_cast<float>(unitValue(bandPath("RoomEQ", 4, "Frequency"))),
                                  static_cast<float>(unitValue(bandPath("RoomEQ", 4, "Gain")))),
              graph->bandButton(3)->getPosition());

    // After the touch ended, moves send nothing.
    const std::uint64_t after = sim.receivedCount();
    drag(graph, graph->valueToPoint(100, 3));
    ASSERT_TRUE(waitUntilSetsAnswered());
    EXPECT_TRUE(setsReceived(bandPath("RoomEQ", 4, "Frequency"), after).empty());
}

TEST_F(PEQOnSim, TouchesSelectTheNearestHandleOrTheFirstFlatBand)
{
    // Bands 2 and 3 boosted about 50 pixels apart; the rest flat.
    setBand("RoomEQ", 2, 1000, 6, 1, "Bell");
    setBand("RoomEQ", 3, 1600, 6, 1, "Bell");
    PEQGraph* graph = make();
    auto reported = [&](int band, double frequency, double gain) {
        return pollUntil([&] {
            const FilterBand& b = graph->filters.bands[static_cast<std::size_t>(band)];
            return b.frequency == frequency && b.gain == gain;
        });
    };
    ASSERT_TRUE(reported(1, 1000, 6) && reported(2, 1600, 6));
    frame(graph);
    const CCPoint two = graph->bandPoint(1);
    const CCPoint three = graph->bandPoint(2);
    ASSERT_LT(two.getDistance(three), 64.f);
    ASSERT_GT(two.getDistance(three), 40.f);

    auto touch = [&](const CCPoint& at) {
        graph->selectedBand = 0;
        press(graph, at);
        const int grabbed = graph->grabbedBand;
        EXPECT_EQ(grabbed < 0 ? 0 : grabbed, graph->selectedBand);
        release(graph, at);
        return grabbed;
    };
    EXPECT_EQ(1, touch(two + CCPoint(8, 4)));    // within reach of both, nearer band 2
    EXPECT_EQ(2, touch(three - CCPoint(8, 4)));  // nearer band 3
    EXPECT_EQ(0, touch(CCPoint(70, 60)));        // far from every handle: the first flat band

    // Two handles on one spot: the lower-numbered band.
    sim.setValue(bandPath("RoomEQ", 3, "Frequency"), "1000");
    ASSERT_TRUE(reported(2, 1000, 6));
    frame(graph);
    EXPECT_EQ(1, touch(two + CCPoint(5, 5)));

    // With no flat band, a touch far from every handle grabs nothing and keeps the selection.
    for (int band = 1; band <= 8; ++band)
        sim.setValue(bandPath("RoomEQ", band, "Gain"), "1");
    for (int band = 0; band < 8; ++band)
        ASSERT_TRUE(pollUntil([&] { return graph->filters.bands[static_cast<std::size_t>(band)].gain == 1.0; }));
    frame(graph);
    graph->selectedBand = 5;
    press(graph, CCPoint(70, 60));
    EXPECT_EQ(-1, graph->grabbedBand);
    EXPECT_EQ(5, graph->selectedBand);
    release(graph, CCPoint(70, 60));
}

TEST_F(PEQOnSim, MeasuredResponseAndTargetFromTheUnitsTexts)
{
    // Levels of 5 log10(f) dB: linear along the drawn axis, so every row is exact.
    sim.setValue(svPath("RoomEQ", "Response"), levelsText([](float f) { return f > 0 ? 5 * std::log10(f) : 0.f; }));
    sim.setValue(svPath("RoomEQ", "Target"), levelsText([](float) { return -3.f; }, "50 15000"));
    setBand("RoomEQ", 1, 1000, 6, 1, "Bell");
    PEQGraph* graph = make();
    ASSERT_TRUE(pollUntil([&] { return graph->responseValid() && graph->targetValid(); }));
    ASSERT_TRUE(pollUntil([&] { return graph->filters.bands[0].gain == 6.0; }));
    shell.subState = 4; // the room EQ screen
    std::vector<Drawn> drawn = frame(graph);
    for (int j = 0; j < PEQGraph::kRows; ++j) {
        const float f = graph->rowFrequency(j);
        const float measured = f <= 22000.f ? 5 * std::log10(f) : graph->curve(j - 1, 9);
        ASSERT_NEAR(measured, graph->curve(j, 9), 2e-3f) << j;
        EXPECT_NEAR(clip20(graph->curve(j, 8) + measured), graph->curve(j, 10), 2e-3f) << j;
        EXPECT_NEAR(-3.f, graph->targetCurve(j, 10), 1e-5f);
    }
    EXPECT_EQ(50.f, graph->targetLowLimit());
    EXPECT_EQ(15000.f, graph->targetHighLimit());
    // The room response filled in white; corrected (green) and target (yellow) curves; two shades.
    EXPECT_EQ(1u, fills(drawn, ccc4f(1, 1, 1, 0.5f)).size());
    int shades = 0;
    bool corrected = false, target = false;
    for (const Drawn& d : drawn) {
        shades += d.mode == CCPrimitiveMode::TriangleFan && sameColor(ccc4f(0, 0, 0, 0.5f), d.color);
        corrected = corrected || (d.mode == CCPrimitiveMode::Lines && sameColor(rgb(131, 246, 131, 1), d.color));
        target = target || (d.mode == CCPrimitiveMode::Lines && sameColor(rgb(255, 255, 0, 1), d.color));
    }
    EXPECT_EQ(2, shades);
    EXPECT_TRUE(corrected);
    EXPECT_TRUE(target);

    // Outside the room EQ and the wizard the measured fill is not drawn; the show flags hide the curves.
    shell.subState = 1;
    graph->showResponse = false;
    graph->showTarget = false;
    drawn = frame(graph);
    EXPECT_TRUE(fills(drawn, ccc4f(1, 1, 1, 0.5f)).empty());
    for (const Drawn& d : drawn) {
        EXPECT_FALSE(d.mode == CCPrimitiveMode::Lines && sameColor(rgb(131, 246, 131, 1), d.color));
        EXPECT_FALSE(d.mode == CCPrimitiveMode::Lines && sameColor(rgb(255, 255, 0, 1), d.color));
    }
    shell.state = 20; // the wizard shows it again
    EXPECT_EQ(1u, fills(frame(graph), ccc4f(1, 1, 1, 0.5f)).size());

    // Three numbers set the levels at 0, 0.1 and 0.2 Hz: from 20 Hz up the curve is 0.
    graph->onResponseString("1 2 3");
    frame(graph);
    for (int j = 0; j < PEQGraph::kRows; ++j)
        ASSERT_EQ(0.f, graph->curve(j, 9)) << j;
    // An empty text hides the measured curves.
    graph->onResponseString("");
    EXPECT_FALSE(graph->responseValid());
    EXPECT_TRUE(fills(frame(graph), ccc4f(1, 1, 1, 0.5f)).empty());
}

TEST_F(PEQOnSim, HostileValuesNeverReachTheVertices)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    PEQGraph* graph = make();
    shell.subState = 4;
    graph->onResponseString(levelsText([](float f) { return f > 1000 ? 1e30f : -1e30f; }));
    graph->onTargetString("nan inf -inf 1e999 x -4 " + levelsText([](float) { return 2.f; }, "nan -500"));
    struct Case {
        double frequency, gain, q, slope;
        int type;
    };
    const Case cases[] = {
        {nan, 3, 1, 6, 0},   {1000, nan, 1, 6, 0}, {1000, 3, nan, 6, 0}, {1000, 3, 1, nan, 1}, {inf, 3, 1, 6, 0},
        {1000, inf, 1, 6, 0}, {1000, -inf, 1, 6, 2}, {-1000, 3, 1, 6, 0}, {0, 3, 1, 6, 0},     {1e300, 1e300, 1, 6, 0},
        {1000, 3, 0, 0, 0},  {1000, 3, -4, -9, 1}, {1000, 3, 1e30, 1e30, 2}, {30000, 3, 1, 6, 7}, {1000, 3, 1, 6, -3},
    };
    for (const Case& c : cases) {
        for (int band = 0; band < 8; ++band) {
            FilterBand& b = graph->filters.bands[static_cast<std::size_t>(band)];
            b.frequency = c.frequency;
            b.gain = c.gain;
            b.q = c.q;
            b.slope = c.slope;
            b.type = c.type;
        }
        frame(graph);
        EXPECT_TRUE(frameIsFinite()) << c.frequency << " " << c.gain << " " << c.q << " " << c.slope << " " << c.type;
        press(graph, CCPoint(300, 200));
        release(graph, CCPoint(300, 200));
    }
}

// A band beyond what its design can compute is drawn at the nearest values the
// design reaches, where its handle is: a gain of 80 dB or more (1e30 too) runs
// the band's fill to the plot's top edge under its handle at that edge, a cut
// as deep to the bottom edge, and a frequency past the axis puts the band's
// centre at the plot's edge with its handle. Before, such a band was designed
// as a flat filter: its fill and curve lay on 0 dB beside a handle at the edge.
TEST_F(PEQOnSim, ABandBeyondItsDesignsReachIsDrawnWhereItsHandleIs)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* object;
        int peqType; // of the high outputs: 1 Torva, 3 Brenvo bells
        double frequency, gain, q, slope;
        int type;
    };
    const Case cases[] = {
        {"High Outputs PEQ", 1, 1000, 80, 1, 0, 0},      {"High Outputs PEQ", 1, 1000, 1e30, 1, 0, 0},
        {"High Outputs PEQ", 1, 1000, -1e30, 1, 0, 0},   {"High Outputs PEQ", 3, 1000, -3e38, 1, 0, 0},
        {"RoomEQ", 0, 1000, kInf, 1, 0, 0},              {"RoomEQ", 0, 1000, 1e30, 0, 12, 1},
        {"RoomEQ", 0, 1e30, 12, 1, 0, 0},                {"RoomEQ", 0, -3e38, -9, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " f " + std::to_string(c.frequency) + " g " + std::to_string(c.gain));
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
        shell.peqHigh = c.peqType;
        PEQGraph* graph = make(c.object);
        FilterBand& band = graph->filters.bands[0]; // the selected band
        band.frequency = c.frequency;
        band.gain = c.gain;
        band.q = c.q;
        band.slope = c.slope;
        band.type = c.type;
        const std::vector<Drawn> drawn = frame(graph);

        const CCPoint handle = graph->bandButton(0)->getPosition();
        ASSERT_TRUE(graph->bandButton(0)->isVisible());
        EXPECT_EQ(graph->valueToPoint(graph->clampX(static_cast<float>(c.frequency)),
                                      graph->clampY(static_cast<float>(c.gain))),
                  handle);
        // The fill's edge in the handle's column (the row nearest it) is at the handle's height.
        const auto fill = fills(drawn, rgb(243, 68, 68, 0.5f));
        ASSERT_EQ(1u, fill.size());
        int row = 0;
        for (int j = 1; j < PEQGraph::kRows; ++j) {
            if (std::fabs(graph->rowPixel(j) - handle.x) < std::fabs(graph->rowPixel(row) - handle.x))
                row = j;
        }
        EXPECT_NEAR(handle.y, fill[0]->points[static_cast<std::size_t>(2 * row + 1)].y, 1.0f);
    }
}
