/*
 * Forwards start, stop and step to one inner interval action and starts it anew whenever it
 * reports done. The inner action is retained in create and released in the destructor.
 */
#include "framework/CCRepeatForever.h"

NS_CC_BEGIN

CCRepeatForever* CCRepeatForever::create(CCActionInterval* action)
{
    if (!action)
        return nullptr;
    auto* repeat = new CCRepeatForever();
    repeat->m_pInnerAction = action;
    action->retain();
    repeat->autorelease();
    return repeat;
}

CCRepeatForever::~CCRepeatForever()
{
    CC_SAFE_RELEASE(m_pInnerAction);
}

void CCRepeatForever::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void CCRepeatForever::stop()
{
    m_pInnerAction->stop();
    CCActionInterval::stop();
}

void CCRepeatForever::step(float dt)
{
    m_pInnerAction->step(dt);
    // A zero-length inner action would spin forever; it restarts once per frame.
    if (m_pInnerAction->isDone() && m_pTarget) {
        // Read before the restart, which begins a new count. A round of 1 s that has reached 1.25
        // s hands 0.25 s to the next round.
        const float overshoot = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
        m_pInnerAction->stop();
        m_pInnerAction->startWithTarget(m_pTarget);
        m_pInnerAction->step(0.f);
        if (overshoot > 0.f)
            m_pInnerAction->step(overshoot);
    }
}

NS_CC_END
