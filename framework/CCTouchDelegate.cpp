/*
 * Supplies defaults that claim no touch and ignore the rest, and unregisters a delegate on
 * destruction.
 */
#include "framework/CCTouchDelegate.h"

#include "framework/CCDirector.h"
#include "framework/CCTouchDispatcher.h"

NS_CC_BEGIN

CCTouchDelegate::~CCTouchDelegate()
{
    // A delegate may outlive the director; then there is no dispatcher to tell.
    if (CCDirector* director = CCDirector::currentDirector())
        director->getTouchDispatcher()->forgetDestroyedDelegate(this);
}

bool CCTouchDelegate::ccTouchBegan(CCTouch*, CCEvent*)
{
    return false;
}

void CCTouchDelegate::ccTouchMoved(CCTouch*, CCEvent*) {}
void CCTouchDelegate::ccTouchEnded(CCTouch*, CCEvent*) {}
void CCTouchDelegate::ccTouchCancelled(CCTouch*, CCEvent*) {}

NS_CC_END
