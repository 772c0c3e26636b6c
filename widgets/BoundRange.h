#pragma once

// The range rule of the bound sliders and meters: their bounds refuse to
// cross instead of moving each other (the plain controls move the other
// end), and a refused bound is kept.
//
// Safe from any thread (no state).

#include "device/AC2Exception.h"

namespace BoundRange {

// Throws AC2Exception "AC2Meter attempt to set min > max" for a minimum above the maximum.
inline void checkMinimum(float minimum, float maximum)
{
    if (minimum > maximum)
        throw AC2::AC2Exception("AC2Meter attempt to set min > max");
}

// Throws AC2Exception "AC2Meter attempt to set max < min" for a maximum below the minimum.
inline void checkMaximum(float maximum, float minimum)
{
    if (maximum < minimum)
        throw AC2::AC2Exception("AC2Meter attempt to set max < min");
}

} // namespace BoundRange
