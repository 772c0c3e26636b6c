/*
 * Moves the target's x and y scale in a straight line from the values found at the start to the
 * end values given at creation.
 */
#include "framework/CCScaleTo.h"

#include "framework/CCNode.h"

NS_CC_BEGIN

CCScaleTo* CCScaleTo::create(float duration, float scale)
{
    return create(duration, scale, scale);
}

CCScaleTo* CCScaleTo::create(float duration, float scaleX, float scaleY)
{
    return ccCreate<CCScaleTo>([&](CCScaleTo* action) { return action->initWithDuration(duration, scaleX, scaleY); });
}

bool CCScaleTo::initWithDuration(float duration, float scaleX, float scaleY)
{
    CCActionInterval::initWithDuration(duration);
    m_fEndScaleX = scaleX;
    m_fEndScaleY = scaleY;
    return true;
}

void CCScaleTo::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    // Read at the start, not at creation, so the action begins from whatever scale the target has
    // by then.
    m_fStartScaleX = target->getScaleX();
    m_fStartScaleY = target->getScaleY();
}

void CCScaleTo::update(float time)
{
    if (!m_pTarget)
        return;
    // From 1 to 3 at time 0.25 gives 1.5. Working from the start value each time keeps rounding
    // errors from adding up.
    m_pTarget->setScaleX(m_fStartScaleX + (m_fEndScaleX - m_fStartScaleX) * time);
    m_pTarget->setScaleY(m_fStartScaleY + (m_fEndScaleY - m_fStartScaleY) * time);
}

NS_CC_END
