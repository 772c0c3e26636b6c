/*
 * Calls a member function on a target it retains. Each update hands over to execute, a virtual
 * method that does nothing if the target or the selector is null.
 */
#include "framework/CCCallFunc.h"

NS_CC_BEGIN

CCCallFunc* CCCallFunc::create(CCObject* selectorTarget, SEL_CallFunc selector)
{
    auto* action = new CCCallFunc();
    action->m_pSelectorTarget = selectorTarget;
    action->m_pCallFunc = selector;
    CC_SAFE_RETAIN(selectorTarget);
    action->autorelease();
    return action;
}

CCCallFunc::~CCCallFunc()
{
    CC_SAFE_RELEASE(m_pSelectorTarget);
}

void CCCallFunc::update(float time)
{
    (void)time;
    execute();
}

void CCCallFunc::execute()
{
    if (m_pSelectorTarget && m_pCallFunc)
        (m_pSelectorTarget->*m_pCallFunc)();
}

NS_CC_END
