#pragma once

// The common part of the buttons bound to a state variable of the unit: a
// KX9ControlButton that is also a number control, acting on touch-down.
//
// A bound button starts with its binding's enabled flag off, so it neither
// writes nor receives values until the unit reports the state variable
// (its framework look stays enabled until then). Disabled by its binding it
// is dimmed and takes no touches.
//
// The framework and the binding share some names: unqualified, setEnabled,
// isEnabled, getParent, setParent and addChild are the framework's; the
// binding's are reached through AC2GuiControl.
//
// Threads: main thread only.

#include "widgets/AC2GuiControlT.h"
#include "widgets/KX9ControlButton.h"

class AC2ButtonBase : public KX9ControlButton, public AC2GuiControlT<float> {
public:
    using KX9ControlButton::addChild;
    using KX9ControlButton::getParent;
    using KX9ControlButton::isEnabled;
    using KX9ControlButton::setEnabled;
    using KX9ControlButton::setParent;

    // The framework's enabled state, touch handling and opacity together.
    void showEnabled(bool on) override;
    // Both bases' update; a button has nothing to do on it.
    void update(float dt) override;

    // The framework's own highlight (state, flag and zoom rule), without the
    // state rules of KX9ControlButton::setHighlighted.
    virtual void setHighlightedLook(bool on);
    // The touch-down handler.
    virtual void onClick(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event) = 0;
    // To the unit, only while the binding has enabled the button.
    virtual void sendValue(float value);

    // Whether the unit's last value was the button's on value.
    bool isOn() const { return on_; }

protected:
    // The framework's initialiser, zoom off and the button as the target of
    // its own onClick for touch-down.
    bool initButton(cocos2d::CCNode* label, cocos2d::extension::CCScale9Sprite* background);

    bool on_ = false;
};
