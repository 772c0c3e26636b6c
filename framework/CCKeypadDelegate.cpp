/*
 * Unregisters a delegate on destruction, provided a director still exists to supply the keypad
 * dispatcher.
 */
#include "framework/CCKeypadDelegate.h"

#include "framework/CCDirector.h"
#include "framework/CCKeypadDispatcher.h"

NS_CC_BEGIN

CCKeypadDelegate::~CCKeypadDelegate()
{
    if (CCDirector* director = CCDirector::currentDirector())
        director->getKeypadDispatcher()->forgetDestroyedDelegate(this);
}

NS_CC_END
