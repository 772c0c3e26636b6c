#pragma once

// Short time-outs for the links the process-wide manager makes, for tests
// that would otherwise wait the program's own bound on a unit: from before a
// test's first link to after its last.

#include "device/ControllerManager.h"
#include "device/LinkTimeouts.h"

#include <chrono>

namespace kx9test {

class ShortLinkTimeouts {
public:
    // A unit that owes an answer is given up after `answer`; a login waits a second.
    explicit ShortLinkTimeouts(std::chrono::milliseconds answer)
    {
        Crossroads::LinkTimeouts timeouts;
        timeouts.login = std::chrono::milliseconds(1000);
        timeouts.answer = answer;
        Crossroads::ControllerManager::instance()->setLinkTimeouts(timeouts);
    }
    ~ShortLinkTimeouts() { Crossroads::ControllerManager::instance()->setLinkTimeouts(Crossroads::LinkTimeouts()); }
    ShortLinkTimeouts(const ShortLinkTimeouts&) = delete;
    ShortLinkTimeouts& operator=(const ShortLinkTimeouts&) = delete;
};

} // namespace kx9test
