#include "framework/CCDelayTime.h"

NS_CC_BEGIN

CCDelayTime* CCDelayTime::create(float duration)
{
    auto* action = new CCDelayTime();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

NS_CC_END
