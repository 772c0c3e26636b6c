/*
 * Turns frame times into a clamped progress for update, counting from 0 after each start.
 */
#include "framework/CCActionInterval.h"

#include <algorithm>
#include <cfloat>

NS_CC_BEGIN

bool CCActionInterval::initWithDuration(float duration)
{
    m_fDuration = std::max(duration, 0.f);
    m_elapsed = 0.f;
    m_bFirstTick = true;
    return true;
}

void CCActionInterval::startWithTarget(CCNode* target)
{
    CCFiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.f;
    m_bFirstTick = true;
}

void CCActionInterval::step(float dt)
{
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_elapsed = 0.f;
    } else {
        m_elapsed += dt;
    }
    // The floor avoids dividing by zero. With duration 2 and dt 0.5, update receives 0, 0.25, 0.5
    // and so on.
    const float t = m_elapsed / std::max(m_fDuration, FLT_EPSILON);
    update(std::max(0.f, std::min(1.f, t)));
}

NS_CC_END
