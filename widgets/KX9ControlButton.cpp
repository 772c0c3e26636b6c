/*
 * Derives a push button's look from its enabled, selected and highlighted flags. The setters for
 * selection and highlight first adjust the stored state where the flags allow it, then let the
 * base class record the flag. A new layout follows, which picks the background through
 * getBackgroundSpriteForState().
 */
#include "widgets/KX9ControlButton.h"

#include "framework/CCScaleTo.h"

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

constexpr GLubyte kEnabledOpacity = 255;
constexpr GLubyte kDisabledOpacity = 100;

} // namespace

KX9ControlButton* KX9ControlButton::create(CCNode* label, CCScale9Sprite* background)
{
    KX9ControlButton* button = ccCreate<KX9ControlButton>(
        [&](KX9ControlButton* b) { return b->initWithLabelAndBackgroundSprite(label, background); });
    // Done after the initialisation, so that this setting is the one that stands.
    if (button != nullptr)
        button->setZoomOnTouchDown(false);
    return button;
}

KX9ControlButton* KX9ControlButton::createWithBackground(CCScale9Sprite* background)
{
    KX9ControlButton* button =
        ccCreate<KX9ControlButton>([&](KX9ControlButton* b) { return b->initWithBackgroundSprite(background); });
    if (button != nullptr)
        button->setZoomOnTouchDown(false);
    return button;
}

void KX9ControlButton::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    needsLayout();
    setOpacity(enabled ? kEnabledOpacity : kDisabledOpacity);
}

void KX9ControlButton::setSelected(bool selected)
{
    // Unselecting a pressed button leaves the stored state alone; on an enabled button the later
    // setHighlighted(false) moves it to normal.
    if (selected)
        m_eState = CCControlStateSelected;
    else if (!isHighlighted() && isEnabled())
        m_eState = CCControlStateNormal;
    CCControl::setSelected(selected);
    needsLayout();
}

void KX9ControlButton::setHighlighted(bool highlighted)
{
    if (highlighted)
        m_eState = CCControlStateHighlighted;
    else if (isEnabled())
        m_eState = isSelected() ? CCControlStateSelected : CCControlStateNormal;
    CCControl::setHighlighted(highlighted);
    // Ends a zoom still running, so a quick press and release cannot leave two scale actions
    // working against each other.
    stopActionByTag(kZoomActionTag);
    // The layout must follow the base call, because the choice of background reads the flag stored
    // there.
    needsLayout();
    if (getZoomOnTouchDown()) {
        const float scale = isHighlighted() && isEnabled() && !isSelected() ? 1.1f : 1.0f;
        CCAction* zoom = CCScaleTo::create(0.05f, scale);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

CCScale9Sprite* KX9ControlButton::getBackgroundSpriteForState(CCControlState state)
{
    if (isEnabled()) {
        if (isHighlighted())
            state = CCControlStateHighlighted;
        else if (isSelected())
            state = CCControlStateSelected;
        else
            state = CCControlStateNormal;
    }
    return CCControlButton::getBackgroundSpriteForState(state);
}
