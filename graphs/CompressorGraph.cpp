/*
 * Draws a compressor's transfer curve with coloured areas, dashed guide lines and three handles,
 * and turns drags of the handles into new values for the unit. Reported values reach the public
 * fields through the controls made in bindStateVariables; settings() turns them into bounded
 * numbers, and drawing, handle positions and drags work from those. transfer() is the formula
 * behind the solid curve, sampled in 0.1 dB steps to find where it meets the plot's edges. A touch
 * picks at most one handle, whose value is sent without changing the value fields, so the picture
 * follows the unit's reports.
 */
#include "graphs/CompressorGraph.h"

#include "graphs/GraphGL.h"

#include "widgets/MakeControl.h"
#include "widgets/UnitValue.h"

#include "device/ControllerManager.h"
#include "device/NetPath.h"

#include "framework/CCDrawingPrimitives.h"
#include "framework/CCGLProgram.h"
#include "framework/CCShaderCache.h"
#include "framework/CCTouch.h"

#include <algorithm>
#include <cmath>

USING_NS_CC;

namespace {

constexpr float kStep = 0.1f;    // dB per sample of the strips and searches
// A touch farther than this from all three handles grabs nothing.
constexpr float kGrabReach = 32; // pixels
constexpr GLubyte kFillAlpha = 127;

// A reported value that is not a number counts as `fallback`; every value is
// held to [low, high].
float sane(double value, float fallback, float low, float high)
{
    return UnitValue::limited(value, low, high).value_or(fallback);
}

} // namespace

CompressorGraph* CompressorGraph::create()
{
    return createGraph<CompressorGraph>();
}

CompressorGraph::CompressorGraph() : KX9Graph("")
{
    setAnchorPoint(CCPoint(0.0f, 0.0f));
}

CompressorGraph::~CompressorGraph() = default;

bool CompressorGraph::init()
{
    if (!KX9Graph::init())
        return false;
    // This also makes the handles show: drawHandles draws none while touch is off.
    setTouchEnabled(true);
    lookUpShader(kCCShader_PositionColor);
    return true;
}

void CompressorGraph::bindStateVariables()
{
    Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
    // boundValues_ owns each control. Moving the unique_ptr leaves the control itself in place, so
    // the raw pointer returned here stays good for sending drags while the vector grows.
    auto bindFloat = [&](const char* name, float* target) {
        auto control = makeControl<AC2GuiSVUnits<float>>(manager, presetPath("Compressor", name), target, 0);
        AC2GuiSVUnits<float>* raw = control.get();
        boundValues_.push_back(std::move(control));
        return raw;
    };
    thresholdControl_ = bindFloat("Threshold", &threshold);
    ratioControl_ = bindFloat("Ratio", &ratio);
    gainControl_ = bindFloat("Gain", &gain);
    // No pointer is kept for these two: they are shown but not dragged.
    boundValues_.push_back(makeControl<AC2GuiSVUnits<int>>(manager, presetPath("Compressor", "Softlane"), &softlane, 0));
    boundValues_.push_back(
        makeControl<AC2GuiSVPercent<float>>(manager, presetPath("Compressor", "MaxInputLevel"), &maxInputLevel, 0));
}

CompressorGraph::Settings CompressorGraph::settings() const
{
    Settings s;
    s.threshold = sane(threshold, 0.0f, -200.0f, 200.0f);
    // A ratio below or at 0 has no meaning: drawn as no compression.
    s.ratio = ratio > 0.0f ? UnitValue::limited(ratio, 0.0f, 1.0e6f).value_or(1.0e6f) : 1.0f;
    s.gain = sane(gain, 0.0f, -200.0f, 200.0f);
    // A negative half width would put the knee's upper end below its lower one.
    s.knee = static_cast<float>(std::min(std::max(softlane, 0), 200));
    // Percent to dB: 50 gives 50 * 60 / 100 - 60 = -30 dB. A value that is not a number counts as
    // -60, which leaves the areas unfilled.
    s.level = sane(static_cast<double>(maxInputLevel) * 60.0 / 100.0 - 60.0, -60.0f, -60.0f, 0.0f);
    return s;
}

float CompressorGraph::transfer(const Settings& s, float x)
{
    const float t0 = s.threshold - s.knee;
    float y;
    // Both comparisons are strict, so with a knee of 0 no input gets in here and the division by
    // the knee width is never by zero.
    if (t0 < x && x < s.threshold + s.knee) {
        const float t = (x - t0) / (2.0f * s.knee);
        // A parabola whose slope goes from 1 at t = 0 to 1 / ratio at t = 1, so it joins both
        // straight parts without a corner. With threshold -20, knee 10 and ratio 4, input -20 has
        // t = 0.5 and gives -30 + 20 * (0.5 - 0.09375) = -21.875, before the gain.
        y = t0 + 2.0f * s.knee * (t + (1.0f / s.ratio - 1.0f) * t * t / 2.0f);
    } else if (x <= t0) {
        y = x;
    } else {
        y = s.threshold + (x - s.threshold) / s.ratio;
    }
    return y + s.gain;
}

float CompressorGraph::transferCurve(float input) const
{
    return transfer(settings(), input);
}

CCPoint CompressorGraph::ratioHandle(const Settings& s)
{
    // Output at 0 dB input: if it is not above the plot's top, the handle sits on the right edge
    // at that height.
    float a = transfer(s, 0.0f);
    if (a <= 0.0f)
        return CCPoint(0.0f, std::max(a, -60.0f));
    // A coarse search in 1 dB steps, then a fine one from 1 dB before the hit. The coarse one
    // reaches 0 exactly, where the output is known to be positive, so it does find a hit.
    // Threshold -20, knee 0, ratio 4 and gain 17 cross 0 dB at input -8.
    float b = -60.0f;
    for (; b <= 0.0f; b += 1.0f) {
        if (transfer(s, b) >= 0.0f)
            break;
    }
    for (b = std::max(b - 1.0f, -60.0f); b <= 0.0f; b += kStep) {
        a = transfer(s, b);
        if (a >= 0.0f)
            break;
    }
    // One step back, to the last sample before the crossing.
    return CCPoint(std::max(b - kStep, -60.0f), std::max(a, -60.0f));
}

CCPoint CompressorGraph::zeroDbCrossing(float input) const
{
    (void)input; // always asked at 0 dB input
    return ratioHandle(settings());
}

CCPoint CompressorGraph::thresholdHandle() const
{
    const Settings s = settings();
    // A threshold beyond the plot: the handle at its edge, where it is drawn.
    return plotLevel(CCPoint(s.threshold, s.threshold + s.gain));
}

CCPoint CompressorGraph::gainHandle() const
{
    const Settings s = settings();
    // The handle sits where the line y = x + gain enters the plot: gain 6 gives (-60, -54) on the
    // left edge, gain -6 gives (-54, -60) on the bottom edge.
    if (s.gain > 0.0f)
        return CCPoint(-60.0f, clampLevel(s.gain - 60.0f));
    return CCPoint(clampLevel(-60.0f - s.gain), -60.0f);
}

void CompressorGraph::drawHandles() const
{
    if (!isTouchEnabled())
        return;
    // The threshold handle comes last and so lies over the others; ccTouchBegan prefers it on
    // equal distances too.
    drawGraphHandle(6, 2.0f, gainHandle(), gainGrabbed);
    drawGraphHandle(5, 2.0f, zeroDbCrossing(0.0f), ratioGrabbed);
    drawGraphHandle(3, 2.0f, thresholdHandle(), thresholdGrabbed);
}

void CompressorGraph::draw()
{
    KX9Graph::draw();
    beginLevelDrawing();

    const Settings s = settings();
    std::vector<CCPoint> kneeDots;
    // The strips are drawn at once but the knee's dots are only collected, so that no later strip
    // covers them.
    drawStrips(s, kneeDots);
    for (const CCPoint& dot : kneeDots)
        drawLevelCircle(0, 0.5f, 0.5f, dot);
    drawCurve(s);
    drawDashes(s);
    drawHandles();

    endLevelDrawing();
}

// The areas are split at the knee's two ends, cut to the plot. With threshold -20, knee 5 and
// level -10 there is green under the curve from -60 to -25, from -25 to -15 and from -15 to -10,
// yellow between curve and gain line inside the knee, and orange-red between them above it.
void CompressorGraph::drawStrips(const Settings& s, std::vector<CCPoint>& kneeDots) const
{
    const float kneeLow = std::max(s.threshold - s.knee, -60.0f);
    const float kneeHigh = std::min(s.threshold + s.knee, 0.0f);
    const float level = s.level;
    auto curve = [&](float x) { return clampLevel(transfer(s, x)); };
    auto line = [&](float x) { return clampLevel(x + s.gain); };
    auto floor = [](float) { return -60.0f; };

    std::vector<GraphGL::ColoredVertex> vertices;
    // One strip: vertex pairs (x, lower(x)) and (x, upper(x)) every 0.1 dB from
    // `start` up to the reported level or `end`, closed at `end` when the level reaches it.
    auto strip = [&](ccColor3B color, float start, float end, bool drawn, auto lower, auto upper, bool knee) {
        if (!drawn)
            return;
        // The vertices are drawn before the next strip is built, so one buffer serves all five.
        vertices.clear();
        const ccColor4B vertexColor = ccc4(color.r, color.g, color.b, kFillAlpha);
        auto pair = [&](float x) {
            const CCPoint a = levelToPoint(CCPoint(x, lower(x)));
            const CCPoint b = levelToPoint(CCPoint(x, upper(x)));
            vertices.push_back({ccVertex2F{a.x, a.y}, vertexColor});
            vertices.push_back({ccVertex2F{b.x, b.y}, vertexColor});
        };
        const float limit = std::min(level, end);
        // Samples below the plot would all land on its edge.
        for (float x = std::max(start, -60.0f); x <= limit; x += kStep) {
            const float clamped = clampLevel(x);
            pair(clamped);
            if (knee)
                kneeDots.emplace_back(clamped, curve(clamped));
        }
        // Steps of 0.1 need not land on the end; this pair closes the strip there, so that it
        // meets its neighbour without a gap.
        if (level >= end)
            pair(clampLevel(end));
        if (!vertices.empty())
            GraphGL::drawColoredStrip(shader(), vertices.data(), static_cast<unsigned>(vertices.size()));
    };

    const ccColor3B reduction = ccc3(255, 232, 0);
    const ccColor3B under = ccc3(51, 153, 0);
    const ccColor3B overshoot = ccc3(243, 68, 0);
    const bool kneeShown = kneeLow < std::min(level, kneeHigh);
    const bool upperShown = kneeHigh < std::min(level, 0.0f);
    // Of the two strips over the knee, this one alone collects dots, or each would be drawn twice.
    strip(reduction, kneeLow, kneeHigh, kneeShown, curve, line, true);
    strip(under, -60.0f, kneeLow, std::min(level, kneeLow) > -60.0f, floor, curve, false);
    strip(under, kneeLow, kneeHigh, kneeShown, floor, curve, false);
    strip(under, kneeHigh, 0.0f, upperShown, floor, curve, false);
    strip(overshoot, kneeHigh, 0.0f, upperShown, curve, line, false);
}

// Draws the two straight parts, each cut where it leaves the plot. The knee between them gets no
// line here: it is traced by the dots from drawStrips, up to the reported level.
void CompressorGraph::drawCurve(const Settings& s) const
{
    const float kneeLow = std::max(s.threshold - s.knee, -60.0f);
    const float kneeHigh = std::min(s.threshold + s.knee, 0.0f);
    auto transferAt = [&](float x) { return transfer(s, x); };
    auto curve = [&](float x) { return clampLevel(transfer(s, x)); };
    // Where the curve first reaches 0 dB output, from the plot's left edge.
    auto topCrossing = [&]() {
        for (float x = -60.0f; x <= 0.0f; x += kStep) {
            if (transferAt(x) >= 0.0f)
                return x;
        }
        return 0.0f;
    };

    // Below the knee: from where the line enters the plot to the knee.
    const float startInput = s.gain < 0.0f ? std::min(-60.0f - s.gain, 0.0f) : -60.0f;
    const CCPoint lowerStart(startInput, curve(startInput));
    const CCPoint lowerEnd = transferAt(kneeLow) > 0.0f ? CCPoint(topCrossing(), 0.0f) : CCPoint(kneeLow, curve(kneeLow));
    drawLevelLine(0, 2.0f, lowerStart, lowerEnd);

    // Above the knee: from the knee (or where the curve rises out of the
    // plot's floor) to 0 dB input (or the top edge, then along it).
    CCPoint upperStart(kneeHigh, curve(kneeHigh));
    if (transferAt(kneeHigh) < -60.0f) {
        // Searched downwards from 0 dB input, so the first sample at or below the floor marks
        // where the curve rises out of it. If even 0 dB input stays under the floor, the line
        // shrinks to a point in the corner.
        float x = 0.0f;
        for (; x >= -60.0f; x -= kStep) {
            if (transferAt(x) <= -60.0f)
                break;
        }
        upperStart = CCPoint(std::max(x, -60.0f), -60.0f);
    }
    if (transferAt(0.0f) > 0.0f) {
        const CCPoint edge(topCrossing(), 0.0f);
        drawLevelLine(0, 2.0f, upperStart, edge);
        drawLevelLine(0, 2.0f, edge, CCPoint(0.0f, 0.0f));
    } else {
        drawLevelLine(0, 2.0f, upperStart, CCPoint(0.0f, curve(0.0f)));
    }
}

// Dashes are 0.5 dB long and start every 1 dB. The gain line stops before a dash would end above 0
// dB: with threshold -20, knee 5 and gain 6 they start at -25, and the last runs from -7 to -6.5.
void CompressorGraph::drawDashes(const Settings& s) const
{
    const float kneeLow = std::max(s.threshold - s.knee, -60.0f);
    const float kneeHigh = std::min(s.threshold + s.knee, 0.0f);
    auto line = [&](float x) { return clampLevel(x + s.gain); };
    // The make-up gain line y = x + G.
    for (float v = kneeLow; v <= 0.0f && v + 0.5f + s.gain <= 0.0f; v += 1.0f)
        drawLevelLine(0, 2.0f, CCPoint(v, line(v)), CCPoint(v + 0.5f, line(v + 0.5f)));
    // The compression line continued below the knee.
    auto compressed = [&](float w) {
        // Not transfer(), which bends to a slope of 1 below the knee: this keeps the slope 1 /
        // ratio down to the left edge. Threshold -20, ratio 4 and gain 0 give -30 at input -60.
        return std::max(s.threshold + (w - s.threshold) / s.ratio + s.gain, -60.0f);
    };
    for (float w = -60.0f; w <= kneeHigh && w + 0.5f <= 0.0f; w += 1.0f) {
        const float p = compressed(w);
        // The line rises with w, so once it is above the plot no later dash can be inside.
        if (p > 0.0f)
            break;
        const float q = compressed(w + 0.5f);
        if (q > 0.0f)
            break;
        drawLevelLine(0, 2.0f, CCPoint(w, p), CCPoint(w + 0.5f, q));
    }
}

bool CompressorGraph::ccTouchBegan(CCTouch* touch, CCEvent*)
{
    if (!isTouchInside(touch))
        return false;
    const CCPoint p = touchLocation(touch);
    const float toThreshold = p.getDistance(levelToPoint(thresholdHandle()));
    const float toRatio = p.getDistance(levelToPoint(zeroDbCrossing(0.0f)));
    const float toGain = p.getDistance(levelToPoint(gainHandle()));
    const float nearest = std::min({toThreshold, toRatio, toGain});
    thresholdGrabbed = ratioGrabbed = gainGrabbed = false;
    // The touch is still taken, but with all flags cleared ccTouchMoved sends nothing for it.
    if (nearest > kGrabReach)
        return true;
    // The exact comparison works because std::min returned one of these three values unchanged.
    if (toThreshold == nearest)
        thresholdGrabbed = true;
    else if (toRatio == nearest)
        ratioGrabbed = true;
    else
        gainGrabbed = true;
    return true;
}

void CompressorGraph::ccTouchMoved(CCTouch* touch, CCEvent*)
{
    const CCPoint d = graphPointToDb(touchLocation(touch));
    const Settings s = settings();
    if (thresholdGrabbed) {
        // The foot of the perpendicular from the touch onto y = x + G.
        const float e = d.y - (d.x + s.gain);
        // Half the vertical distance to the line is the way along x to the foot. With gain 6, a
        // touch at (-30, -20) lies 4 above the line and gives -28, the foot being (-28, -22).
        sendFinite(thresholdControl_, clampLevel(d.x + e / 2.0f));
    } else if (gainGrabbed) {
        // The gain whose line passes through the touch: (-40, -30) gives 10.
        sendFinite(gainControl_, d.y - d.x);
    } else if (ratioGrabbed) {
        // The line from the threshold point through the touch, to where it
        // leaves the plot at the top or at the right.
        const float k = s.threshold + s.gain;
        if (d.x == s.threshold)
            return; // no slope: nothing to send
        const float slope = (d.y - k) / (d.x - s.threshold);
        // xi is the input at which the line reaches 0 dB output, yi its output at 0 dB input.
        // Threshold -20, gain 0 and a touch at (-10, -15) give slope 0.5, xi = 20 and yi = -10; xi
        // is off the plot, so the end is (0, -10) and the ratio 20 / 10 = 2.
        const float xi = s.threshold - k / slope;
        const float yi = k - slope * s.threshold;
        const CCPoint end = xi <= 0.0f ? CCPoint(xi, 0.0f) : CCPoint(0.0f, yi);
        // An end left of the threshold gives no ratio for the part above it, and one level with it
        // would divide by zero. A flat line, slope 0, ends here too.
        if (end.x < s.threshold || end.y == k)
            return;
        // Input change over output change. A falling line comes out negative and counts as 100;
        // one steeper than 1:1, which would expand, is held at 1.
        float newRatio = (end.x - s.threshold) / (end.y - k);
        if (newRatio < 0.0f)
            newRatio = 100.0f;
        else if (newRatio < 1.0f)
            newRatio = 1.0f;
        sendFinite(ratioControl_, newRatio);
    }
}

void CompressorGraph::ccTouchEnded(CCTouch*, CCEvent*)
{
    thresholdGrabbed = ratioGrabbed = gainGrabbed = false;
}
