/*
 * Turns axis values into pixels and back and paints the background, grid and labels that a plot
 * stands on. init picks the margins, which enter every conversion; setGraphSize then stores the
 * size and places the labels, and draw() uses the same conversions for the lines, so labels and
 * grid agree. A second set of functions maps a fixed -60..0 dB square onto the same plot area and
 * draws lines, circles and handles in it. These bypass the axes altogether. Drawing colour, line
 * width and blending are shared state, set just before the primitive that needs them.
 */
#include "graphs/KX9Graph.h"

#include "graphs/GraphGL.h"

#include "widgets/DeviceDefinition.h"
#include "widgets/ShellContext.h"
#include "widgets/UnitValue.h"

#include "device/NetPath.h"

#include "framework/CCDrawingPrimitives.h"
#include "framework/CCGLProgram.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCShaderCache.h"
#include "framework/CCTouch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

USING_NS_CC;

namespace {

constexpr float kPi = 3.14159265358979f;
// Labels on the mobile layout are drawn smaller.
constexpr float kMobileLabelScale = 0.666f;
// The level range of the 60 dB plots.
constexpr float kLevelRange = 60.0f;

bool isTablet()
{
    return shellContext().deviceKind() == 1;
}

ccColor4F white(float alpha)
{
    return ccc4f(1.0f, 1.0f, 1.0f, alpha);
}

} // namespace

KX9Graph::KX9Graph(std::string objectName) : objectName_(std::move(objectName)) {}

// Gives back the reference taken in lookUpShader. The labels need no release here, because the
// node tree owns them.
KX9Graph::~KX9Graph()
{
    CC_SAFE_RELEASE(shader_);
}

Crossroads::NetPath KX9Graph::presetPath(const std::string& object, const std::string& stateVariable)
{
    // The node is read when the path is built, so a path made earlier does not follow a later
    // change of the current node.
    Crossroads::NetPath path;
    path.setNode(currentNodePath()).withVirtualDevice("Preset").withObject(object).withStateVariable(stateVariable);
    return path;
}

void KX9Graph::lookUpShader(const char* key, const char* colorUniform)
{
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(key);
    // The new program is retained before the old one is released. When both are the same object,
    // the reverse order could drop its last reference.
    if (program != nullptr)
        program->retain();
    CC_SAFE_RELEASE(shader_);
    shader_ = program;
    // -1 stands for no location; OpenGL ignores a uniform written to it.
    colorLocation_ = program != nullptr && colorUniform != nullptr ? program->getUniformLocationForName(colorUniform) : -1;
}

bool KX9Graph::init()
{
    if (!CCControl::init())
        return false;
    // With this the position places the anchor point, not the lower left corner.
    ignoreAnchorPointForPosition(false);
    // The margins must be in place before setGraphSize, which derives the plot rectangle and the
    // label positions from them.
    if (isTablet()) {
        marginLeft = 45.0f;
        marginBottom = 45.0f;
        marginRight = 30.0f;
        marginTop = 30.0f;
        tickLength = 5.0f;
        labelGap = 8.0f;
    } else {
        marginLeft = 30.0f;
        marginBottom = 30.0f;
        marginRight = 20.0f;
        marginTop = 20.0f;
        tickLength = 4.0f;
        labelGap = 5.0f;
    }
    return true;
}

CCSize KX9Graph::getGraphSize() const
{
    return graphSize_;
}

void KX9Graph::setGraphSize(const CCSize& size)
{
    setContentSize(size);
    // Stored before the labels are made, since xToPixel and yToPixel read it. On the tablet a 600
    // by 400 graph gets a plot of 525 by 325 with its corner at (45, 45).
    graphSize_ = size;
    plotRect_ = CCRect(marginLeft, marginBottom, size.width - marginLeft - marginRight,
                       size.height - marginBottom - marginTop);
    // Removing a label drops the parent's reference and may delete it, so the list of pointers is
    // cleared directly afterwards.
    for (CCLabelBMFont* label : axisLabels_)
        label->removeFromParent();
    axisLabels_.clear();

    auto addLabel = [this](float value, const CCPoint& anchor, const CCPoint& position) {
        CCLabelBMFont* label = CCLabelBMFont::create(formatAxisLabel(value).c_str(), kLabelFont);
        if (label == nullptr)
            return; // the font is missing: a graph without labels
        label->setAnchorPoint(anchor);
        label->setPosition(position);
        addChild(label);
        if (!isTablet())
            label->setScale(kMobileLabelScale);
        axisLabels_.push_back(label);
    };
    // The y labels are anchored at the middle of their right edge and end labelGap short of the
    // plot, so longer numbers grow to the left.
    for (float value : yAxis.labelTicks)
        addLabel(value, CCPoint(1.0f, 0.5f), CCPoint(marginLeft - labelGap, yToPixel(value)));
    // The x labels are anchored at the middle of their top edge and hang below the plot, centred
    // on their tick.
    for (float value : xAxis.labelTicks)
        addLabel(value, CCPoint(0.5f, 1.0f), CCPoint(xToPixel(value), marginBottom - labelGap));
}

// On a logarithmic axis from 20 to 20000, the value 200 gives log10(10) / log10(1000) = 1/3. The
// value must be above 0 there. Nothing is clamped: values beyond the axis give fractions outside
// 0..1.
float KX9Graph::axisFraction(const GraphAxis& axis, float value)
{
    if (axis.isLog)
        return std::log10(value / axis.min) / std::log10(axis.max / axis.min);
    return (value - axis.min) / (axis.max - axis.min);
}

// The inverse of axisFraction: 1/3 on the axis 20..20000 gives 20 * 10^(1/3 * 3) = 200.
float KX9Graph::axisValue(const GraphAxis& axis, float fraction)
{
    if (axis.isLog)
        return axis.min * std::pow(10.0f, fraction * std::log10(axis.max / axis.min));
    return axis.min + fraction * (axis.max - axis.min);
}

float KX9Graph::xToPixel(float value) const
{
    // On a 600 pixel wide tablet graph a fraction of 1/3 lands at 45 + 525 / 3 = 220.
    return marginLeft + (graphSize_.width - marginLeft - marginRight) * axisFraction(xAxis, value);
}

float KX9Graph::pixelToX(float pixel) const
{
    // A pixel in the margin gives a value beyond the axis; callers that need one on it clamp the
    // result. The graph must be wider than its two margins, or the division breaks down.
    return axisValue(xAxis, (pixel - marginLeft) / (graphSize_.width - marginLeft - marginRight));
}

float KX9Graph::yToPixel(float value) const
{
    // Pixels count upwards from the bottom, so the axis minimum lies on the lower margin.
    return marginBottom + (graphSize_.height - marginBottom - marginTop) * axisFraction(yAxis, value);
}

float KX9Graph::pixelToY(float pixel) const
{
    return axisValue(yAxis, (pixel - marginBottom) / (graphSize_.height - marginBottom - marginTop));
}

CCPoint KX9Graph::valueToPoint(float x, float y) const
{
    return CCPoint(xToPixel(x), yToPixel(y));
}

CCPoint KX9Graph::pointToValue(float pixelX, float pixelY) const
{
    return CCPoint(pixelToX(pixelX), pixelToY(pixelY));
}

// Expects min below max. NaN fails both comparisons and comes back unchanged, so this does not
// replace a check for a finite number.
float KX9Graph::clampToAxis(const GraphAxis& axis, float value)
{
    if (value <= axis.min)
        return axis.min;
    if (value >= axis.max)
        return axis.max;
    return value;
}

float KX9Graph::clampX(float value) const
{
    return clampToAxis(xAxis, value);
}

float KX9Graph::clampY(float value) const
{
    return clampToAxis(yAxis, value);
}

CCPoint KX9Graph::clampPoint(float x, float y) const
{
    return CCPoint(clampX(x), clampY(y));
}

CCPoint KX9Graph::touchLocation(CCTouch* touch)
{
    // The result is in the same coordinates as xToPixel and levelToPoint, so it can be compared
    // with them directly.
    return convertToNodeSpace(touch->getLocation());
}

bool KX9Graph::acceptsTouch(CCTouch* touch)
{
    return isTouchInside(touch) && isEnabled() && isVisible() && hasVisibleParents();
}

void KX9Graph::enableBlend()
{
    GraphGL::enable(GL_BLEND);
    // This is the blending for colours already multiplied by their alpha.
    GraphGL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void KX9Graph::beginLevelDrawing() const
{
    GraphGL::enable(GL_POINT_SMOOTH);
    GraphGL::hint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    GraphGL::enable(GL_LINE_SMOOTH);
    GraphGL::hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    if (shader_ != nullptr) {
        // The program has to be in use before its uniforms are set, because OpenGL writes uniforms
        // to the current program.
        shader_->use();
        shader_->setUniformsForBuiltins();
    }
    GraphGL::disable(GL_CULL_FACE);
    GraphGL::enable(GL_BLEND);
    GraphGL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void KX9Graph::endLevelDrawing()
{
    GraphGL::disable(GL_POINT_SMOOTH);
    GraphGL::disable(GL_LINE_SMOOTH);
    enableBlend();
}

void KX9Graph::draw()
{
    // Also left in force on return, so a subclass starts its own drawing with straight-alpha
    // blending.
    GraphGL::enable(GL_BLEND);
    GraphGL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ccDrawColor4B(51, 51, 51, 255);
    ccDrawSolidRect(CCPoint(marginLeft, marginBottom),
                    CCPoint(graphSize_.width - marginRight, graphSize_.height - marginTop),
                    ccc4f(0.2f, 0.2f, 0.2f, 1.0f));
    drawAxisLines(yAxis, false);
    drawAxisLines(xAxis, true);
}

// vertical describes the lines, not the axis: the x axis is drawn with vertical lines, the y axis
// with horizontal ones.
void KX9Graph::drawAxisLines(const GraphAxis& axis, bool vertical)
{
    // A line across the plot at a value, or a tick outside it.
    auto across = [&](float value, float width, float alpha) {
        if (vertical) {
            const float x = xToPixel(value);
            drawThickLine(CCPoint(x, marginBottom), CCPoint(x, graphSize_.height - marginTop), width, white(alpha));
        } else {
            const float y = yToPixel(value);
            drawThickLine(CCPoint(marginLeft, y), CCPoint(graphSize_.width - marginRight, y), width, white(alpha));
        }
    };
    // Heavy lines are opaque and two pixels wide; the grids are thinner and let the background
    // through. Where a value is in more than one list the lines are blended over each other.
    for (float value : axis.heavyLines)
        across(value, 2.0f, 1.0f);
    for (float value : axis.grid)
        across(value, 1.0f, 0.4f);
    for (float value : axis.fineGrid)
        across(value, 1.0f, 0.2f);
    // Ticks lie in the margin, from tickLength outside the plot up to its edge, and so do not
    // cover the data.
    for (float value : axis.labelTicks) {
        if (vertical) {
            const float x = xToPixel(value);
            drawThickLine(CCPoint(x, marginBottom - tickLength), CCPoint(x, marginBottom), 2.0f, white(1.0f));
        } else {
            const float y = yToPixel(value);
            drawThickLine(CCPoint(marginLeft - tickLength, y), CCPoint(marginLeft, y), 2.0f, white(1.0f));
        }
    }
}

CCPoint KX9Graph::levelToPoint(const CCPoint& level) const
{
    const CCSize& size = getContentSize();
    // On a 600 by 400 tablet graph the level (-30, -30) lies at 45 + 525 * 30 / 60 = 307.5 across
    // and 45 + 325 * 30 / 60 = 207.5 up.
    return CCPoint(marginLeft + (size.width - marginLeft - marginRight) * (level.x + kLevelRange) / kLevelRange,
                   marginBottom + (size.height - marginTop - marginBottom) * (level.y + kLevelRange) / kLevelRange);
}

CCPoint KX9Graph::graphPointToDb(const CCPoint& pixel) const
{
    const CCSize& size = getContentSize();
    // The inverse of levelToPoint: 307.5 across gives 262.5 * 60 / 525 - 60 = -30 dB.
    return CCPoint((pixel.x - marginLeft) * kLevelRange / (size.width - marginLeft - marginRight) - kLevelRange,
                   (pixel.y - marginBottom) * kLevelRange / (size.height - marginTop - marginBottom) - kLevelRange);
}

void KX9Graph::setDrawColor(int kind)
{
    switch (kind) {
    case 0: ccDrawColor4F(0.8f, 0.8f, 0.8f, 1.0f); break;
    case 1: ccDrawColor4F(0.5f, 0.5f, 0.5f, 0.5f); break;
    case 2: ccDrawColor4F(0.3f, 0.3f, 0.3f, 1.0f); break;
    case 3:
    case 4: ccDrawColor4F(1.0f, 1.0f, 0.0f, 1.0f); break;
    case 5: ccDrawColor4F(1.0f, 0.0f, 0.0f, 1.0f); break;
    case 6: ccDrawColor4F(0.0f, 1.0f, 0.0f, 1.0f); break;
    default: break;
    }
}

void KX9Graph::drawLevelLine(int kind, float width, const CCPoint& from, const CCPoint& to) const
{
    // Colour and width are drawing state that the next primitive picks up, so both are set before
    // the call.
    setDrawColor(kind);
    GraphGL::lineWidth(width);
    ccDrawLine(levelToPoint(plotLevel(from)), levelToPoint(plotLevel(to)));
}

void KX9Graph::drawLevelCircle(int kind, float width, float radius, const CCPoint& level) const
{
    setDrawColor(kind);
    GraphGL::lineWidth(width);
    // The radius is in pixels, not dB. Up to a radius of 10 the circle keeps 30 segments; a radius
    // of 15 gets 45.
    const auto segments = static_cast<unsigned int>(std::max(3.0f * radius, 30.0f));
    ccDrawCircle(levelToPoint(plotLevel(level)), radius, kPi, segments, false);
}

void KX9Graph::drawGraphHandle(int kind, float width, const CCPoint& level, bool filled) const
{
    constexpr float kRadius = 15.0f;
    constexpr unsigned int kSegments = 45;
    constexpr float kGrabbedScale = 1.2f;
    // Hit tests can rely on kHandleReach, so a change of radius or scale here must be made there
    // as well.
    static_assert(kRadius * kGrabbedScale == kHandleReach, "the handle's reach");
    setDrawColor(kind);
    GraphGL::lineWidth(width);
    const CCPoint centre = levelToPoint(plotLevel(level));
    if (filled) {
        ccDrawSolidCircle(centre, kRadius, kPi, kSegments, kGrabbedScale, kGrabbedScale);
        // The outline goes over the disc at the same scale. The draw colour stays light grey
        // afterwards, so a later primitive must set its own.
        setDrawColor(0);
        ccDrawCircle(centre, kRadius, kPi, kSegments, false, kGrabbedScale, kGrabbedScale);
    } else {
        ccDrawCircle(centre, kRadius, kPi, kSegments, false);
    }
}

std::string formatAxisLabel(float value)
{
    char text[32];
    // Beyond int's range the text is meaningless anyway; keep the cast defined.
    const int whole = UnitValue::toInt(value).value_or(0);
    // The division drops the remainder: 2500 becomes "2k" and -1500 becomes "-1k". The test uses
    // the value before truncation, but 999.9 is still below 1000 and prints "999".
    if (std::fabs(value) >= 1000.0f)
        std::snprintf(text, sizeof text, "%dk", whole / 1000);
    else
        std::snprintf(text, sizeof text, "%d", whole);
    return text;
}

void drawThickLine(const CCPoint& from, const CCPoint& to, float width, const ccColor4F& color)
{
    const float half = width / 2.0f;
    // Meant for upright and level lines; two points differing in both coordinates would span a
    // filled rectangle. An upright line of width 2 at x = 100 covers 99 to 101.
    if (from.x == to.x)
        ccDrawSolidRect(CCPoint(from.x - half, from.y), CCPoint(to.x + half, to.y), color);
    else
        ccDrawSolidRect(CCPoint(from.x, from.y - half), CCPoint(to.x, to.y + half), color);
}
