/*
 * Draws up to twelve filter responses and their sum over a plot background. init binds the fields
 * of the filter bands to unit values, which write into them between frames. draw() compares those
 * fields with the last computed set, refills the dB table when one differs, spreads the rows over
 * the plot's width and then paints from the table. The drawing methods only read the table and the
 * row pixels, so both must be brought up to date before the first fill.
 */
#include "graphs/HWLGraph.h"

#include "graphs/BiquadMagnitude.h"
#include "graphs/GraphGL.h"

#include "widgets/MakeControl.h"

#include "device/ControllerManager.h"
#include "device/NetPath.h"

#include "framework/CCDrawingPrimitives.h"
#include "framework/CCShaderCache.h"

#include <algorithm>
#include <cmath>
#include <string>

USING_NS_CC;

namespace {

constexpr float kFillAlpha = 0.5f;

// Indexed by filter number, so the order here decides which band gets which colour.
const ccColor3B kFilterColors[HWLGraph::kFilters] = {
    {243, 68, 68},   {247, 247, 146}, {131, 246, 131}, {207, 142, 234}, {255, 134, 30}, {0, 233, 255},
    {51, 153, 0},    {0, 100, 255},   {183, 36, 103},  {127, 0, 255},   {255, 232, 0},  {255, 128, 128},
};
const ccColor3B kSumColor = {153, 153, 153};

// What clip() keeps, for the whole-grid evaluation.
constexpr DbRange kDrawnRange{HWLGraph::kFloor, 0.0f};

float clip(float value)
{
    // NaN must be caught first: it fails every comparison, so min and max would hand it on to the
    // vertices. Otherwise -35 becomes -20 and +3 becomes 0.
    if (std::isnan(value))
        return 0.0f;
    return std::min(std::max(value, HWLGraph::kFloor), 0.0f);
}

ccColor4F withAlpha(const ccColor3B& c, float alpha)
{
    return ccc4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha);
}

// NaN counts as equal to NaN. With a plain == a band holding NaN would look changed in every frame
// and force a recomputation each time.
bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// sin^2 terms of the rows' frequencies, the same for every graph.
const std::array<double, HWLGraph::kRows>& rowPhases()
{
    // Built once, on the first call, because the row frequencies and the sample period are
    // constants.
    static const std::array<double, HWLGraph::kRows> phases = [] {
        std::array<double, HWLGraph::kRows> p{};
        for (int j = 0; j < HWLGraph::kRows; ++j)
            p[static_cast<std::size_t>(j)] = biquadPhaseTerm(HWLGraph::rowFrequency(j), FilterSet::kSamplePeriod);
        return p;
    }();
    return phases;
}

} // namespace

HWLGraph* HWLGraph::create()
{
    return createGraph<HWLGraph>();
}

HWLGraph::HWLGraph() : KX9Graph("") {}

HWLGraph::~HWLGraph() = default;

float HWLGraph::rowFrequency(int row)
{
    // Equal steps of the row are equal ratios of frequency: row 0 gives 20 Hz, row 200 gives 20 *
    // 10^1 = 200 Hz and row 600 gives 20 kHz.
    return 20.0f * std::pow(10.0f, 3.0f * static_cast<float>(row) / static_cast<float>(kRows - 1));
}

bool HWLGraph::init()
{
    if (!KX9Graph::init())
        return false;
    filters.bandCount = kFilters;
    setTouchEnabled(true);
    for (FilterBand& filter : filters.bands) {
        filter.gain = 0.0;
        filter.frequency = 20000.0;
        filter.q = 1.0;
        filter.type = 0;
    }
    selectedFilter = 0;
    lookUpShader(kCCShader_Position_uColor, "u_color");
    Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
    for (int i = 0; i < kFilters; ++i) {
        // The bound values keep a pointer into this band, so the bands must stay at their
        // addresses while the values live. filters is declared before the value vectors and is
        // therefore destroyed after them.
        FilterBand& filter = filters.bands[static_cast<std::size_t>(i)];
        // Bands are numbered from 1 in the unit's names: index 0 binds "Band_1_Frequency",
        // "Band_1_Gain" and so on.
        const std::string prefix = "Band_" + std::to_string(i + 1) + "_";
        auto number = [&](const char* name, double* target) {
            return makeControl<AC2GuiSVUnits<double>>(manager, presetPath("Hwl", prefix + name), target, 0);
        };
        frequencyValues_.push_back(number("Frequency", &filter.frequency));
        gainValues_.push_back(number("Gain", &filter.gain));
        qValues_.push_back(number("Q", &filter.q));
        statusValues_.push_back(
            makeControl<AC2GuiSVUnits<int>>(manager, presetPath("Hwl", prefix + "FilterStatus"), &filter.status, 0));
    }
    return true;
}

void HWLGraph::recomputeIfNeeded()
{
    // The loop ends at the first difference. The stale flag forces the first computation, when
    // there is no earlier set to compare with.
    bool unchanged = !curvesStale_;
    for (int i = 0; unchanged && i < kFilters; ++i) {
        const FilterBand& a = filters.bands[static_cast<std::size_t>(i)];
        const FilterBand& b = computedFilters_[static_cast<std::size_t>(i)];
        unchanged = same(a.frequency, b.frequency) && same(a.gain, b.gain) && same(a.q, b.q);
    }
    if (unchanged)
        return;
    filters.designMode = 3;
    // Starts at zero and is handed to the grid evaluation of all the filters without a reset in
    // between. It is clipped only after the last one, so a total of -30 dB is stored as -20.
    std::array<float, kRows> sum{};
    std::array<float, kRows> magnitude{};
    for (int i = 0; i < kFilters; ++i) {
        // A filter beyond the axis is drawn at the plot's edge.
        filters.computeCoefficients(i, {xAxis.min, xAxis.max});
        biquadMagnitudeDbOnGrid(filters.coefficients, rowPhases().data(), kRows, magnitude.data(), sum.data(),
                                &kDrawnRange);
        for (std::size_t j = 0; j < kRows; ++j)
            curves_[j][static_cast<std::size_t>(i)] = magnitude[j];
    }
    for (std::size_t j = 0; j < kRows; ++j)
        curves_[j][kFilters] = clip(sum[j]);
    // Taken together with clearing the flag, so that the next frame compares against the values
    // this table was made from.
    computedFilters_ = filters.bands;
    curvesStale_ = false;
}

void HWLGraph::updateRowPixels()
{
    // The rows are evenly spaced in log frequency, so on a logarithmic axis they are evenly spaced
    // in pixels and two conversions serve for 601 rows. This relies on the x axis running from 20
    // Hz to 20 kHz; with other limits the curves would be shifted against the grid.
    const float first = xToPixel(xAxis.min);
    const float last = xToPixel(xAxis.max);
    for (int j = 0; j < kRows; ++j)
        rowPixels_[static_cast<std::size_t>(j)] = first + static_cast<float>(j) * (last - first) / static_cast<float>(kRows - 1);
}

void HWLGraph::draw()
{
    GraphGL::enable(GL_LINE_SMOOTH);
    GraphGL::hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    recomputeIfNeeded();
    updateRowPixels();
    // The background is opaque and has to come before the fills.
    KX9Graph::draw();
    for (int i = 0; i < kFilters; ++i) {
        if (i != selectedFilter)
            drawFilterFill(i, kFilterColors[i]);
    }
    // The selected filter is painted after the others so that its fill lies on top of theirs; an
    // index outside 0..11 selects none.
    if (selectedFilter >= 0 && selectedFilter < kFilters)
        drawFilterFill(selectedFilter, kFilterColors[selectedFilter]);
    GraphGL::lineWidth(1.0f);
    drawCurve(kFilters, kSumColor, 1.0f);
    GraphGL::disable(GL_LINE_SMOOTH);
    enableBlend();
}

void HWLGraph::drawFilterFill(int filter, const ccColor3B& color) const
{
    // A gain of exactly 0 gives no cut to show. The selected filter is still drawn.
    if (filters.bands[static_cast<std::size_t>(filter)].gain == 0.0 && filter != selectedFilter)
        return;
    // Two vertices a row, one on the 0 dB line and one on the curve, so consecutive rows form the
    // quads of the strip.
    std::array<ccVertex2F, 2 * kRows> strip;
    const float zero = yToPixel(0.0f);
    for (int j = 0; j < kRows; ++j) {
        const float x = rowPixels_[static_cast<std::size_t>(j)];
        strip[static_cast<std::size_t>(2 * j)] = ccVertex2F{x, zero};
        strip[static_cast<std::size_t>(2 * j + 1)] = ccVertex2F{x, yToPixel(curve(j, filter))};
    }
    // The fill colour is not multiplied by its alpha, so it needs this blending and not the one
    // enableBlend sets.
    GraphGL::enable(GL_BLEND);
    GraphGL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GraphGL::drawStrip(shader(), colorLocation(), strip.data(), static_cast<unsigned>(strip.size()),
                       withAlpha(color, kFillAlpha));
    drawCurve(filter, color, 1.0f);
}

void HWLGraph::drawCurve(int column, const ccColor3B& color, float width) const
{
    const ccColor4F lineColor = withAlpha(color, 1.0f);
    ccDrawColor4F(lineColor.r, lineColor.g, lineColor.b, lineColor.a);
    // Room for 600 separate segments of two points. Separate segments, not one connected line, let
    // a run be left out without joining its two ends.
    std::array<CCPoint, 2 * (kRows - 1)> segments;
    unsigned count = 0;
    for (std::size_t j = 0; j + 1 < kRows; ++j) {
        const float a = curves_[j][static_cast<std::size_t>(column)];
        const float b = curves_[j + 1][static_cast<std::size_t>(column)];
        // A run along the floor is not drawn: a deep cut shows as a gap.
        if ((a == kFloor && b == kFloor) || (a == -kFloor && b == -kFloor))
            continue;
        // A segment with only one end on the floor is kept, so the curve reaches the plot's edge
        // before the gap begins.
        segments[count++] = CCPoint(rowPixels_[j], yToPixel(a));
        segments[count++] = CCPoint(rowPixels_[j + 1], yToPixel(b));
    }
    GraphGL::lineWidth(width);
    GraphGL::drawLines(segments.data(), count, lineColor, false);
}

bool HWLGraph::ccTouchBegan(cocos2d::CCTouch*, cocos2d::CCEvent*)
{
    return false;
}
