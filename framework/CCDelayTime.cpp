/*
 * Creates an interval action whose update does nothing, leaving just its duration.
 */
#include "framework/CCDelayTime.h"

NS_CC_BEGIN

CCDelayTime* CCDelayTime::create(float duration)
{
    return ccCreate<CCDelayTime>([&](CCDelayTime* action) { return action->initWithDuration(duration); });
}

NS_CC_END
