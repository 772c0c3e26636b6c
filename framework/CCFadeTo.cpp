/*
 * Moves opacity in a straight line from the value found at the start to the one given at creation.
 */
#include "framework/CCFadeTo.h"

#include "framework/CCNode.h"
#include "framework/CCRGBAProtocol.h"

NS_CC_BEGIN

CCFadeTo* CCFadeTo::create(float duration, GLubyte opacity)
{
    return ccCreate<CCFadeTo>([&](CCFadeTo* action) { return action->initWithDuration(duration, opacity); });
}

bool CCFadeTo::initWithDuration(float duration, GLubyte opacity)
{
    CCActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

void CCFadeTo::startWithTarget(CCNode* target)
{
    CCActionInterval::startWithTarget(target);
    // Read here, not at creation, so earlier opacity changes count.
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(target))
        m_fromOpacity = rgba->getOpacity();
}

void CCFadeTo::update(float time)
{
    // From 200 to 100, time 0.25 gives 175.
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(m_pTarget))
        rgba->setOpacity(static_cast<GLubyte>(m_fromOpacity + (m_toOpacity - m_fromOpacity) * time));
}

NS_CC_END
