/*
 * Moves a node in a straight line from the position recorded in startWithTarget.
 */
#include "framework/CCMoveBy.h"

#include "framework/CCNode.h"

NS_CC_BEGIN

CCMoveBy* CCMoveBy::create(float duration, const CCPoint& deltaPosition)
{
    return ccCreate<CCMoveBy>([&](CCMoveBy* action) { return action->initWithDuration(duration, deltaPosition); });
}

bool CCMoveBy::initWithDuration(float duration, const CCPoint& deltaPosition)
{
    CCActionInterval::initWithDuration(duration);
    m_positionDelta = deltaPosition;
    return true;
}

void CCMoveBy::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
}

void CCMoveBy::update(float time)
{
    // Computed from the start each time, so rounding errors do not add up: start (10, 0), distance
    // (100, 0) and time 0.25 give (35, 0).
    if (m_pTarget)
        m_pTarget->setPosition(m_startPosition + m_positionDelta * time);
}

NS_CC_END
