#pragma once

// What the program's application delegate implements.
//
// Threads: main thread only.

#include "framework/CCPlatformMacros.h"

NS_CC_BEGIN

class CCApplicationProtocol {
public:
    virtual ~CCApplicationProtocol() = default;
    // Once, when the loop starts; false ends the program at once.
    virtual bool applicationDidFinishLaunching() = 0;
    // Not called on a desktop: minimising keeps the program ticking (the
    // device link's queue must keep draining) and only skips drawing.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

NS_CC_END
