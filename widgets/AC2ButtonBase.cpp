/*
 * Joins the framework button to the number binding: touch-down reaches the derived onClick(), and
 * sendValue() passes its number to the binding.
 */
#include "widgets/AC2ButtonBase.h"

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

constexpr GLubyte kEnabledOpacity = 255;
constexpr GLubyte kDisabledOpacity = 100;

} // namespace

void AC2ButtonBase::showEnabled(bool on)
{
    KX9ControlButton::setEnabled(on);
    setTouchEnabled(on);
    setOpacity(on ? kEnabledOpacity : kDisabledOpacity);
}

void AC2ButtonBase::update(float dt)
{
    (void)dt;
}

void AC2ButtonBase::setHighlightedLook(bool on)
{
    CCControlButton::setHighlighted(on);
}

void AC2ButtonBase::sendValue(float value)
{
    // Unqualified, this call would find the override itself and recurse without end.
    AC2GuiControlT<float>::sendValue(value);
}

bool AC2ButtonBase::initButton(CCNode* label, CCScale9Sprite* background)
{
    if (!initWithLabelAndBackgroundSprite(label, background))
        return false;
    setZoomOnTouchDown(false);
    // onClick is virtual, so registering it here reaches the derived class's handler.
    addTargetWithActionForControlEvents(this, cccontrol_selector(AC2ButtonBase::onClick),
                                        CCControlEventTouchDown);
    return true;
}
