/*
 * Plots a limiter's output level against its input level, with coloured areas up to the current
 * input level and a handle for the threshold. subscribe binds threshold, knee width and input
 * level to the unit, and settings() brings them into drawable ranges for the curve, the drawing
 * and the hit test. draw() samples the knee once and builds its strips from those samples. A drag
 * sends the new threshold through the bound value and does not write the member itself.
 */
#include "graphs/LimiterGraph.h"

#include "graphs/GraphGL.h"

#include "widgets/MakeControl.h"
#include "widgets/UnitValue.h"

#include "device/ControllerManager.h"
#include "device/NetPath.h"

#include "framework/CCGLProgram.h"
#include "framework/CCShaderCache.h"
#include "framework/CCTouch.h"

#include <algorithm>
#include <cmath>

USING_NS_CC;

namespace {

constexpr float kStep = 0.1f;    // dB between knee samples
constexpr float kGrabReach = 32; // pixels
constexpr GLubyte kFillAlpha = 127;

} // namespace

LimiterGraph* LimiterGraph::create(const std::string& objectName)
{
    return createGraph<LimiterGraph>(objectName);
}

LimiterGraph::LimiterGraph(const std::string& objectName) : KX9Graph(objectName)
{
    setAnchorPoint(CCPoint(0.0f, 0.0f));
}

LimiterGraph::~LimiterGraph() = default;

bool LimiterGraph::init()
{
    if (!KX9Graph::init())
        return false;
    setTouchEnabled(true);
    // This program takes its colour from the vertices, so no uniform is looked up.
    lookUpShader(kCCShader_PositionColor);
    return true;
}

void LimiterGraph::subscribe()
{
    Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
    auto threshold = makeControl<AC2GuiSVUnits<float>>(manager, presetPath(objectName(), "Threshold"),
                                                       &this->threshold, 0);
    // The raw pointer is taken before ownership moves into the list. It stays valid as long as the
    // list keeps that element.
    thresholdControl_ = threshold.get();
    boundValues_.push_back(std::move(threshold));
    boundValues_.push_back(makeControl<AC2GuiSVUnits<int>>(manager, presetPath(objectName(), "Softlane"), &softlane, 0));
    boundValues_.push_back(
        makeControl<AC2GuiSVPercent<float>>(manager, presetPath(objectName(), "MaxInputLevel"), &maxInputLevel, 0));
}

LimiterGraph::Settings LimiterGraph::settings() const
{
    Settings s;
    s.threshold = UnitValue::limited(threshold, -200.0f, 200.0f).value_or(0.0f);
    s.knee = static_cast<float>(std::min(std::max(softlane, 0), 200));
    // The percentage is spread over the plot's range: 0 gives -60 dB, 50 gives 50 * 60 / 100 - 60
    // = -30 dB and 100 gives 0 dB.
    s.level = UnitValue::limited(static_cast<double>(maxInputLevel) * 60.0 / 100.0 - 60.0, -60.0f, 0.0f).value_or(-60.0f);
    return s;
}

// Inside the knee the slope falls evenly from 1 to 0, so the curve joins both straight parts
// without a corner. With threshold -20 and knee 10, an input of -20 gives t = 0.5 and -30 + 20 *
// (0.5 - 0.125) = -22.5. A knee of 0 makes the interval empty, so the division by it is not
// reached.
float LimiterGraph::output(const Settings& s, float x)
{
    const float t0 = s.threshold - s.knee;
    if (t0 < x && x < s.threshold + s.knee) {
        const float t = (x - t0) / (2.0f * s.knee);
        return t0 + 2.0f * s.knee * (t - t * t / 2.0f);
    }
    return x <= s.threshold ? x : s.threshold;
}

float LimiterGraph::softKneeOutput(float input) const
{
    return output(settings(), input);
}

void LimiterGraph::draw()
{
    KX9Graph::draw();
    beginLevelDrawing();

    const Settings s = settings();
    const float t = s.threshold;
    // The knee's ends are cut to the plot. With threshold 10 and knee 5 they come out as 5 and 0,
    // the wrong way round, and the sampling loop yields nothing.
    const float kneeLow = std::max(t - s.knee, -60.0f);
    const float kneeHigh = std::min(t + s.knee, 0.0f);
    const float level = s.level;

    // The knee, sampled every 0.1 dB.
    std::vector<CCPoint> knee;
    for (float x = kneeLow; x <= kneeHigh; x += kStep) {
        const float input = clampLevel(x);
        knee.emplace_back(input, std::min(std::max(output(s, input), kneeLow), kneeHigh));
    }
    const auto samples = static_cast<int>(knee.size());
    // Dividing by the number of samples puts the last one a step short of kneeHigh, so the strips
    // below add a closing pair at kneeHigh.
    const float step = samples > 0 ? (kneeHigh - kneeLow) / static_cast<float>(samples) : 0.0f;

    std::vector<GraphGL::ColoredVertex> vertices;
    ccColor4B color = {0, 0, 0, 0};
    // A strip is built as begin, a number of add calls in pairs, then finish. The vertex list and
    // the colour are shared, so strips cannot overlap in time.
    auto begin = [&](ccColor3B rgb) {
        vertices.clear();
        color = ccc4(rgb.r, rgb.g, rgb.b, kFillAlpha);
    };
    // A threshold beyond the plot (the unit's thresholds reach past 0 dB) is
    // drawn at its edge, as the handle and the lines are.
    auto add = [&](float input, float out) {
        const CCPoint p = levelToPoint(plotLevel(CCPoint(input, out)));
        vertices.push_back({ccVertex2F{p.x, p.y}, color});
    };
    auto finish = [&]() {
        if (!vertices.empty())
            GraphGL::drawColoredStrip(shader(), vertices.data(), static_cast<unsigned>(vertices.size()));
    };
    const ccColor3B reduction = ccc3(255, 232, 0);
    const ccColor3B under = ccc3(51, 153, 0);
    const ccColor3B overshoot = ccc3(243, 68, 0);
    const float top = std::min(level, 0.0f);

    if (kneeLow < top) { // 1: the knee's level reduction
        begin(reduction);
        for (int i = 0; i < samples; ++i) {
            const float along = kneeLow + static_cast<float>(i) * step;
            if (along > top)
                break;
            // Upper edge on the 1:1 line, lower edge on the curve; the area between them is the
            // level taken away.
            add(along, along);
            add(knee[static_cast<std::size_t>(i)].x, knee[static_cast<std::size_t>(i)].y);
        }
        if (top >= kneeHigh) {
            add(kneeHigh, kneeHigh);
            add(kneeHigh, t);
        }
        finish();
    }
    { // 2: below the knee
        const float m = std::min(level, kneeLow);
        begin(under);
        // The doubled corner keeps the vertices in pairs while the shape is a triangle under the
        // 1:1 line.
        add(-60.0f, -60.0f);
        add(-60.0f, -60.0f);
        add(m, -60.0f);
        add(m, m);
        finish();
    }
    { // 3: the knee, under the curve
        begin(under);
        for (int i = 0; i < samples; ++i) {
            const float along = kneeLow + static_cast<float>(i) * step;
            if (along > level)
                break;
            add(along, -60.0f);
            add(knee[static_cast<std::size_t>(i)].x, knee[static_cast<std::size_t>(i)].y);
        }
        if (level >= kneeHigh) {
            add(kneeHigh, -60.0f);
            add(kneeHigh, t);
        }
        finish();
    }
    // With threshold -20, knee 10 and level -5, the lower area spans inputs -10 to -5 up to -20
    // dB. The upper one continues from there to the 1:1 line, at -10 on the left and -5 on the
    // right.
    if (kneeHigh < top) { // 4 and 5: above the knee, under the line and the reduction
        begin(under);
        add(kneeHigh, -60.0f);
        add(kneeHigh, t);
        add(top, -60.0f);
        add(top, t);
        finish();
        begin(overshoot);
        add(kneeHigh, t);
        add(kneeHigh, kneeHigh);
        add(top, t);
        add(top, top);
        finish();
    }

    for (const CCPoint& sample : knee)
        drawLevelCircle(0, 0.5f, 0.5f, sample);
    drawLevelLine(0, 2.0f, CCPoint(-60.0f, -60.0f), CCPoint(kneeLow, kneeLow));
    drawLevelLine(0, 2.0f, CCPoint(kneeHigh, t), CCPoint(0.0f, t));
    // Dashes of 0.5 dB with gaps of 0.5 dB carry the 1:1 line on from the knee. The second
    // condition drops a dash that would run past 0 dB.
    for (float v = kneeLow; v <= 0.0f && v + 0.5f <= 0.0f; v += 1.0f)
        drawLevelLine(0, 2.0f, CCPoint(v, v), CCPoint(v + 0.5f, v + 0.5f));
    for (float w = -60.0f; w <= kneeHigh && w + 0.5f <= 0.0f; w += 1.0f)
        drawLevelLine(0, 2.0f, CCPoint(w, t), CCPoint(w + 0.5f, t));
    // Drawn last so that it lies over the curve, and left out when the graph takes no touches.
    if (isTouchEnabled())
        drawGraphHandle(3, 2.0f, CCPoint(t, t), thresholdGrabbed);

    endLevelDrawing();
}

bool LimiterGraph::ccTouchBegan(CCTouch* touch, CCEvent*)
{
    // A touch inside the graph is claimed even when it misses the handle; the moves that follow
    // then do nothing. The grab distance is larger than the drawn handle, which makes it easier to
    // catch.
    if (!isTouchInside(touch))
        return false;
    const float t = settings().threshold;
    // The handle where it is drawn.
    thresholdGrabbed = touchLocation(touch).getDistance(levelToPoint(plotLevel(CCPoint(t, t)))) <= kGrabReach;
    return true;
}

void LimiterGraph::ccTouchMoved(CCTouch* touch, CCEvent*)
{
    if (!thresholdGrabbed)
        return;
    // Along the pixel diagonal: the foot of the perpendicular onto y = x.
    const CCPoint p = touchLocation(touch);
    // A touch at (300, 200) gives the point (250, 250), so movement across the diagonal has no
    // effect.
    const float foot = (p.x + p.y) / 2.0f;
    sendFinite(thresholdControl_, clampLevel(graphPointToDb(CCPoint(foot, foot)).x));
}

void LimiterGraph::ccTouchEnded(CCTouch*, CCEvent*)
{
    thresholdGrabbed = false;
}
