/*
 * Sends relative steps instead of values: a touch passes the bump amount to the bound parent.
 */
#include "widgets/AC2ButtonBump.h"

#include "widgets/ControlSVT.h"
#include "widgets/CreateBound.h"

USING_NS_CC;
USING_NS_CC_EXT;

AC2ButtonBump* AC2ButtonBump::create(CCNode* label, CCScale9Sprite* background,
                                     Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                     double bumpAmount)
{
    return createBound(
        new AC2ButtonBump(bumpAmount), [&](AC2ButtonBump* button) { return button->initButton(label, background); },
        [&](AC2ButtonBump* button) { button->bindPercent(manager, path, 0); });
}

void AC2ButtonBump::onClick(CCObject*, CCControlEvent)
{
    // Asks the binding's enabled flag, not the framework's, and needs a parent to call; otherwise
    // the touch does nothing.
    if (AC2GuiControl::isEnabled() && typedParent() != nullptr)
        typedParent()->bumpStep(static_cast<float>(bumpAmount_), this);
}

// Ignoring values leaves on_ at its initial false.
void AC2ButtonBump::setValue(const float&) {}
