/*
 * Each draw call runs one fixed sequence: take the current text of levels, store its numbers in
 * the bands, move the peaks, then paint the bars and the peak lines. The steps meet in the bands
 * array: the peaks follow the levels just stored, and the painting reads both. No clock is read,
 * so hold and fall depend on the number of frames drawn.
 */
#include "graphs/RTAGraph.h"

#include "graphs/BandSlots.h"
#include "graphs/GraphGL.h"

#include "widgets/UnitValue.h"

#include "device/AC2Exception.h"

#include "framework/CCShaderCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

USING_NS_CC;

namespace {

constexpr float kFrame = 1.0f / 30.0f;    // seconds per drawn frame
constexpr float kHold = 0.5f;             // seconds a peak stays
constexpr float kFall = 10.0f / 30.0f;    // dB per frame once it falls
constexpr float kBottom = -50.0f;         // dB at the foot of the bars
constexpr float kRange = 60.0f;           // dB from foot to top
// Levels beyond these are no measurement; held here, a wild report cannot
// pin a peak at the top for minutes.
constexpr float kLowestLevel = -100.0f;
constexpr float kHighestLevel = 100.0f;

// Colours at the fractions 0, 0.37, 0.69 and 1 of the range, that is at -50, -27.8, -8.6 and +10
// dB.
const ccColor3B kStops[4] = {{4, 0, 251}, {87, 0, 168}, {123, 0, 123}, {251, 0, 4}};
const ccColor4B kPeak = {255, 255, 255, 128};

// The fraction 0..1 of the bar's range; 0 for no number.
float fraction(float level)
{
    const float p = (level - kBottom) / kRange;
    // Negated so that NaN, which fails the comparison, ends here too; -20 dB gives 30 / 60 = 0.5.
    if (!(p > 0.0f))
        return 0.0f;
    return std::min(p, 1.0f);
}

} // namespace

RTAGraph* RTAGraph::create()
{
    return createGraph<RTAGraph>();
}

RTAGraph::RTAGraph() : KX9Graph("") {}

RTAGraph::~RTAGraph() = default;

bool RTAGraph::init()
{
    if (!KX9Graph::init())
        return false;
    setTouchEnabled(false);
    // The default of -60 dB lies below the foot, so a band without a level shows neither bar nor
    // line.
    bands.fill(RTABand{});
    lookUpShader(kCCShader_PositionColor);
    return true;
}

void RTAGraph::applyLevels(const std::string& text)
{
    const char* cursor = text.c_str();
    for (RTABand& band : bands) {
        if (*cursor == '\0')
            break;
        if (const std::optional<float> level = UnitValue::leadingNumber(cursor))
            band.level = std::min(std::max(*level, kLowestLevel), kHighestLevel);
        // The step goes from blank to blank, whatever was parsed, so an unreadable entry uses up
        // its band and later numbers keep theirs.
        const char* blank = std::strchr(cursor, ' ');
        if (blank == nullptr)
            break;
        cursor = blank + 1;
    }
}

void RTAGraph::advancePeaks()
{
    for (RTABand& band : bands) {
        band.holdTime += kFrame;
        if (band.level >= band.peak) {
            band.peak = band.level;
            band.holdTime = 0.0f;
        }
        // A fall may pass the level: from -19.9 over a level of -20 the peak drops to about
        // -20.23, and the next frame lifts it back to -20 and restarts the hold.
        if (band.holdTime > kHold)
            band.peak -= kFall;
    }
}

void RTAGraph::draw()
{
    if (levelText) {
        try {
            lastText_ = levelText->value();
        } catch (const AC2::AC2Exception&) {
            // Leaving here also skips advancePeaks, so held peaks do not age meanwhile.
            return; // no levels from the unit yet: nothing this frame, not even the grid
        }
        if (!lastText_.empty())
            applyLevels(lastText_);
    }
    advancePeaks();
    KX9Graph::draw();
    GraphGL::enable(GL_BLEND);
    GraphGL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const BandSlots slots(*this);
    const float half = slots.halfBar();
    const float base = yToPixel(yAxis.min);
    // Fractions scale to the axis's span, so bars match it only while yAxis runs from -50 to +10.
    const float height = yToPixel(yAxis.max) - base;
    for (int i = 0; i < kBands; ++i) {
        const float p = fraction(bands[static_cast<std::size_t>(i)].level);
        if (p <= 0.0f)
            continue;
        const float c = slots.centre(i);
        // Room for four pairs; p = 0.5 fills three, at 0, 0.37 and 0.5, the last about 0.41 of the
        // way to the third colour.
        GraphGL::ColoredVertex bar[8];
        unsigned count = 0;
        auto pair = [&](float y, const ccColor4B& color) {
            bar[count++] = {{c - half, y}, color};
            bar[count++] = {{c + half, y}, color};
        };
        pair(base, ccc4(kStops[0].r, kStops[0].g, kStops[0].b, 255));
        pair(base + std::min(p, 0.37f) * height, mixColor(kStops[0], kStops[1], std::min(p / 0.37f, 1.0f), 255));
        if (p > 0.37f)
            pair(base + std::min(p, 0.69f) * height,
                 mixColor(kStops[1], kStops[2], std::min(std::max((p - 0.37f) / 0.32f, 0.0f), 1.0f), 255));
        if (p > 0.69f)
            pair(base + p * height, mixColor(kStops[2], kStops[3], (p - 0.69f) / 0.31f, 255));
        GraphGL::drawColoredStrip(shader(), bar, count);
    }
    // A second pass, so that every line lies over the finished bars.
    for (int i = 0; i < kBands; ++i) {
        const float p = fraction(bands[static_cast<std::size_t>(i)].peak);
        if (p <= 0.0f)
            continue;
        const float c = slots.centre(i);
        const float y = base + p * height;
        const GraphGL::ColoredVertex peak[4] = {{{c - half, y - 2.0f}, kPeak},
                                                {{c + half, y - 2.0f}, kPeak},
                                                {{c - half, y + 2.0f}, kPeak},
                                                {{c + half, y + 2.0f}, kPeak}};
        GraphGL::drawColoredStrip(shader(), peak, 4);
    }
    enableBlend();
}
