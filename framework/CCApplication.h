#pragma once

// The application: constructing the program's delegate (a subclass) makes it
// the shared application; run() drives the frame loop until the director is
// told to end.
//
// Threads: main thread only.

#include "framework/CCApplicationProtocol.h"

NS_CC_BEGIN

class CCApplication : public CCApplicationProtocol {
public:
    CCApplication();
    CCApplication(const CCApplication&) = delete;
    CCApplication& operator=(const CCApplication&) = delete;
    ~CCApplication() override;

    static CCApplication* sharedApplication();

    // applicationDidFinishLaunching, then frames (CCDirector::mainLoop), each
    // followed by a sleep to the director's animation interval, until
    // CCDirector::end. Then the scene ends and the window closes. Returns the
    // process exit code: 0, or 1 when the window could not be opened.
    int run();
};

NS_CC_END
