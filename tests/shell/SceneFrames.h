#pragma once

// The program's frame loop driven by a test against a unit on loopback: a
// frame of 1/30 s on the director's manual clock (its poll brings the unit's
// answers), then a short real wait so that the answers can arrive.

#include "framework/CCDirector.h"

#include <chrono>
#include <functional>
#include <thread>

namespace kx9test {

// Frames until the condition holds (true) or the time is up (false).
inline bool sceneFramesUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace kx9test
