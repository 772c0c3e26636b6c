#pragma once

// Numbers from the unit on their way into a control: the one rule for every
// place where such a number becomes a float to show, an int, an index, a size
// or a coordinate.
//
// A number that is not finite in single precision (NaN, an infinity, or a
// double beyond float's range such as 1e308) is not used at all: whatever it
// would have set keeps its last valid state. A finite number is limited to
// the range of its use before it is converted, so that no conversion is ever
// undefined and nothing is drawn out of all proportion to the screen; -0
// comes out as 0.
//
// Threads: any; the functions keep no state.

#include <climits>
#include <cstddef>
#include <optional>

namespace UnitValue {

// The number in single precision; nothing when it is not finite there.
std::optional<float> toFloat(double value);

// The whole number toward zero, held to [low, high]; nothing when the number
// is not finite in single precision.
std::optional<int> toInt(double value, int low = INT_MIN, int high = INT_MAX);

// The entry that a number names in a list of `count` entries whose first is
// called `first` (slot numbers 1 to 100: first 1). Truncated toward zero like
// toInt; nothing when it names no entry.
std::optional<std::size_t> toIndex(double value, std::size_t count, int first = 0);

// The number held to [low, high]; nothing when it is not finite in single precision.
std::optional<float> limited(double value, float low, float high);

// A position or length drawn from a unit's number, held to the bounds of
// the drawing it belongs to (a plot, a track, the room a bar has on the
// screen: see ScreenReach); nothing when the number is not finite (compute
// products in double, so that only the unit's own number decides). Bounds
// the wrong way round give `high`.
std::optional<float> toCoordinate(double value, float low, float high);

// The decimal number at the start of a text (blanks before it allowed), read
// as the usual text-to-number conversion reads it (a text without one reads
// as 0); nothing when the number is not finite in single precision. `end`,
// when given, receives where the number ends (the text itself when it has none).
std::optional<float> leadingNumber(const char* text, const char** end = nullptr);

// Whether a text the unit shows for a number ("-inf dB", "nan", "1e+308 Hz")
// reads as a number that is not finite in single precision: blanks, then a
// number as leadingNumber reads it. A number spelled in letters (nan, inf,
// infinity) counts only as a word of its own, so "Nancy" or "Inferno" is no
// number at all.
bool isNotFiniteNumberText(const char* text);

} // namespace UnitValue
