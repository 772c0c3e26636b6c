#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace AC2 {

// How a floating value becomes text. Every floating protocol value uses the
// default: six decimals, trailing zeros (and a bare point) removed.
class StringFormat {
public:
    static constexpr std::uint32_t kTrimZeros = 1u << 0;
    static constexpr std::uint32_t kExponent = 1u << 1;
    // The formatted text is cut to this many characters, except that the cut
    // never removes digits before the decimal point (nor the exponent).
    static constexpr std::size_t kMaxLength = 19;

    StringFormat() = default;
    StringFormat(std::int32_t precision, std::uint32_t flags) : precision_(precision), flags_(flags) {}
    StringFormat(const StringFormat&) = default;
    StringFormat& operator=(const StringFormat&) = default;
    virtual ~StringFormat() = default;

    // Text form of a format: an optional "." and the precision, then "f" or
    // "e", then flag letters ("Z" trims zeros).
    virtual void read(std::istream& in);
    virtual void write(std::ostream& out) const;
    virtual void acceptFlag(char letter);
    virtual void writeFlags(std::ostream& out) const;

    std::string format(double value) const;
    void appendTo(std::string& out, double value) const;

    std::int32_t precision() const { return precision_; }
    std::uint32_t flags() const { return flags_; }

private:
    std::int32_t precision_ = 6;
    std::uint32_t flags_ = kTrimZeros;
};

} // namespace AC2
