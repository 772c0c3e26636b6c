/*
 * Sets the target's opacity to 255 × time, truncated, so time 0.5 gives 127; a target without
 * CCRGBAProtocol is left alone.
 */
#include "framework/CCFadeIn.h"

#include "framework/CCNode.h"
#include "framework/CCRGBAProtocol.h"

NS_CC_BEGIN

CCFadeIn* CCFadeIn::create(float duration)
{
    return ccCreate<CCFadeIn>([&](CCFadeIn* action) { return action->initWithDuration(duration); });
}

void CCFadeIn::update(float time)
{
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(m_pTarget))
        rgba->setOpacity(static_cast<GLubyte>(255.f * time));
}

NS_CC_END
