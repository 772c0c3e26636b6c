/*
 * Converts doubles in a fixed order: reject unusable numbers, truncate or clamp while still in
 * double, and cast last, because casting a value outside the target's range is undefined. Text
 * goes through strtod and then takes the same path by way of toFloat.
 */
#include "widgets/UnitValue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace UnitValue {

namespace {

constexpr double kFloatMax = std::numeric_limits<float>::max();

bool finiteAsFloat(double value)
{
    // NaN fails both comparisons.
    return value >= -kFloatMax && value <= kFloatMax;
}

// Adding +0 turns -0 into 0: a control shows no "-0.00".
float shown(double value)
{
    return static_cast<float>(value) + 0.0f;
}

} // namespace

std::optional<float> toFloat(double value)
{
    if (!finiteAsFloat(value))
        return std::nullopt;
    return shown(value);
}

std::optional<int> toInt(double value, int low, int high)
{
    if (!finiteAsFloat(value))
        return std::nullopt;
    // Truncated first, held to the range in double, and only then converted.
    const double whole = std::trunc(value);
    // With a 32-bit int both bounds are exact in double, so 3e9 under the default range becomes
    // exactly INT_MAX.
    return static_cast<int>(std::min(std::max(whole, static_cast<double>(low)), static_cast<double>(high)));
}

std::optional<std::size_t> toIndex(double value, std::size_t count, int first)
{
    if (!finiteAsFloat(value))
        return std::nullopt;
    const double entry = std::trunc(value) - static_cast<double>(first);
    // With first 1 and count 100, 100.9 gives entry 99, while 0.5 truncates to 0, gives -1 and is
    // refused.
    if (!(entry >= 0.0) || entry >= static_cast<double>(count))
        return std::nullopt;
    return static_cast<std::size_t>(entry);
}

std::optional<float> limited(double value, float low, float high)
{
    if (!finiteAsFloat(value))
        return std::nullopt;
    return shown(std::min(std::max(value, static_cast<double>(low)), static_cast<double>(high)));
}

std::optional<float> toCoordinate(double value, float low, float high)
{
    // Float's range is not tested here: 1e308 passes and the clamp brings it to high.
    if (!std::isfinite(value))
        return std::nullopt;
    return shown(std::min(std::max(value, static_cast<double>(low)), static_cast<double>(high)));
}

std::optional<float> leadingNumber(const char* text, const char** end)
{
    char* stop = nullptr;
    const double value = std::strtod(text, &stop);
    if (end != nullptr)
        *end = stop;
    return toFloat(value);
}

bool isNotFiniteNumberText(const char* text)
{
    const char* start = text;
    while (std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    const char* stop = nullptr;
    if (leadingNumber(start, &stop))
        return false; // a finite number, or none (which reads as 0)
    // Steps over a sign so that "-inf" counts as spelled in letters.
    const char* first = start + (*start == '+' || *start == '-' ? 1 : 0);
    const bool spelled = std::isalpha(static_cast<unsigned char>(*first)) != 0;
    const bool wordGoesOn = std::isalnum(static_cast<unsigned char>(*stop)) != 0 || *stop == '_';
    // "nano" is refused because the number stops before the "o"; "1e999Hz" counts, since it starts
    // with a digit.
    return !(spelled && wordGoesOn);
}

} // namespace UnitValue
