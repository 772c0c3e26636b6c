#pragma once

// The scheduled updates of the main scene and of every screen run through
// this: an exception, of any type, that escapes an update is dropped without a
// message and the next tick runs as usual, so that one bad value from the unit
// can never stop the frame loop.

template <class Call>
void swallowExceptions(Call&& call) noexcept
{
    try {
        call();
    } catch (...) {
    }
}
