/*
 * Builds finished buttons in two stages: a factory creates its kind of button with a fitted title
 * and the normal background, then the shared finish step applies the look and placement common to
 * both kinds. makeButtonWithTarget goes through makeBoundButton and only adds a listener to the
 * result. A button that could not be created passes through these steps as null and is returned as
 * null.
 */
#include "widgets/MakeButton.h"

#include "widgets/AC2Button.h"
#include "widgets/KX9Colours.h"
#include "widgets/KX9ControlButton.h"

#include "framework/CCLabelBMFont.h"
#include "framework/CCScale9Sprite.h"

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

constexpr const char* kTitleFont = "Fonts/HelMid24pt.fnt";
constexpr const char* kBackground = "Common/ButtonOn.png";
constexpr const char* kDisabledBackground = "Common/Button.png";
constexpr float kHeight = 40.f;
constexpr float kBoundWidth = 106.f;
// The room a title keeps clear of the button's left and right edges.
constexpr float kTitlePadding = 8.f;

// A title for a button `width` wide: drawn smaller when it would otherwise
// come closer to the edges than kTitlePadding ("Rename" on 106), never larger.
CCLabelBMFont* titleLabel(const char* title, float width)
{
    CCLabelBMFont* label = CCLabelBMFont::create(title, kTitleFont);
    if (label == nullptr)
        return nullptr;
    label->setColor(kButtonLabelColor);
    // With a width of 106 the room is 90, so a title 120 wide is scaled to 0.75 and one 80 wide
    // keeps its size. A width of 16 or less leaves no room, and the title then stays at full size
    // instead of getting a zero or negative scale.
    const float room = width - 2.f * kTitlePadding;
    const float wide = label->getContentSize().width;
    if (room > 0.f && wide > room)
        label->setScale(room / wide);
    return label;
}

// The disabled background, size, zoom, position and parent that every
// factory's button gets.
template <class Button>
Button* finish(Button* button, CCNode* parent, float x, float y, int tag, float width, int zOrder, bool zoom)
{
    if (button == nullptr)
        return nullptr;
    button->setBackgroundSpriteForState(CCScale9Sprite::create(kDisabledBackground), CCControlStateDisabled);
    button->setPreferredSize(CCSize(width, kHeight));
    button->setZoomOnTouchDown(zoom);
    button->setPosition(CCPoint(x, y));
    // Without a parent the z-order is dropped and only the tag is kept; the caller then has to add
    // the button to a node itself.
    if (parent != nullptr)
        parent->addChild(button, zOrder, tag);
    else
        button->setTag(tag);
    return button;
}

} // namespace

KX9ControlButton* makeControlButton(CCNode* parent, const char* title, float x, float y, SEL_CCControlHandler action,
                                    CCObject* target, int tag, float width, int zOrder, bool zoom)
{
    KX9ControlButton* button = KX9ControlButton::create(titleLabel(title, width), CCScale9Sprite::create(kBackground));
    if (button != nullptr)
        button->addTargetWithActionForControlEvents(target, action, CCControlEventTouchUpInside);
    return finish(button, parent, x, y, tag, width, zOrder, zoom);
}

AC2Button* makeBoundButton(CCNode* parent, const char* title, float x, float y, const Crossroads::NetPath& path,
                           Crossroads::ControllerManager* manager, int tag, float width, int zOrder, bool zoom)
{
    (void)width;
    // The title is fitted to the same 106 that finish gives the button, so the passed width
    // affects neither.
    AC2Button* button =
        AC2Button::create(titleLabel(title, kBoundWidth), CCScale9Sprite::create(kBackground), manager, path, 0.0, 1.0);
    return finish(button, parent, x, y, tag, kBoundWidth, zOrder, zoom);
}

AC2Button* makeButtonWithTarget(CCNode* parent, const char* title, float x, float y, const Crossroads::NetPath& path,
                                Crossroads::ControllerManager* manager, SEL_CCControlHandler action, CCObject* target,
                                int tag, float width, int zOrder, bool zoom)
{
    AC2Button* button = makeBoundButton(parent, title, x, y, path, manager, tag, width, zOrder, zoom);
    // The listener is added last, when the button is already bound and placed.
    if (button != nullptr)
        button->addTargetWithActionForControlEvents(target, action, CCControlEventTouchUpInside);
    return button;
}
