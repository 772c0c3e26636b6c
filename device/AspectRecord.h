#pragma once

#include "device/ZolValue.h"

namespace Crossroads {

// The state of one aspect of one handle.
struct AspectRecord {
    bool setInFlight = false;      // a "set" was queued and its "setr" has not arrived
    bool asyncGetInFlight = false; // an "asyncget" was requested and not yet answered
    bool hasParked = false;        // parkedValue waits for the "setr"
    bool subscribed = false;       // subscribed, or polled in poll mode
    bool valid = false;            // a value from the unit was stored since creation or reset
    AC2::ZolValue value;
    AC2::ZolValue parkedValue;     // the newest value held back while a set is in flight
};

} // namespace Crossroads
