#pragma once

#include <array>
#include <string>

// A firmware version of four numbers ("1.2.0.7") and, for a release read from the
// firmware descriptor, the address of its image.
class FirmwareVersion {
public:
    // 0.0.0.0 without an image address.
    FirmwareVersion() = default;
    // Reads "%d.%d.%d.%d" as scanf would (blanks and a sign before each number);
    // the numbers the text does not supply stay 0, and a number beyond the range
    // of int stops at its limit.
    explicit FirmwareVersion(const std::string& text);

    // Compares the four numbers in order; the image address takes no part.
    bool isOlderThan(const FirmwareVersion& other) const;
    bool sameNumbers(const FirmwareVersion& other) const { return numbers == other.numbers; }
    std::string toString() const;

    std::array<int, 4> numbers{};
    std::string imageUrl;
};
