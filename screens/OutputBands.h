#pragma once

// Which output bands (high, mid, low) an output configuration of the unit
// has, as the crossover and output delay screens show them: 1 one band (high
// only), 2 one band with mono sub and 3 two bands (high and low), 4 two bands
// with mono sub and 5 three bands (all three). The mono sub and the second of
// two bands sit on the low controls.

#include <array>
#include <optional>

using OutputBandsShown = std::array<bool, 3>;

// Nothing for a configuration outside 1..5 (0 before one is loaded): the
// screens then leave their groups as they are.
inline std::optional<OutputBandsShown> outputBandsShown(int outputConfig)
{
    switch (outputConfig) {
    case 1: return OutputBandsShown{true, false, false};
    case 2:
    case 3: return OutputBandsShown{true, false, true};
    case 4:
    case 5: return OutputBandsShown{true, true, true};
    default: return std::nullopt;
    }
}
