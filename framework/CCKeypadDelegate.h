#pragma once

// Receives the back key (Escape) and the menu key (F2 or the Menu key).
// Destroying a delegate unregisters it.
//
// Threads: main thread only.

#include "framework/CCPlatformMacros.h"

NS_CC_BEGIN

class CCKeypadDelegate {
public:
    CCKeypadDelegate() = default;
    CCKeypadDelegate(const CCKeypadDelegate&) = delete;
    CCKeypadDelegate& operator=(const CCKeypadDelegate&) = delete;
    virtual ~CCKeypadDelegate();

    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

NS_CC_END
