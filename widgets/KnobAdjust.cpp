#include "widgets/KnobAdjust.h"

#include "widgets/UnitValue.h"

#include "framework/CCDirector.h"
#include "framework/CCDrawingPrimitives.h"
#include "framework/CCGL.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCRenderBackend.h"

#include <cmath>
#include <cstdio>

USING_NS_CC;

namespace {

constexpr float kRadius = 50.f;
constexpr double kStartAngle = -1.9634954084936207; // -5π/8: down and left
constexpr double kSweep = 3.141592653589793 * 1.75;  // 315 degrees over 100 %
constexpr float kLineWidth = 3.f;

} // namespace

KnobAdjust* KnobAdjust::create()
{
    return ccCreate<KnobAdjust>([](KnobAdjust* knob) { return knob->init(); });
}

bool KnobAdjust::init()
{
    if (!CCNode::init())
        return false;
    label_ = CCLabelBMFont::create("", "Fonts/HelNeueBold30.fnt");
    if (label_ != nullptr) {
        label_->setPosition(CCPoint(-150.f, 0.f));
        addChild(label_, 0);
    }
    return true;
}

void KnobAdjust::setPercent(float value)
{
    // A value that is not a number keeps the knob as it was; a finite one
    // beyond int's range shows the nearest end of it.
    const std::optional<int> shown = UnitValue::toInt(value);
    if (!shown)
        return;
    value_ = value;
    if (label_ == nullptr)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%d%%", *shown);
    label_->setString(text);
}

float KnobAdjust::pointerAngle(float value)
{
    return static_cast<float>(kStartAngle - static_cast<double>(value) * 0.01 * kSweep);
}

void KnobAdjust::draw()
{
    // Smooth, wide lines are OpenGL state, set through the backend so that it
    // takes its place in the frame (the recording backend drops it).
    CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
    backend->setCapability(GL_LINE_SMOOTH, true);
    backend->setHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    backend->setLineWidth(kLineWidth);
    const float angle = pointerAngle(value_);
    ccDrawColor4B(255, 255, 255, 255);
    ccDrawCircle(CCPointZero, kRadius, 360.f, 64, false, 1.f, 1.f);
    ccDrawLine(CCPointZero, CCPoint(kRadius * std::cos(angle), kRadius * std::sin(angle)));
    backend->setCapability(GL_LINE_SMOOTH, false);
}
