#pragma once

// Receives touches from the touch dispatcher (targeted delegates only): a
// delegate claims a touch by returning true from ccTouchBegan and then gets
// its moves and its end. Destroying a delegate unregisters it.
//
// Threads: main thread only.

#include "framework/CCPlatformMacros.h"

NS_CC_BEGIN

class CCEvent;
class CCTouch;

class CCTouchDelegate {
public:
    CCTouchDelegate() = default;
    CCTouchDelegate(const CCTouchDelegate&) = delete;
    CCTouchDelegate& operator=(const CCTouchDelegate&) = delete;
    virtual ~CCTouchDelegate();

    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event);
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event);
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event);
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event);
};

NS_CC_END
