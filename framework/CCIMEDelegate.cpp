/*
 * Forwards registration and attachment to the one shared dispatcher, which holds all the state;
 * the delegate itself keeps none.
 */
#include "framework/CCIMEDelegate.h"

#include "framework/CCIMEDispatcher.h"

NS_CC_BEGIN

CCIMEDelegate::CCIMEDelegate()
{
    CCIMEDispatcher::sharedDispatcher()->addDelegate(this);
}

CCIMEDelegate::~CCIMEDelegate()
{
    // existingDispatcher does not create a dispatcher, so destruction can only unregister.
    if (CCIMEDispatcher* dispatcher = CCIMEDispatcher::existingDispatcher())
        dispatcher->removeDelegate(this);
}

bool CCIMEDelegate::attachWithIME()
{
    return CCIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool CCIMEDelegate::detachWithIME()
{
    return CCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

NS_CC_END
