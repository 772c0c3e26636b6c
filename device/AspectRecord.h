#pragma once

#include "device/ZolValue.h"

#include <cstdint>

namespace Crossroads {

// The state of one aspect of one handle.
struct AspectRecord {
    bool setInFlight = false;      // a "set" was queued and its "setr" has not arrived
    bool asyncGetInFlight = false; // an "asyncget" was requested and not yet answered
    bool hasParked = false;        // parkedValue waits for the "setr"
    bool subscribed = false;       // subscribed, or polled in poll mode
    bool valid = false;            // a value from the unit was stored since creation or reset
    bool pollWaits = false;        // a poll chain waits in the manager's list for the next frame
    std::uint64_t askedInFrame = 0; // the manager's frame of the last "asyncget" queued (0: none)
    AC2::ZolValue value;
    AC2::ZolValue parkedValue;     // the newest value held back while a set is in flight
};

} // namespace Crossroads
