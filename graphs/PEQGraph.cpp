/*
 * Turns band parameters and measured level texts into drawn curves and turns drags into value
 * changes. Bound controls write band values straight into filters.bands, while the two text
 * callbacks parse levels and interpolate them into column 9 of their table. Each draw() first
 * calls recomputeIfNeeded(), which refreshes the row geometry, then the per-band columns and sums
 * if an input changed; the drawing methods just read those tables. Rows must be up to date before
 * anything is interpolated, and column 9 before column 10 is derived from it. Touches choose a
 * band and send values through its controls, without writing to filters.
 */
#include "graphs/PEQGraph.h"

#include "graphs/BiquadMagnitude.h"
#include "graphs/GraphGL.h"

#include "widgets/MakeControl.h"
#include "widgets/ShellContext.h"
#include "widgets/UnitValue.h"

#include "device/AC2Exception.h"
#include "device/ControllerManager.h"
#include "device/NetPath.h"

#include "framework/CCDrawingPrimitives.h"
#include "framework/CCShaderCache.h"
#include "framework/CCSprite.h"
#include "framework/CCTextureCache.h"
#include "framework/CCTouch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

USING_NS_CC;

namespace {

// Inclusive limit in ccTouchBegan: a distance of exactly 32 still grabs, which is how flat bands
// are reached.
constexpr float kGrabReach = 32.0f; // pixels
constexpr float kFillAlpha = 0.5f;
constexpr float kLowest = 20.0f;     // Hz: the measured levels are shown from here
constexpr float kHighest = 22000.0f; // to here
const CCPoint kHiddenButton(-1000.0f, 0.0f);

const ccColor3B kBandColors[PEQGraph::kBands] = {
    {243, 68, 68}, {247, 247, 146}, {131, 246, 131}, {207, 142, 234},
    {255, 134, 30}, {0, 233, 255},  {51, 153, 0},    {0, 100, 255},
};
const ccColor3B kCorrectedColor = {131, 246, 131};
const ccColor3B kTargetColor = {255, 255, 0};

// The NaN test has to come first: std::max and std::min would both hand a NaN first argument back,
// and it would reach the vertices. Infinities end at the edges, so +inf gives 20.
float clip(float value)
{
    if (std::isnan(value))
        return 0.0f;
    return std::min(std::max(value, -PEQGraph::kClip), PEQGraph::kClip);
}

ccColor4F withAlpha(const ccColor3B& c, float alpha)
{
    return ccc4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha);
}

// NaN compares unequal to itself, so with a plain == a band holding one would look changed on each
// frame and force a recomputation every time.
bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// What clip() keeps, for the whole-grid evaluation.
constexpr DbRange kDrawnRange{-PEQGraph::kClip, PEQGraph::kClip};

constexpr const char* kUnknownTypeMessage = "Unknown PEQ config type while drawing PEQ graph";

bool sameBand(const FilterBand& a, const FilterBand& b)
{
    return same(a.frequency, b.frequency) && same(a.gain, b.gain) && same(a.q, b.q) && same(a.slope, b.slope) &&
           a.type == b.type;
}

// Files are numbered from 1 and bands from 0: band 0 gives "Common/ButtonBG1On.png" when selected
// and "Common/ButtonBG1.png" otherwise.
std::string buttonImage(int band, bool selected)
{
    char name[40];
    std::snprintf(name, sizeof name, selected ? "Common/ButtonBG%dOn.png" : "Common/ButtonBG%d.png", band + 1);
    return name;
}

// Measurement frequencies from 7.9 Hz to 9.9 Hz, 10 Hz to 98.7 Hz, and
// 100 Hz to 987 Hz (the decade that repeats, times 10 and 100, above it).
const float kFrom7p9[] = {
    7.9f, 8.f, 8.1f, 8.2f, 8.4f, 8.5f, 8.6f, 8.7f, 8.9f, 9.f, 9.1f, 9.2f, 9.4f, 9.5f, 9.6f, 9.7f, 9.9f,
};
const float kFrom10[] = {
    10.f, 10.1f, 10.3f, 10.4f, 10.6f, 10.7f, 10.9f, 11.f, 11.2f, 11.3f, 11.5f, 11.6f, 11.8f, 12.f, 12.1f, 12.3f,
    12.5f, 12.7f, 12.8f, 13.f, 13.2f, 13.4f, 13.6f, 13.8f, 14.f, 14.2f, 14.5f, 14.7f, 15.f, 15.2f, 15.5f, 15.7f,
    16.f, 16.2f, 16.5f, 16.7f, 17.f, 17.2f, 17.5f, 17.7f, 18.f, 18.2f, 18.5f, 18.7f, 19.f, 19.2f, 19.5f, 19.7f,
    20.f, 20.3f, 20.6f, 20.9f, 21.2f, 21.5f, 21.8f, 22.1f, 22.4f, 22.7f, 23.f, 23.3f, 23.6f, 23.9f, 24.3f, 24.6f,
    25.f, 25.4f, 25.8f, 26.1f, 26.5f, 26.8f, 27.2f, 27.6f, 28.f, 28.5f, 29.f, 29.5f, 30.f, 30.3f, 30.7f, 31.1f,
    31.5f, 32.f, 32.5f, 33.f, 33.5f, 34.f, 34.5f, 35.f, 35.5f, 36.f, 36.5f, 37.f, 37.5f, 38.1f, 38.7f, 39.3f, 40.f,
    40.6f, 41.2f, 41.8f, 42.5f, 43.1f, 43.7f, 44.3f, 45.f, 45.6f, 46.2f, 46.8f, 47.5f, 48.1f, 48.7f, 49.3f, 50.f,
    50.7f, 51.5f, 52.2f, 53.f, 53.7f, 54.5f, 55.2f, 56.f, 57.f, 58.f, 59.f, 60.f, 60.7f, 61.5f, 62.2f, 63.f, 64.f,
    65.f, 66.f, 67.f, 68.f, 69.f, 70.f, 71.f, 72.f, 73.f, 74.f, 75.f, 76.2f, 77.5f, 78.7f, 80.f, 81.2f, 82.5f,
    83.7f, 85.f, 86.2f, 87.5f, 88.7f, 90.f, 91.2f, 92.5f, 93.7f, 95.f, 96.2f, 97.5f, 98.7f,
};
const float kFrom100[] = {
    100.f, 101.5f, 103.f, 104.5f, 106.f, 107.5f, 109.f, 110.5f, 112.f, 113.5f, 115.f, 116.5f, 118.f, 120.f, 122.f,
    123.5f, 125.f, 126.5f, 128.f, 130.f, 132.f, 134.f, 136.f, 138.f, 140.f, 142.5f, 145.f, 147.5f, 150.f, 152.5f,
    155.f, 157.5f, 160.f, 162.5f, 165.f, 167.5f, 170.f, 172.5f, 175.f, 177.5f, 180.f, 182.5f, 185.f, 187.5f, 190.f,
    192.5f, 195.f, 197.5f, 200.f, 203.f, 206.f, 209.f, 212.f, 215.f, 218.f, 221.f, 224.f, 227.f, 230.f, 233.f,
    236.f, 239.f, 243.f, 246.f, 250.f, 254.f, 258.f, 261.f, 265.f, 268.f, 272.f, 276.f, 280.f, 285.f, 290.f, 295.f,
    300.f, 303.f, 307.f, 311.f, 315.f, 320.f, 325.f, 330.f, 335.f, 340.f, 345.f, 350.f, 355.f, 360.f, 365.f, 370.f,
    375.f, 381.f, 387.f, 393.f, 400.f, 406.f, 412.f, 418.f, 425.f, 431.f, 437.f, 443.f, 450.f, 456.f, 462.f, 468.f,
    475.f, 481.f, 487.f, 493.f, 500.f, 507.f, 515.f, 522.f, 530.f, 537.f, 545.f, 552.f, 560.f, 570.f, 580.f, 590.f,
    600.f, 607.f, 615.f, 622.f, 630.f, 640.f, 650.f, 660.f, 670.f, 680.f, 690.f, 700.f, 710.f, 720.f, 730.f, 740.f,
    750.f, 762.f, 775.f, 787.f, 800.f, 812.f, 825.f, 837.f, 850.f, 862.f, 875.f, 887.f, 900.f, 912.f, 925.f, 937.f,
    950.f, 962.f, 975.f, 987.f,
};
} // namespace

// Built on the first call and kept for the life of the program, so callers may hold the reference.
// The loops must run in this order: interpolate() walks the table forwards only and relies on
// ascending values.
const std::array<float, PEQGraph::kLevels>& measurementFrequencies()
{
    static const std::array<float, PEQGraph::kLevels> table = [] {
        std::array<float, PEQGraph::kLevels> t{};
        std::size_t n = 0;
        // Steps of 0.1 Hz from 0 to 7.7; the next table goes on at 7.9.
        for (int i = 0; i <= 77; ++i)
            t[n++] = static_cast<float>(i) / 10.0f;
        for (float f : kFrom7p9)
            t[n++] = f;
        for (float f : kFrom10)
            t[n++] = f;
        for (float f : kFrom100)
            t[n++] = f;
        for (float f : kFrom100)
            t[n++] = f * 10.0f;
        // The parts so far fill 78 + 17 + 160 + 160 + 160 = 575 entries, so this loop adds the
        // remaining 97. It ends with kFrom100[96] * 100, which is 40000 Hz. Adding or removing an
        // entry in any table above moves that end and shifts which level belongs to which
        // frequency.
        for (std::size_t i = 0; n < t.size(); ++i)
            t[n++] = kFrom100[i] * 100.0f;
        return t;
    }();
    return table;
}

bool parseNextFloat(const char*& cursor, float& out)
{
    if (*cursor == '\0')
        return false;
    // The previous call left the cursor on the blank after its number. In "3 -4" the first call
    // reads 3 and stops at the blank, and the second steps over it and reads -4. A blank at the
    // very end of the text therefore yields one more value before the function returns false.
    if (*cursor == ' ')
        ++cursor;
    // A level that is no number the graph can draw counts as 0, like a missing one.
    out = UnitValue::leadingNumber(cursor).value_or(0.0f);
    const char* blank = std::strchr(cursor, ' ');
    cursor = blank != nullptr ? blank : cursor + std::strlen(cursor);
    return true;
}

PEQGraph* PEQGraph::create(const std::string& objectName)
{
    return createGraph<PEQGraph>(objectName);
}

PEQGraph::PEQGraph(const std::string& objectName) : KX9Graph(objectName) {}

PEQGraph::~PEQGraph() = default;

// Band defaults are set before bindBands(), because from then on the controls write into the same
// fields. A gain of 0 makes all bands flat, so only the selected one is drawn until values arrive.
bool PEQGraph::init()
{
    responseValid_ = false;
    targetValid_ = false;
    targetLowLimit_ = 0.0f;
    targetHighLimit_ = 0.0f;
    showResponse = showTarget = showRoomResponse = true;
    if (!KX9Graph::init())
        return false;
    filters.bandCount = kBands;
    setTouchEnabled(true);
    for (int i = 0; i < kBands; ++i) {
        FilterBand& band = filters.bands[static_cast<std::size_t>(i)];
        band.gain = 0.0;
        band.frequency = 20000.0;
        band.q = 1.0;
        band.type = 0;
    }
    // All buttons start with the first picture; drawBandFill() puts in the one for the band and
    // its selection state. A pointer left null here is tested again wherever a button is used.
    for (CCSprite*& button : bandButtons_) {
        button = CCSprite::create("Common/ButtonBG1.png");
        if (button == nullptr)
            continue; // a missing picture: a band without handle
        addChild(button);
        button->setScale(0.6f);
    }
    selectedBand = 0;
    lookUpShader(kCCShader_Position_uColor, "u_color");
    bindBands();
    for (auto& row : curves_)
        row.fill(0.0f);
    for (auto& row : targetCurves_)
        row.fill(0.0f);
    return true;
}

// Call once per graph: the vectors are appended to, and ccTouchMoved() relies on entry i belonging
// to band i.
void PEQGraph::bindBands()
{
    Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
    for (int i = 0; i < kBands; ++i) {
        FilterBand& band = filters.bands[static_cast<std::size_t>(i)];
        const std::string prefix = "Band_" + std::to_string(i + 1) + "_";
        // The control keeps writing through this pointer, so the band must stay at its address. It
        // lies inside the graph's own filters member, which is declared before the control vectors
        // and so is destroyed after them.
        auto number = [&](const char* name, double* target) {
            return makeControl<AC2GuiSVUnits<double>>(manager, presetPath(objectName(), prefix + name), target, 0);
        };
        frequencyValues_.push_back(number("Frequency", &band.frequency));
        gainValues_.push_back(number("Gain", &band.gain));
        qValues_.push_back(number("Q", &band.q));
        slopeValues_.push_back(number("Slope", &band.slope));
        typeValues_.push_back(
            makeControl<AC2GuiSVUnits<int>>(manager, presetPath(objectName(), prefix + "Type"), &band.type, 0));
    }
    // The callback captures this, which holds because the graph owns the control.
    responseControl_ = makeControl<AC2GuiSVString>(manager, presetPath(objectName(), "Response"),
                                                   [this](std::string text) { onResponseString(text); }, 3);
    responseControl_->requestValue(true);
    targetControl_ = makeControl<AC2GuiSVString>(manager, presetPath(objectName(), "Target"),
                                                 [this](std::string text) { onTargetString(text); }, 3);
    targetControl_->requestValue(true);
}

int PEQGraph::designMode() const
{
    const int mode = designModeOrNone();
    if (mode < 0)
        throw AC2::AC2Exception(kUnknownTypeMessage);
    return mode;
}

// Draw-time variant of designMode() that reports the missing mode as -1 instead of throwing.
int PEQGraph::designModeOrNone() const
{
    const std::string& name = objectName();
    if (name == "RoomEQ")
        return 1;
    // An unrecognised object name leaves the type at 0, so it ends in the same -1 as an output
    // without PEQ.
    int type = 0;
    if (name == "High Outputs PEQ")
        type = shellContext().peqTypeHigh();
    else if (name == "Mid Outputs PEQ")
        type = shellContext().peqTypeMid();
    else if (name == "Low Outputs PEQ")
        type = shellContext().peqTypeLow();
    if (type >= 1 && type <= 3)
        return type - 1;
    // recomputeIfNeeded() stores each mode it uses in filters.designMode, so this returns the mode
    // of the last computation.
    if (type > 3)
        return filters.designMode;
    return -1;
}

// Levels are cleared first, so a text with fewer than 672 numbers leaves the rest at 0 dB. Numbers
// beyond the levels are read only when both limit pointers are given: the 673rd is the low limit
// and the 674th the high one, each 0 if absent.
bool PEQGraph::parseLevels(const std::string& text, Levels& levels, float* lowLimit, float* highLimit)
{
    levels.fill(0.0f);
    if (text.empty())
        return false;
    const char* cursor = text.c_str();
    // The index test must stay in front of the parse call; the other way round, the low limit
    // would be consumed before the loop ended.
    for (std::size_t i = 0; i < levels.size() && parseNextFloat(cursor, levels[i]); ++i) {
    }
    if (lowLimit != nullptr && highLimit != nullptr) {
        *lowLimit = 0.0f;
        *highLimit = 0.0f;
        if (parseNextFloat(cursor, *lowLimit))
            parseNextFloat(cursor, *highLimit);
    }
    return true;
}

void PEQGraph::onResponseString(const std::string& text)
{
    // An empty text only drops the valid flag. The old columns 9 and 10 stay in the table, and
    // draw() passes over them while the flag is false.
    if (!parseLevels(text, responseLevels_, nullptr, nullptr)) {
        responseValid_ = false;
        return;
    }
    updateRows();
    interpolate(responseLevels_, curves_);
    responseValid_ = true;
    curvesStale_ = true;
}

void PEQGraph::onTargetString(const std::string& text)
{
    if (!parseLevels(text, targetLevels_, &targetLowLimit_, &targetHighLimit_)) {
        targetValid_ = false;
        return;
    }
    updateRows();
    interpolate(targetLevels_, targetCurves_);
    targetValid_ = true;
    curvesStale_ = true;
}

// Rows below 20 Hz get 0, and rows above 22000 Hz repeat the last value found. Both the row
// frequencies and the measurement frequencies must ascend, since p is never moved back.
void PEQGraph::interpolate(const Levels& levels, Table& table) const
{
    const auto& frequencies = measurementFrequencies();
    std::size_t p = 0;
    float value = 0.0f;
    for (std::size_t j = 0; j < kRows; ++j) {
        const float f = rowFrequency_[j];
        if (f >= kLowest && f <= kHighest) {
            // Ends with f between entries p and p + 1; the size test keeps p + 1 inside the table.
            // As f is at least 20 Hz, p always leaves entry 0, whose 0 Hz has no place on a
            // logarithmic axis.
            while (p + 2 < frequencies.size() && f > frequencies[p + 1])
                ++p;
            // Linear along the drawn (logarithmic) axis.
            const float x0 = xToPixel(frequencies[p]);
            const float x1 = xToPixel(frequencies[p + 1]);
            // With 2 dB at 1000 Hz and 4 dB at 1015 Hz, a row whose pixel lies midway between the
            // two gets 3 dB.
            value = levels[p] + (levels[p + 1] - levels[p]) * (xToPixel(f) - x0) / (x1 - x0);
        }
        table[j][9] = value;
    }
}

// Spaces the 201 rows evenly in pixels, not in hertz, and derives each frequency back from its
// pixel. On a logarithmic axis from 20 to 20000 Hz, row 100 falls at about 632 Hz, the geometric
// middle.
bool PEQGraph::updateRows()
{
    // Everything the rows are derived from, all horizontal. The vertical axis is left out because
    // levels are turned into pixels only while drawing. A new input to the row positions has to be
    // added here, or the rows would stay where they were.
    const std::array<float, 6> key = {getGraphSize().width, marginLeft, marginRight, xAxis.min, xAxis.max,
                                      static_cast<float>(xAxis.isLog)};
    if (rowsReady_ && key == rowsKey_)
        return false;
    rowsKey_ = key;
    rowsReady_ = true;
    const float first = xToPixel(xAxis.min);
    const float last = xToPixel(xAxis.max);
    for (std::size_t j = 0; j < kRows; ++j) {
        const float x = first + static_cast<float>(j) * (last - first) / static_cast<float>(kRows - 1);
        rowPixel_[j] = x;
        rowFrequency_[j] = pixelToX(x);
        rowPhase_[j] = biquadPhaseTerm(rowFrequency_[j], FilterSet::kSamplePeriod);
    }
    return true;
}

bool PEQGraph::recomputeIfNeeded()
{
    // Moved rows invalidate the interpolated columns, so these are redone from the stored levels
    // before the corrected curve below uses them.
    if (updateRows()) {
        if (responseValid_)
            interpolate(responseLevels_, curves_);
        if (targetValid_)
            interpolate(targetLevels_, targetCurves_);
        curvesStale_ = true;
    }
    const int mode = designModeOrNone();
    // Leaves curvesStale_ as it is, so pending changes are still picked up once the object has a
    // mode.
    if (mode < 0)
        return false;
    bool unchanged = !curvesStale_ && mode == computedMode_;
    for (int i = 0; unchanged && i < kBands; ++i)
        unchanged = sameBand(filters.bands[static_cast<std::size_t>(i)], computedBands_[static_cast<std::size_t>(i)]);
    if (unchanged)
        return true;

    filters.designMode = mode;
    // Zeroed once, outside the band loop, because each band's call adds its share to the same sum.
    std::array<float, kRows> sum{};
    std::array<float, kRows> magnitude{};
    for (int i = 0; i < kBands; ++i) {
        // A band beyond the axis is drawn where its handle is, at the plot's edge.
        filters.computeCoefficients(i, {xAxis.min, xAxis.max});
        biquadMagnitudeDbOnGrid(filters.coefficients, rowPhase_.data(), kRows, magnitude.data(), sum.data(),
                                &kDrawnRange);
        for (std::size_t j = 0; j < kRows; ++j)
            curves_[j][static_cast<std::size_t>(i)] = magnitude[j];
    }
    for (std::size_t j = 0; j < kRows; ++j) {
        // Both terms go in unclipped and only the result is held to the range. A sum of 25 dB with
        // a measured -10 dB gives 15 here, although column 8 shows that sum as 20; using column 8
        // instead would give 10.
        if (responseValid_)
            curves_[j][10] = clip(sum[j] + curves_[j][9]);
        curves_[j][8] = clip(sum[j]);
        if (targetValid_)
            targetCurves_[j][10] = clip(targetCurves_[j][9]);
        targetCurves_[j][8] = 0.0f;
    }
    // The snapshot that the next frame's comparison uses; taken together with the mode and the
    // cleared stale flag, so that all three describe the same computation.
    std::copy_n(filters.bands.begin(), kBands, computedBands_.begin());
    computedMode_ = mode;
    curvesStale_ = false;
    return true;
}

// Unlike handlePoint(), not held to the axes, so the result can lie outside the plot.
CCPoint PEQGraph::bandPoint(int band) const
{
    const FilterBand& b = filters.bands[static_cast<std::size_t>(band)];
    return valueToPoint(static_cast<float>(b.frequency), static_cast<float>(b.gain));
}

bool PEQGraph::handlePoint(int band, CCPoint& out) const
{
    const FilterBand& b = filters.bands[static_cast<std::size_t>(band)];
    const auto frequency = static_cast<float>(b.frequency);
    const auto gain = static_cast<float>(b.gain);
    // Tested before clamping, since a NaN has no nearest edge.
    if (std::isnan(frequency) || std::isnan(gain))
        return false;
    // Reports beyond the axes (none that the unit sends), infinities too, are
    // held to the plot's edge, where the band's curve is drawn.
    out = valueToPoint(clampX(frequency), clampY(gain));
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// Later layers cover earlier ones: measured response, other bands, selected band, corrected curve,
// EQ sum, target, and the limit shading on top.
void PEQGraph::draw()
{
    GraphGL::enable(GL_LINE_SMOOTH);
    GraphGL::hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // An output without PEQ in the unit's configuration: the screens do not
    // show such a graph; should one be drawn, it shows only its grid. Told
    // once, and found without an exception: the check runs every frame.
    const bool curvesReady = recomputeIfNeeded();
    if (!curvesReady && !reportedDesignError_) {
        std::printf("%s\n", kUnknownTypeMessage);
        reportedDesignError_ = true;
    }
    KX9Graph::draw();
    if (curvesReady) {
        const ShellContext& shell = shellContext();
        // Band -1 asks for a fill without a handle.
        if (showRoomResponse && responseValid_ && (shell.menuSubState() == 4 || shell.menuState() == 20))
            drawBandFill(9, ccWHITE, -1);
        for (int band = 0; band < kBands; ++band) {
            if (band != selectedBand)
                drawBandFill(band, kBandColors[band], band);
        }
        // The screens write selectedBand, so it is checked before it is used as an index.
        if (selectedBand >= 0 && selectedBand < kBands)
            drawBandFill(selectedBand, kBandColors[selectedBand], selectedBand);
        if (responseValid_ && showResponse)
            drawCurve(curves_, 10, kCorrectedColor, 2.0f);
        drawCurve(curves_, 8, ccWHITE, 2.0f);
        if (targetValid_ && showTarget)
            drawCurve(targetCurves_, 10, kTargetColor, 2.0f);
        if (responseValid_)
            drawTargetLimits();
    } else {
        // The buttons are child sprites that the framework draws by itself; without this they
        // would stay visible at their last positions.
        for (int band = 0; band < kBands; ++band)
            hideButton(band);
    }
    GraphGL::disable(GL_LINE_SMOOTH);
    enableBlend();
}

void PEQGraph::hideButton(int band)
{
    if (CCSprite* button = bandButtons_[static_cast<std::size_t>(band)]) {
        button->setVisible(false);
        button->setPosition(kHiddenButton);
    }
}

void PEQGraph::drawBandFill(int column, const ccColor3B& color, int band)
{
    // A flat band that is not selected gets no fill, outline or handle. The selected one is still
    // drawn, so that its handle can be seen and dragged.
    if (band >= 0 && filters.bands[static_cast<std::size_t>(band)].gain == 0.0 && band != selectedBand) {
        hideButton(band);
        return;
    }
    std::array<ccVertex2F, 2 * kRows> strip;
    const float zero = yToPixel(0.0f);
    // Each row gives a vertex on the 0 dB line and one on the curve; as a strip, the 402 vertices
    // cover the area between them, whether the curve runs above or below zero.
    for (std::size_t j = 0; j < kRows; ++j) {
        strip[2 * j] = ccVertex2F{rowPixel_[j], zero};
        strip[2 * j + 1] = ccVertex2F{rowPixel_[j], yToPixel(clip(curves_[j][static_cast<std::size_t>(column)]))};
    }
    GraphGL::enable(GL_BLEND);
    GraphGL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GraphGL::drawStrip(shader(), colorLocation(), strip.data(), static_cast<unsigned>(strip.size()),
                       withAlpha(color, kFillAlpha));

    if (band >= 0) {
        CCSprite* button = bandButtons_[static_cast<std::size_t>(band)];
        CCPoint at;
        if (button != nullptr && handlePoint(band, at)) {
            const bool selected = band == selectedBand;
            button->setVisible(true);
            button->setPosition(at);
            CachedTexture& picture = buttonTextures_[static_cast<std::size_t>(band)][selected ? 1 : 0];
            // The file name is built only while the picture is unresolved, not on each frame.
            if (!picture.resolved())
                picture.resolve(buttonImage(band, selected));
            if (picture.texture() != nullptr)
                button->setTexture(picture.texture());
            // The selected button lies above its neighbours. The order is compared first, so
            // children are re-sorted only when the selection changes.
            const int z = selected ? 2 : 1;
            if (button->getZOrder() != z) {
                reorderChild(button, z);
                // The buttons are drawn after this draw() in this same visit:
                // in their new order now, not one frame late.
                sortAllChildren();
            }
            button->setScale(selected ? 0.8f : 0.6f);
        } else {
            hideButton(band);
        }
    }
    drawCurve(curves_, column, color, 1.0f);
}

// Builds separate point pairs instead of one connected line, so that parts can be left out. At
// most 200 segments, or 400 points, are needed for the 201 rows.
void PEQGraph::drawCurve(const Table& table, int column, const ccColor3B& color, float width) const
{
    const ccColor4F lineColor = withAlpha(color, 1.0f);
    ccDrawColor4F(lineColor.r, lineColor.g, lineColor.b, lineColor.a);
    std::array<CCPoint, 2 * (kRows - 1)> segments;
    unsigned count = 0;
    for (std::size_t j = 0; j + 1 < kRows; ++j) {
        // clip() returns exactly kClip at the edge, which makes the equality tests below reliable.
        // A step from 18 to 20 dB is still drawn; one from 20 to 20 is not.
        const float a = clip(table[j][static_cast<std::size_t>(column)]);
        const float b = clip(table[j + 1][static_cast<std::size_t>(column)]);
        // A run along the clipped edge is not drawn.
        if ((a == kClip && b == kClip) || (a == -kClip && b == -kClip))
            continue;
        segments[count++] = CCPoint(rowPixel_[j], yToPixel(a));
        segments[count++] = CCPoint(rowPixel_[j + 1], yToPixel(b));
    }
    GraphGL::lineWidth(width);
    GraphGL::drawLines(segments.data(), count, lineColor, false);
}

void PEQGraph::drawTargetLimits() const
{
    const ccColor4F shade = ccc4f(0.0f, 0.0f, 0.0f, 0.5f);
    // A limit of 0 means none. A low limit of 45 shades the plot from 20 to 45 Hz over the full
    // clip range, and a high limit shades from its frequency up to 22000 Hz.
    if (targetLowLimit_ != 0.0f)
        ccDrawSolidRect(valueToPoint(kLowest, -kClip), valueToPoint(clampX(targetLowLimit_), kClip), shade);
    if (targetHighLimit_ != 0.0f)
        ccDrawSolidRect(valueToPoint(kHighest, kClip), valueToPoint(clampX(targetHighLimit_), -kClip), shade);
}

// Accepts a touch on the graph even when no band is near; grabbedBand is then -1 and the moves
// that follow do nothing.
bool PEQGraph::ccTouchBegan(CCTouch* touch, CCEvent*)
{
    if (!acceptsTouch(touch))
        return false;
    const CCPoint p = touchLocation(touch);
    const CCPoint value = clampPoint(pointToValue(p));
    int nearest = -1;
    float nearestDistance = 0.0f;
    for (int i = 0; i < kBands; ++i) {
        CCPoint at;
        float d = handlePoint(i, at) ? p.getDistance(at) : std::numeric_limits<float>::infinity();
        // A shown handle 10 pixels away beats all flat bands, which count as 31.99 or 32. If
        // nothing else is in reach, the selected flat band wins when the touch is within 32 pixels
        // of its handle.
        const bool flat = filters.bands[static_cast<std::size_t>(i)].gain == 0.0;
        // A flat band shows no handle: it is reached from anywhere, after any
        // handle within reach; the selected one keeps the edge within reach.
        if (i == selectedBand && flat && d < kGrabReach)
            d = 31.99f;
        else if (flat && std::fabs(value.y) < 32.0f)
            d = kGrabReach;
        // The strict comparison gives ties to the lowest index: with flat bands 3 and 5 both at
        // 32, band 3 is taken. The first band is taken even at infinite distance, and the reach
        // test below then rejects it.
        if (nearest < 0 || d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    if (nearest >= 0 && nearestDistance <= kGrabReach) {
        grabbedBand = nearest;
        selectedBand = nearest;
    } else {
        grabbedBand = -1;
    }
    return true;
}

void PEQGraph::ccTouchMoved(CCTouch* touch, CCEvent*)
{
    if (grabbedBand < 0 || grabbedBand >= kBands)
        return;
    const CCPoint value = pointToValue(touchLocation(touch));
    // Sends the position under the finger, not an offset from where the drag began, so a flat band
    // grabbed from afar jumps to the finger on the first move.
    sendFinite(frequencyValues_[static_cast<std::size_t>(grabbedBand)].get(), value.x);
    sendFinite(gainValues_[static_cast<std::size_t>(grabbedBand)].get(), value.y);
}

void PEQGraph::ccTouchEnded(CCTouch*, CCEvent*)
{
    // Only the grab ends; selectedBand stays, so the band keeps its highlighted handle.
    grabbedBand = -1;
}
