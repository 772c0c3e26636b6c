#pragma once

#include "device/ControllerManager.h"

#include <chrono>
#include <functional>
#include <thread>

namespace kx9test {

// Polls the manager the way the frame loop does until the condition holds
// (checked after each poll) or the time is up.
inline bool pollUntil(Crossroads::ControllerManager& manager, const std::function<bool()>& done,
                      std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        manager.poll();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace kx9test
