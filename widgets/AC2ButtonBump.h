#pragma once

// A button bound to a state variable in its percent representation that
// nudges it: each touch asks the unit to move the state variable by the bump
// amount counted in its steps (negative amounts move it down). The unit's
// values never change its look.
//
// Threads: main thread only.

#include "widgets/AC2ButtonBase.h"

namespace Crossroads {
class ControllerManager;
class NetPath;
} // namespace Crossroads

class AC2ButtonBump : public AC2ButtonBase {
public:
    // Bound to the percent representation with control type 0. Null when the
    // framework's initialiser fails; the binding's errors leave as AC2Exception.
    static AC2ButtonBump* create(cocos2d::CCNode* label, cocos2d::extension::CCScale9Sprite* background,
                                 Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                 double bumpAmount);

    explicit AC2ButtonBump(double bumpAmount) : bumpAmount_(bumpAmount) {}

    // "bump" by the amount in steps, while the binding has enabled the button.
    void onClick(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event) override;
    void setValue(const float& value) override;

    double bumpAmount() const { return bumpAmount_; }

private:
    double bumpAmount_;
};
