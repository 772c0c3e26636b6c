/*
 * Turns a destination into a distance at the start and leaves the movement to CCMoveBy::update.
 */
#include "framework/CCMoveTo.h"

#include "framework/CCNode.h"

NS_CC_BEGIN

CCMoveTo* CCMoveTo::create(float duration, const CCPoint& position)
{
    return ccCreate<CCMoveTo>([&](CCMoveTo* action) { return action->initWithDuration(duration, position); });
}

bool CCMoveTo::initWithDuration(float duration, const CCPoint& position)
{
    CCActionInterval::initWithDuration(duration);
    m_endPosition = position;
    return true;
}

void CCMoveTo::startWithTarget(CCNode* target)
{
    CCMoveBy::startWithTarget(target);
    // Depends on where the target stands now: from (40, 50) to (100, 50) gives (60, 0).
    m_positionDelta = m_endPosition - target->getPosition();
}

NS_CC_END
