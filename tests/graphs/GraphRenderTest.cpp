// Every graph in a real window (Xvfb with Mesa's software OpenGL under
// tools/run-tests.sh), drawn with OpenGL from known settings: pixels are
// checked at known points of the fills, bars and curves, and the frame is
// kept as graphs-render.png among the test artifacts. The graphs that bind
// in init are bound to a simulated unit that the test never polls, so the
// settings stay the test's own.

#include "tests/framework/WindowTest.h"
#include "tests/graphs/GraphTestSupport.h"
#include "tests/sim/SimUnit.h"

#include "graphs/CompressorGraph.h"
#include "graphs/CrossoverGraph.h"
#include "graphs/GEQGraph.h"
#include "graphs/HWLGraph.h"
#include "graphs/LimiterGraph.h"
#include "graphs/PEQGraph.h"
#include "graphs/RTAGraph.h"

#include "widgets/DeviceDefinition.h"

#include "device/ControllerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using kx9test::Rgb;
USING_NS_CC;

namespace {

const CCSize kCell(340, 250);

// The plot background (0.2 grey) under a colour of the given alpha.
Rgb over(int r, int g, int b, float alpha)
{
    auto mix = [alpha](int c) { return static_cast<int>(std::lround(c * alpha + 51 * (1 - alpha))); };
    return Rgb{mix(r), mix(g), mix(b)};
}

class GraphRenderTest : public kx9test::WindowTest {
protected:
    void SetUp() override
    {
        kx9test::WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        kx9test::useCommittedResources();
        kx9test::SimOptions options;
        options.discoveryPort = -1;
        sim = std::make_unique<kx9test::SimUnit>(options);
        Crossroads::ControllerManager::instance()->setChangeCallback([] {});
        setCurrentDevice(DeviceDefinition(DeviceDefinition::kEnteredByHand, "", sim->address(),
                                          DeviceDefinition::kNoMac, ""));
    }
    void TearDown() override
    {
        if (scene != nullptr)
            scene->removeAllChildren();
        Crossroads::ControllerManager::instance()->stopAll();
        setCurrentDevice(DeviceDefinition());
        sim.reset();
        kx9test::WindowTest::TearDown();
    }

    // Graphs in a grid of 3 x 3 cells of 340 x 250, row 0 at the top.
    template <class Graph>
    Graph* place(Graph* graph, const char* element, int column, int row)
    {
        const CCPoint centre(1 + column * 341 + 170, 768 - (6 + row * 256 + 125));
        return kx9test::placeGraph(scene, graph, element, kCell, centre);
    }

    // A pixel of a graph's own space.
    Rgb pixel(KX9Graph* graph, const CCPoint& local) const
    {
        const CCPoint world = graph->convertToWorldSpace(local);
        return at(static_cast<int>(world.x), static_cast<int>(world.y));
    }
    void expectAt(KX9Graph* graph, const CCPoint& local, Rgb expected, const std::string& what) const
    {
        const CCPoint world = graph->convertToWorldSpace(local);
        expectPixel(static_cast<int>(world.x), static_cast<int>(world.y), expected, what);
    }
    // The brightest grey level within a pixel of a point (smoothed lines spread).
    int brightestNear(KX9Graph* graph, const CCPoint& local) const
    {
        int best = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            const Rgb p = pixel(graph, local + CCPoint(0, static_cast<float>(dy)));
            best = std::max(best, std::min({p.r, p.g, p.b}));
        }
        return best;
    }

    kx9test::TestShellContext shell;
    std::unique_ptr<kx9test::SimUnit> sim;
};

} // namespace

TEST_F(GraphRenderTest, EveryGraphDrawnWithOpenGLFromKnownSettings)
{
    // Parametric EQ: the room EQ's band 1 at +12 dB, 1 kHz, Q 1 (selected); the rest flat.
    PEQGraph* peq = place(PEQGraph::create("RoomEQ"), "PEQGraph", 0, 0);
    ASSERT_NE(nullptr, peq);
    FilterBand& band = peq->filters.bands[0];
    band.frequency = 1000;
    band.gain = 12;
    band.q = 1;

    // Howl Guard: filter 1 cutting 12 dB at 1 kHz.
    HWLGraph* hwl = place(HWLGraph::create(), "HWLGraph", 1, 0);
    ASSERT_NE(nullptr, hwl);
    hwl->filters.bands[0].frequency = 1000;
    hwl->filters.bands[0].gain = -12;
    hwl->filters.bands[0].q = 2;

    // Graphic EQ: band 15 (630 Hz) at +6 dB.
    GEQGraph* geq = place(GEQGraph::create("StereoGEQ"), "GEQGraph", 2, 0);
    ASSERT_NE(nullptr, geq);
    geq->gains[15] = 6;

    // Analyser: band 10 at the top of its range.
    RTAGraph* rta = place(RTAGraph::create(), "RTAGraph", 0, 1);
    ASSERT_NE(nullptr, rta);
    rta->applyLevels("-60 -60 -60 -60 -60 -60 -60 -60 -60 -60 10");

    // Compressor and limiter: threshold -20 dB, hard knee, full level.
    CompressorGraph* compressor = place(CompressorGraph::create(), "CompressorGraph", 1, 1);
    ASSERT_NE(nullptr, compressor);
    compressor->threshold = -20;
    compressor->ratio = 4;
    compressor->maxInputLevel = 100;
    LimiterGraph* limiter = place(LimiterGraph::create("High Outputs Limiter"), "LimiterGraph", 2, 1);
    ASSERT_NE(nullptr, limiter);
    limiter->threshold = -20;
    limiter->maxInputLevel = 100;

    // Crossover: one band, a 24 dB/oct high-pass at 100 Hz, no low-pass.
    shell.output = 1;
    CrossoverGraph* crossover = place(CrossoverGraph::create(), "CrossoverGraph", 0, 2);
    ASSERT_NE(nullptr, crossover);
    crossover->bands[0] = CrossoverBand{};
    crossover->bands[0].hpFrequency = 100;
    crossover->bands[0].hpType = 9;
    crossover->bands[0].lpFrequency = CrossoverBand::kLowPassOff;
    crossover->bands[0].lpType = 12;
    crossover->bands[0].gain = 0;

    render();
    saveScreenshot("graphs-render.png");

    // The plot background and a heavy line (0 dB) of the base.
    expectAt(peq, CCPoint(60, peq->yToPixel(-15)), Rgb{51, 51, 51}, "PEQ background");
    EXPECT_GT(brightestNear(peq, CCPoint(60, peq->yToPixel(0))), 200) << "0 dB heavy line";

    // The band's fill at 800 Hz (about +11 dB there), in its colour at alpha 0.5;
    // the points are chosen off the grid lines.
    expectAt(peq, peq->valueToPoint(800, 4), over(243, 68, 68, 0.5f), "PEQ band fill");
    // The EQ sum in white on the curve at 300 Hz, nothing above it.
    const int row300 = static_cast<int>(std::round(200 * std::log10(300.f / 20) / std::log10(1100.f)));
    const CCPoint onSum(peq->rowPixel(row300), peq->yToPixel(peq->curve(row300, 8)));
    EXPECT_GT(brightestNear(peq, onSum), 200) << "PEQ sum curve";
    expectAt(peq, onSum + CCPoint(0, 12), Rgb{51, 51, 51}, "above the PEQ curve");

    // The Howl Guard cut hangs from 0 dB: at 1 kHz, -4 dB lies inside it.
    expectAt(hwl, hwl->valueToPoint(1000, -4) + CCPoint(2, 0), over(243, 68, 68, 0.5f), "Howl Guard fill");
    expectAt(hwl, hwl->valueToPoint(1000, -17) + CCPoint(2, 0), Rgb{51, 51, 51}, "below the Howl Guard cut");

    // The graphic EQ bar of band 15 at alpha 192 of (251, 133, 2).
    const float slot = (geq->xToPixel(22500) - geq->xToPixel(18)) / 31;
    const float centre15 = geq->xToPixel(18) + slot * 15.5f;
    expectAt(geq, CCPoint(centre15, geq->yToPixel(3)), over(251, 133, 2, 192.f / 255.f), "GEQ bar");
    expectAt(geq, CCPoint(centre15 + 0.5f * slot, geq->yToPixel(3)), Rgb{51, 51, 51}, "between GEQ bars");

    // The analyser bar of band 10: its colour where the first stop ends (0.37 of the height).
    const float rtaSlot = (rta->xToPixel(22000) - rta->xToPixel(18)) / 31;
    const float centre10 = rta->xToPixel(18) + rtaSlot * 10.5f;
    const float rtaBase = rta->yToPixel(-50);
    const float rtaHeight = rta->yToPixel(10) - rtaBase;
    expectAt(rta, CCPoint(centre10, std::floor(rtaBase + 0.37f * rtaHeight)), Rgb{87, 0, 168}, "RTA colour stop");
    expectAt(rta, CCPoint(centre10, rtaBase + 1), Rgb{4, 0, 251}, "RTA bar foot");

    // Compressor: under the curve below the knee (green), the reduction above it (red), the curve.
    expectAt(compressor, compressor->levelToPoint(CCPoint(-44, -54)), over(51, 153, 0, 127.f / 255.f),
             "compressor under the curve");
    expectAt(compressor, compressor->levelToPoint(CCPoint(-8, -13)), over(243, 68, 0, 127.f / 255.f),
             "compressor gain reduction");
    EXPECT_GT(brightestNear(compressor, compressor->levelToPoint(CCPoint(-45, -45))), 180) << "compressor curve";

    // Limiter: the same colours around its flat top.
    expectAt(limiter, limiter->levelToPoint(CCPoint(-44, -54)), over(51, 153, 0, 127.f / 255.f),
             "limiter under the curve");
    expectAt(limiter, limiter->levelToPoint(CCPoint(-8, -15)), over(243, 68, 0, 127.f / 255.f),
             "limiter level reduction");

    // Crossover: the band's area in green at alpha 0.6 below its flat top, nothing above.
    expectAt(crossover, crossover->valueToPoint(3000, -35), over(0, 255, 0, 0.6f), "crossover band");
    expectAt(crossover, crossover->valueToPoint(3000, 15), Rgb{51, 51, 51}, "above the crossover band");
}
