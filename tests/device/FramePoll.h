#pragma once

// Polling the controller manager the way the program's frame loop does, for
// tests against a running link: values reach handles and controls only there.

#include "device/ControllerManager.h"

#include <chrono>
#include <functional>
#include <thread>

namespace kx9test {

// Polls until the condition holds (true) or the time is up (false).
inline bool pollUntil(Crossroads::ControllerManager& manager, const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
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

inline void pollFor(Crossroads::ControllerManager& manager, std::chrono::milliseconds duration)
{
    pollUntil(manager, [] { return false; }, duration);
}

} // namespace kx9test
