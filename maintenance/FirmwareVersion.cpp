#include "maintenance/FirmwareVersion.h"

#include <cctype>
#include <climits>
#include <cstddef>

namespace {

// One scanf "%d": blanks, an optional sign, then at least one digit.
bool readNumber(const std::string& text, std::size_t& at, int& value)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return false;
    long long magnitude = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        // Growth stops once the magnitude passes INT_MAX, so long long cannot overflow, yet the
        // loop still consumes the remaining digits. "99999999999.1" thus gives INT_MAX and leaves
        // the position on the dot.
        if (magnitude <= INT_MAX)
            magnitude = magnitude * 10 + (text[at] - '0');
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    value = signedValue > INT_MAX ? INT_MAX : signedValue < INT_MIN ? INT_MIN : static_cast<int>(signedValue);
    return true;
}

} // namespace

FirmwareVersion::FirmwareVersion(const std::string& text)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != '.')
                return;
            ++at;
        }
        if (!readNumber(text, at, numbers[i]))
            return;
    }
}

bool FirmwareVersion::isOlderThan(const FirmwareVersion& other) const
{
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] != other.numbers[i])
            return numbers[i] < other.numbers[i];
    }
    return false;
}

std::string FirmwareVersion::toString() const
{
    return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." + std::to_string(numbers[2]) + "." +
           std::to_string(numbers[3]);
}
