#pragma once

// The base of buttons, sliders and meters: a layer with control states, a
// targeted touch registration and per-event target/action lists.
//
// States: normal 1, highlighted 2, disabled 4, selected 8 (one at a time,
// getState), beside the three flags enabled, selected and highlighted.
// The plain setters only set their flag (setEnabled also the state normal
// or disabled) and ask for a layout pass through the virtual needsLayout;
// subclasses decide what a state looks like.
//
// Touch: registered (while on stage) as a targeted delegate at the touch
// priority, 1 after init, swallowing what it claims. isTouchInside tests the
// touch, taken to the parent's space, against the bounding box (edges
// included).
//
// Events: addTargetWithActionForControlEvents registers one invocation per
// event bit of the mask; sendActionsForControlEvents calls, bit by bit from
// the lowest, every invocation of that bit in the order of registration.
// Invocations added or removed by a handler take effect for the next send.
// Targets are not retained.
//
// Like every layer it ignores the anchor point for its position until told
// otherwise. Colour and opacity cascade to children.
//
// Threads: main thread only.

#include "framework/CCInvocation.h"
#include "framework/CCLayerRGBA.h"

#include <map>
#include <vector>

NS_CC_EXT_BEGIN

typedef unsigned int CCControlState;
enum {
    CCControlStateNormal = 1 << 0,
    CCControlStateHighlighted = 1 << 1,
    CCControlStateDisabled = 1 << 2,
    CCControlStateSelected = 1 << 3,
};

class CCControl : public cocos2d::CCLayerRGBA {
public:
    static CCControl* create();
    CCControl();
    ~CCControl() override;
    bool init() override;

    virtual CCControlState getState() const { return m_eState; }
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return m_bEnabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return m_bSelected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return m_bHighlighted; }
    // Whether every ancestor is visible.
    bool hasVisibleParents() const;
    // Refreshes the look after a change of state or content; nothing here.
    virtual void needsLayout();

    virtual void addTargetWithActionForControlEvents(cocos2d::CCObject* target, SEL_CCControlHandler action,
                                                     CCControlEvent controlEvents);
    // A null target and a null action remove every invocation of the events;
    // otherwise those matching the target (when given) and the action (when given).
    virtual void removeTargetWithActionForControlEvents(cocos2d::CCObject* target, SEL_CCControlHandler action,
                                                        CCControlEvent controlEvents);
    virtual void sendActionsForControlEvents(CCControlEvent controlEvents);

    // The touch in this node's space.
    virtual cocos2d::CCPoint getTouchLocation(cocos2d::CCTouch* touch);
    virtual bool isTouchInside(cocos2d::CCTouch* touch);

    void registerWithTouchDispatcher() override;
    bool drawsThroughBackendOnly() const override;

protected:
    CCControlState m_eState = CCControlStateNormal;
    bool m_bEnabled = true;
    bool m_bSelected = false;
    bool m_bHighlighted = false;

private:
    std::map<unsigned int, std::vector<CCInvocation*>> m_dispatchTable;  // retained
};

NS_CC_EXT_END
