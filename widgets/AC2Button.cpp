/*
 * Sends the value opposite to on_ on a touch and leaves on_ alone; the new state arrives through
 * setValue(), which updates on_ and the look. Both touch-end handlers reapply the look from on_.
 */
#include "widgets/AC2Button.h"

#include "widgets/CreateBound.h"

USING_NS_CC;
USING_NS_CC_EXT;

AC2Button* AC2Button::create(CCNode* label, CCScale9Sprite* background, Crossroads::ControllerManager* manager,
                             const Crossroads::NetPath& path, double offValue, double onValue)
{
    return createBound(
        new AC2Button(offValue, onValue), [&](AC2Button* button) { return button->initButton(label, background); },
        [&](AC2Button* button) { button->bindUnits(manager, path, 0); });
}

void AC2Button::onClick(CCObject*, CCControlEvent)
{
    sendValue(static_cast<float>(on_ ? offValue_ : onValue_));
}

void AC2Button::setValue(const float& value)
{
    on_ = onValue_ == static_cast<double>(value);
    // on_ is already updated here, so value-changed listeners that ask isOn() get the new state.
    setHighlightedLook(on_);
    needsLayout();
    if (hasValue())
        sendActionsForControlEvents(CCControlEventValueChanged);
}

void AC2Button::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    // The base must run first, since it clears the highlight put back below.
    AC2ButtonBase::ccTouchEnded(touch, event);
    if (on_)
        setHighlightedLook(true);
}

void AC2Button::ccTouchCancelled(CCTouch* touch, CCEvent* event)
{
    AC2ButtonBase::ccTouchCancelled(touch, event);
    if (on_)
        setHighlightedLook(true);
}
