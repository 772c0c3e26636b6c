#pragma once

// A button bound to a state variable in its units: a touch writes the on
// value, or the off value while the unit reports the on value; the button
// lights up (the highlighted look) while the unit reports the on value. Its
// look changes only when the unit reports the new value. A button made with
// equal off and on values always writes that value, so that several of them
// on one state variable act as a choice.
//
// The lit look is the framework's highlight, which the end of every touch
// clears; the button puts it back while the unit's last value is the on
// value, so a choice pressed again does not look unchosen while the unit
// still holds it.
//
// From the second value the unit reports on (even an unchanged one), each
// value also fires value-changed (256); the first only sets the look.
//
// Threads: main thread only.

#include "widgets/AC2ButtonBase.h"

namespace Crossroads {
class ControllerManager;
class NetPath;
} // namespace Crossroads

class AC2Button : public AC2ButtonBase {
public:
    // Bound to the units representation with control type 0. Null when the
    // framework's initialiser fails; the binding's errors leave as AC2Exception.
    static AC2Button* create(cocos2d::CCNode* label, cocos2d::extension::CCScale9Sprite* background,
                             Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                             double offValue, double onValue);

    AC2Button(double offValue, double onValue) : offValue_(offValue), onValue_(onValue) {}

    void onClick(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event) override;
    // The unit's value. Lit exactly when the on value equals the value widened
    // to double: an on value of 0.1 never lights, 0, 1 and 0.5 do.
    void setValue(const float& value) override;

    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    void setOffValue(double value) { offValue_ = value; }
    void setOnValue(double value) { onValue_ = value; }
    double offValue() const { return offValue_; }
    double onValue() const { return onValue_; }

private:
    double offValue_;
    double onValue_;
};
