#pragma once

#include <cstdint>

namespace AC2 {
class ZolStream;
}

namespace AC2Temp {

// The key of one value stored in a preset. The three numbers come from the
// unit's own preset files and are written back unchanged; the program never
// interprets them.
class LocalSVAddress {
public:
    LocalSVAddress() = default;
    LocalSVAddress(std::uint8_t first, std::uint32_t second, std::uint16_t third)
        : first(first), second(second), third(third)
    {
    }

    std::uint8_t first = 0;
    std::uint32_t second = 0;
    std::uint16_t third = 0;

    // First number first, then the second, then the third: the order of the
    // entries in a preset file.
    friend bool operator<(const LocalSVAddress& a, const LocalSVAddress& b)
    {
        if (a.first != b.first)
            return a.first < b.first;
        if (a.second != b.second)
            return a.second < b.second;
        return a.third < b.third;
    }
    friend bool operator==(const LocalSVAddress& a, const LocalSVAddress& b)
    {
        return a.first == b.first && a.second == b.second && a.third == b.third;
    }
};

// In a stream the third number comes first: UWord third, UByte first, ULong second.
AC2::ZolStream& operator<<(AC2::ZolStream& stream, const LocalSVAddress& address);
AC2::ZolStream& operator>>(AC2::ZolStream& stream, LocalSVAddress& address);

} // namespace AC2Temp
