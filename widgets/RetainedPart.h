#pragma once

// The parts a control keeps retained while they are set (sprites of a
// slider or a meter): the new part is retained before the old one is
// released, so setting the same part again is safe.
//
// Threads: main thread only (reference counts).

#include "framework/CCObject.h"

template <class Part>
void replaceRetained(Part*& slot, Part* part)
{
    if (slot == part)
        return;
    CC_SAFE_RETAIN(part);
    CC_SAFE_RELEASE(slot);
    slot = part;
}
