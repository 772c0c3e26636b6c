/*
 * Turns one stored value into the text, units, percent and raw strings of the protocol and reads
 * such input back. Numeric and enumeration input ends in setUnits, which clamps it and stores it
 * in units_; setPercent, bump and the text readers only convert to units first. The form methods
 * go the other way and derive their string from units_ or text_ on every call. An odd form
 * overrides the string of its own representation until setUnits, or setText on a string, clears
 * all of them.
 */
#include "tests/sim/StateVariable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kx9sim {

namespace {

// Speed of sound used to show a delay as a distance.
constexpr double kMetresPerMs = 0.343;
constexpr double kMetresPerFoot = 0.3048;

// The format must take exactly one double, the only argument passed. snprintf returns the length
// it wanted to write, so that length is limited to the 127 characters the buffer can hold before
// the copy.
std::string printed(const char* format, double value)
{
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n < 0) {
        return std::string();
    }
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

} // namespace

// 2.0 prints as "2.000000": the last character other than 0 is the point itself, so the cut moves
// one place left and leaves "2". For 1.5 the cut falls after the 5.
std::string StateVariable::numberText(double value)
{
    std::string text = printed("%.6f", value);
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        std::size_t end = text.find_last_not_of('0');
        if (end == point) {
            end = point - 1;
        }
        text.erase(end + 1);
    }
    // A tiny negative such as -0.0000004 prints as "-0.000000" and is trimmed to "-0"; dropping
    // the sign gives zero a single spelling.
    if (text == "-0") {
        text = "0";
    }
    return text;
}

// Follows the printf order of flags, width, precision and letter. A * or a length modifier in
// between ends up at the letter check and is refused, so printf cannot be made to read an extra
// argument.
bool StateVariable::validFormat(const std::string& format)
{
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            continue;
        }
        while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr) {
            ++i;
        }
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
            ++i;
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
                ++i;
            }
        }
        if (i >= format.size() || std::strchr("fFeEgG", format[i]) == nullptr) {
            return false;
        }
        ++conversions;
    }
    return conversions == 1;
}

// Refuses nan, inf and numbers too large for a double, which strtod returns as infinity. On
// failure value and used keep their old contents. Text after the number is accepted; a caller that
// minds compares used with the length.
bool StateVariable::readNumber(const std::string& text, double& value, std::size_t* used)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(number)) {
        return false;
    }
    value = number;
    if (used != nullptr) {
        *used = static_cast<std::size_t>(end - begin);
    }
    return true;
}

double StateVariable::clamp(double units) const
{
    double v = std::min(std::max(units, minimum), maximum);
    if (kind == Kind::Int) {
        v = std::round(v);
    }
    // An enumeration ignores minimum and maximum: its units are an entry index, rounded and held
    // between 0 and the last entry. With three entries, 6 becomes 2.
    if (kind == Kind::Enum) {
        const double last = entries.empty() ? 0.0 : static_cast<double>(entries.size() - 1);
        v = std::min(std::max(std::round(units), 0.0), last);
    }
    return v;
}

bool StateVariable::anyOdd() const
{
    for (const std::string& form : oddForms_) {
        if (!form.empty()) {
            return true;
        }
    }
    return false;
}

std::string StateVariable::textForm() const
{
    if (!odd(Form::Text).empty()) {
        return odd(Form::Text);
    }
    switch (kind) {
    case Kind::String:
        return text_;
    case Kind::Enum: {
        const auto index = static_cast<std::size_t>(units_);
        return index < entries.size() ? entries[index] : std::string();
    }
    case Kind::Int:
    case Kind::Float:
        break;
    }
    if (format == "delay") {
        return delayText();
    }
    if (format.empty()) {
        return kind == Kind::Int ? printed("%.0f", units_) : numberText(units_);
    }
    // Relies on format having passed validFormat, which SvTable checks when it reads the field.
    return printed(format.c_str(), units_);
}

std::string StateVariable::unitsForm() const
{
    if (!odd(Form::Units).empty()) {
        return odd(Form::Units);
    }
    return kind == Kind::String ? std::string("0") : numberText(units_);
}

// -20 in the range -60 to 0 gives 40 * 100 / 60 = 66.666667. Entries spread evenly over 0 to 100,
// so index 2 of five is 50. A single entry or a range without width stays at 0, which avoids
// dividing by zero.
std::string StateVariable::percentForm() const
{
    if (!odd(Form::Percent).empty()) {
        return odd(Form::Percent);
    }
    double percent = 0.0;
    if (kind == Kind::Enum) {
        if (entries.size() > 1) {
            percent = units_ * 100.0 / static_cast<double>(entries.size() - 1);
        }
    } else if (kind != Kind::String && maximum > minimum) {
        percent = (units_ - minimum) * 100.0 / (maximum - minimum);
    }
    return numberText(percent);
}

std::string StateVariable::rawForm() const
{
    if (!odd(Form::Raw).empty()) {
        return odd(Form::Raw);
    }
    return kind == Kind::String ? text_ : numberText(units_);
}

std::string StateVariable::stepForm() const
{
    return numberText(kind == Kind::Enum ? 1.0 : step);
}

bool StateVariable::setUnits(double units)
{
    // Has to be read before clearOdd. Ending an odd form counts as a change of a number even when
    // the number stays the same, because the reported string differs.
    const bool wasOdd = anyOdd();
    clearOdd();
    if (kind == Kind::String) {
        return false;
    }
    const double v = clamp(units);
    const bool changed = wasOdd || v != units_;
    units_ = v;
    return changed;
}

// Inverse of percentForm: 25 in the range -60 to 0 gives -45, and 50 on three entries gives index
// 1.
bool StateVariable::setPercent(double percent)
{
    switch (kind) {
    case Kind::String:
        return false;
    case Kind::Enum: {
        const double last = entries.empty() ? 0.0 : static_cast<double>(entries.size() - 1);
        return setUnits(percent * last / 100.0);
    }
    case Kind::Int:
    case Kind::Float:
        break;
    }
    return setUnits(minimum + percent * (maximum - minimum) / 100.0);
}

bool StateVariable::setText(const std::string& text)
{
    double number = 0.0;
    switch (kind) {
    case Kind::String: {
        const bool changed = anyOdd() || text != text_;
        clearOdd();
        text_ = text;
        return changed;
    }
    case Kind::Enum: {
        // Entry names are tried before numbers, so an entry spelled "1" wins over index 1. Text
        // that is neither never reaches setUnits, which leaves odd forms in place too.
        const auto found = std::find(entries.begin(), entries.end(), text);
        if (found != entries.end()) {
            return setUnits(static_cast<double>(found - entries.begin()));
        }
        return readNumber(text, number) && setUnits(number);
    }
    case Kind::Int:
    case Kind::Float:
        break;
    }
    if (format == "delay") {
        return setDelayText(text);
    }
    return readNumber(text, number) && setUnits(number);
}

bool StateVariable::bump(double steps)
{
    return setUnits(units_ + steps * (kind == Kind::Enum ? 1.0 : step));
}

std::string StateVariable::delayText() const
{
    const double metres = units_ * kMetresPerMs;
    return printed("%.2fms", units_) + printed("/%.2fft", metres / kMetresPerFoot) +
           printed("/%.2fm", metres);
}

// Only the leading number and the start of its unit count, so the output of delayText reads back
// as its milliseconds: "10.00ms/11.25ft/3.43m" gives 10.
bool StateVariable::setDelayText(const std::string& text)
{
    double number = 0.0;
    std::size_t used = 0;
    if (!readNumber(text, number, &used)) {
        return false;
    }
    std::string unit = text.substr(used);
    // When only blanks are left, find_first_not_of gives npos and erase empties the unit, which
    // then means milliseconds.
    unit.erase(0, unit.find_first_not_of(' '));
    std::transform(unit.begin(), unit.end(), unit.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Milliseconds unless the unit names feet or metres ("ms" and "mi..." are milliseconds).
    if (!unit.empty() && unit[0] == 'f') {
        // 3 ft is 0.9144 m, and 0.9144 / 0.343 gives 2.67 ms.
        number = number * kMetresPerFoot / kMetresPerMs;
    } else if (!unit.empty() && unit[0] == 'm' && unit.compare(0, 2, "ms") != 0 &&
               unit.compare(0, 2, "mi") != 0) {
        number = number / kMetresPerMs;
    }
    return setUnits(number);
}

} // namespace kx9sim
