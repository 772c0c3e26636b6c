/*
 * Sets the target's opacity to 255 × (1 − time), truncated, so time 0.25 gives 191; targets
 * without CCRGBAProtocol are skipped.
 */
#include "framework/CCFadeOut.h"

#include "framework/CCNode.h"
#include "framework/CCRGBAProtocol.h"

NS_CC_BEGIN

CCFadeOut* CCFadeOut::create(float duration)
{
    return ccCreate<CCFadeOut>([&](CCFadeOut* action) { return action->initWithDuration(duration); });
}

void CCFadeOut::update(float time)
{
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(m_pTarget))
        rgba->setOpacity(static_cast<GLubyte>(255.f * (1.f - time)));
}

NS_CC_END
