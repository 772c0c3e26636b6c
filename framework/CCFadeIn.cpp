#include "framework/CCFadeIn.h"

#include "framework/CCNode.h"
#include "framework/CCRGBAProtocol.h"

NS_CC_BEGIN

CCFadeIn* CCFadeIn::create(float duration)
{
    auto* action = new CCFadeIn();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

void CCFadeIn::update(float time)
{
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(m_pTarget))
        rgba->setOpacity(static_cast<GLubyte>(255.f * time));
}

NS_CC_END
