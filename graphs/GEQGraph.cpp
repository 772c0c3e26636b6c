/*
 * Shows the 31 gains as bars and turns touches into new gains for the unit. init ties each slot of
 * gains to a bound value whose path is built from the graph's object name and the band's label.
 * After that the traffic runs one way on each side: draw only reads gains, while a move only sends
 * through gainValues_ and leaves gains as it was. ccTouchBegan stores the start position and,
 * outside draw mode, picks the band; ccTouchMoved depends on both and replaces the position at its
 * end.
 */
#include "graphs/GEQGraph.h"

#include "graphs/BandSlots.h"
#include "graphs/GraphGL.h"

#include "widgets/MakeControl.h"
#include "widgets/UnitValue.h"

#include "device/ControllerManager.h"
#include "device/NetPath.h"

#include "framework/CCShaderCache.h"
#include "framework/CCTouch.h"

#include <algorithm>
#include <cmath>
#include <limits>

USING_NS_CC;

namespace {

constexpr float kReach = 32.0f;      // pixels
// Neighbouring centres lie about 0.1 decade apart (log10(25 / 20) is 0.097), so this step puts
// about two points on each band and a fast sweep skips none.
constexpr float kSweepStep = 0.05f;  // decades of finger movement per band set in draw mode
constexpr float kNoBarBelow = -30.0f; // dB
// Far more than a sweep across the whole axis needs (about 60 steps).
constexpr int kMaxSweepSteps = 1000;

// These strings are part of the state-variable paths that init builds, so a change of spelling
// here binds a different name. Entry i must stay in step with entry i of kCentres and of gains.
const char* const kLabels[GEQGraph::kBands] = {
    "20 Hz",   "25 Hz",   "31.5 Hz",  "40 Hz",    "50 Hz",    "63 Hz",    "80 Hz",    "100 Hz",
    "125 Hz",  "160 Hz",  "200 Hz",   "250 Hz",   "315 Hz",   "400 Hz",   "500 Hz",   "630 Hz",
    "800 Hz",  "1.0 kHz", "1.25 kHz", "1.6 kHz",  "2.0 kHz",  "2.5 kHz",  "3.15 kHz", "4.0 kHz",
    "5.0 kHz", "6.3 kHz", "8.0 kHz",  "10.0 kHz", "12.5 kHz", "16.0 kHz", "20.0 kHz",
};
const float kCentres[GEQGraph::kBands] = {
    20,   25,   31.5f, 40,   50,   63,   80,    100,   125,   160,   200,   250,   315,   400,   500,  630,
    800,  1000, 1250,  1600, 2000, 2500, 3150,  4000,  5000,  6300,  8000,  10000, 12500, 16000, 20000,
};
const ccColor3B kLowBar = {252, 40, 3};
const ccColor3B kHighBar = {251, 226, 2};
constexpr GLubyte kBarAlpha = 192;
const ccColor4B kMarker = {255, 255, 255, 128};

} // namespace

GEQGraph* GEQGraph::create(const std::string& objectName)
{
    return createGraph<GEQGraph>(objectName);
}

GEQGraph::GEQGraph(const std::string& objectName) : KX9Graph(objectName) {}

GEQGraph::~GEQGraph() = default;

const char* GEQGraph::bandLabel(int band)
{
    return kLabels[band];
}

float GEQGraph::bandCentre(int band)
{
    return kCentres[band];
}

bool GEQGraph::init()
{
    if (!KX9Graph::init())
        return false;
    setTouchEnabled(true);
    gains.fill(0.0f);
    lookUpShader(kCCShader_PositionColor);
    Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
    for (int i = 0; i < kBands; ++i) {
        // The bound value keeps a pointer into gains, which works because gains is a fixed array
        // inside the graph and its elements do not move. The push order makes the index in
        // gainValues_ the band number, as the touch code relies on.
        gainValues_.push_back(makeControl<AC2GuiSVUnits<float>>(manager, presetPath(objectName(), kLabels[i]),
                                                                &gains[static_cast<std::size_t>(i)], 0));
    }
    selectedBand = -1;
    return true;
}

CCPoint GEQGraph::bandPoint(int band) const
{
    // Where the band is drawn: a gain beyond the axis at the plot's edge.
    return valueToPoint(kCentres[band], clampY(gains[static_cast<std::size_t>(band)]));
}

void GEQGraph::draw()
{
    KX9Graph::draw();
    GraphGL::enable(GL_BLEND);
    GraphGL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const BandSlots slots(*this);
    const float half = slots.halfBar();
    const float zero = yToPixel(0.0f);
    for (int i = 0; i < kBands; ++i) {
        const float gain = gains[static_cast<std::size_t>(i)];
        // The negated test catches NaN too, since a comparison with NaN is false. At -12 dB the
        // quotient is 18 / 30 = 0.6 and the bar is drawn; at -30 dB it is 0 and the band is
        // skipped.
        if (!((gain - kNoBarBelow) / -kNoBarBelow > 0.0f))
            continue; // at or below -30 dB, or no number
        const float c = slots.centre(i);
        // A report beyond the axis (none the unit sends) ends at the plot's edge.
        const float top = yToPixel(clampY(gain));
        // The divisor is kBands - 1, so the blend runs from 0 at the first band to exactly 1 at
        // the last.
        const ccColor4B color = mixColor(kLowBar, kHighBar, static_cast<float>(i) / 30.0f, kBarAlpha);
        const GraphGL::ColoredVertex bar[4] = {{{c - half, zero}, color},
                                               {{c + half, zero}, color},
                                               {{c - half, top}, color},
                                               {{c + half, top}, color}};
        GraphGL::drawColoredStrip(shader(), bar, 4);
    }
    if (!drawMode) {
        for (int i = 0; i < kBands; ++i) {
            const float gain = gains[static_cast<std::size_t>(i)];
            // Only NaN loses its marker: a band at or below -30 dB has no bar but still shows a
            // marker to take hold of.
            if (std::isnan(gain))
                continue;
            const float c = slots.centre(i);
            const float y = yToPixel(clampY(gain));
            const GraphGL::ColoredVertex marker[4] = {{{c - half - 1.0f, y - 4.0f}, kMarker},
                                                      {{c + half + 1.0f, y - 4.0f}, kMarker},
                                                      {{c - half - 1.0f, y + 4.0f}, kMarker},
                                                      {{c + half + 1.0f, y + 4.0f}, kMarker}};
            GraphGL::drawColoredStrip(shader(), marker, 4);
        }
    }
    enableBlend();
}

bool GEQGraph::ccTouchBegan(CCTouch* touch, CCEvent*)
{
    if (!acceptsTouch(touch))
        return false;
    const CCPoint p = touchLocation(touch);
    // Stored ahead of the draw mode return, because the first move measures its sweep from here.
    lastValue_ = clampPoint(pointToValue(p));
    lastPoint_ = p;
    if (drawMode)
        return true;
    int nearest = -1;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (int i = 0; i < kBands; ++i) {
        const float d = p.getDistance(bandPoint(i));
        if (d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    // A touch out of reach clears the selection but is still claimed, so its moves arrive and send
    // nothing. If no distance compares as smaller, nearestDistance stays infinite and the result
    // is -1 as well.
    selectedBand = nearestDistance < kReach ? nearest : -1;
    return true;
}

void GEQGraph::ccTouchMoved(CCTouch* touch, CCEvent*)
{
    const CCPoint p = touchLocation(touch);
    const CCPoint value = clampPoint(pointToValue(p));
    if (!drawMode) {
        if (selectedBand >= 0 && selectedBand < kBands)
            sendFinite(gainValues_[static_cast<std::size_t>(selectedBand)].get(), value.y);
    } else {
        // The absolute logarithm gives the same count for a sweep to the left or to the right.
        // From 100 Hz to 1000 Hz is 1 decade, and 1 / 0.05 gives about 20 steps across ten bands.
        const float decades = std::fabs(std::log10(lastValue_.x / value.x));
        const int steps = UnitValue::toInt(decades / kSweepStep, 1, kMaxSweepSteps).value_or(1);
        for (int k = 1; k <= steps; ++k) {
            // k starts at 1 because the previous event already dealt with lastPoint_; the last
            // step lands on p itself.
            const CCPoint q = lastPoint_ + (p - lastPoint_) * (static_cast<float>(k) / static_cast<float>(steps));
            int nearest = -1;
            float nearestDistance = std::numeric_limits<float>::infinity();
            for (int i = 0; i < kBands; ++i) {
                const float d = std::fabs(bandPoint(i).x - q.x);
                if (d < nearestDistance) {
                    nearest = i;
                    nearestDistance = d;
                }
            }
            if (nearest >= 0 && nearestDistance < kReach)
                sendFinite(gainValues_[static_cast<std::size_t>(nearest)].get(), pointToValue(q).y);
        }
    }
    // Updated in both modes, so if drawMode changes during a touch the next sweep starts at the
    // finger's latest position.
    lastValue_ = value;
    lastPoint_ = p;
}

// Nothing is left to send, as each move has sent its own values; selectedBand keeps its band after
// the finger lifts.
void GEQGraph::ccTouchEnded(CCTouch*, CCEvent*) {}
