#pragma once

// A target and member selector registered for a control event, called with
// the sender and the event.
//
// Threads: main thread only.

#include "framework/CCObject.h"

NS_CC_EXT_BEGIN

// Bits of a control-event mask.
typedef unsigned int CCControlEvent;
enum {
    CCControlEventTouchDown = 1 << 0,
    CCControlEventTouchDragInside = 1 << 1,
    CCControlEventTouchDragOutside = 1 << 2,
    CCControlEventTouchDragEnter = 1 << 3,
    CCControlEventTouchDragExit = 1 << 4,
    CCControlEventTouchUpInside = 1 << 5,
    CCControlEventTouchUpOutside = 1 << 6,
    CCControlEventTouchCancel = 1 << 7,
    CCControlEventValueChanged = 1 << 8,
};

typedef void (cocos2d::CCObject::*SEL_CCControlHandler)(cocos2d::CCObject*, CCControlEvent);
#define cccontrol_selector(_SELECTOR) (static_cast<cocos2d::extension::SEL_CCControlHandler>(&_SELECTOR))

class CCInvocation : public cocos2d::CCObject {
public:
    static CCInvocation* create(cocos2d::CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent);
    CCInvocation(cocos2d::CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent)
        : m_target(target), m_action(action), m_controlEvent(controlEvent)
    {
    }

    // Calls the action on the target (nothing when either is null).
    void invoke(cocos2d::CCObject* sender);

    cocos2d::CCObject* getTarget() const { return m_target; }
    SEL_CCControlHandler getAction() const { return m_action; }
    CCControlEvent getControlEvent() const { return m_controlEvent; }

private:
    // Not retained: a control's targets are its owners.
    cocos2d::CCObject* m_target;
    SEL_CCControlHandler m_action;
    CCControlEvent m_controlEvent;
};

NS_CC_EXT_END
