/*
 * Creates autoreleased invocations and calls the stored action with the sender and the event the
 * invocation was registered with.
 */
#include "framework/CCInvocation.h"

NS_CC_EXT_BEGIN

CCInvocation* CCInvocation::create(cocos2d::CCObject* target, SEL_CCControlHandler action,
                                   CCControlEvent controlEvent)
{
    auto* invocation = new CCInvocation(target, action, controlEvent);
    // A caller that keeps the invocation must retain it.
    invocation->autorelease();
    return invocation;
}

void CCInvocation::invoke(cocos2d::CCObject* sender)
{
    if (m_target && m_action)
        (m_target->*m_action)(sender, m_controlEvent);
}

NS_CC_EXT_END
