/*
 * Converts a number format to and from its text form and applies it to doubles. read() and write()
 * mirror each other, and each passes the flag letters to a virtual method, so a subclass with more
 * letters must override both. format() wraps appendTo(), which does the printing.
 */
#include "device/StringFormat.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace AC2 {

namespace {

// Digits past this many decimals can only ever be cut off again.
constexpr std::int32_t kMaxUsefulPrecision = 100;

} // namespace

void StringFormat::read(std::istream& in)
{
    // Flags restart from zero, but the precision survives unless the text opens with a point: a
    // lone "e" keeps it and turns zero trimming off.
    flags_ = 0;
    if (in.peek() == '.') {
        in.get();
        in >> precision_;
    }
    const int kind = in.peek();
    if (kind == 'f') {
        in.get();
        flags_ &= ~kExponent;
    } else if (kind == 'e') {
        in.get();
        flags_ |= kExponent;
    }
    char letter;
    while (in.get(letter))
        acceptFlag(letter);
}

void StringFormat::write(std::ostream& out) const
{
    out << '.' << precision_ << ((flags_ & kExponent) ? 'e' : 'f');
    writeFlags(out);
}

void StringFormat::acceptFlag(char letter)
{
    if (letter == 'Z')
        flags_ |= kTrimZeros;
}

void StringFormat::writeFlags(std::ostream& out) const
{
    if (flags_ & kTrimZeros)
        out << 'Z';
}

std::string StringFormat::format(double value) const
{
    std::string out;
    appendTo(out, value);
    return out;
}

void StringFormat::appendTo(std::string& out, double value) const
{
    const bool exponent = (flags_ & kExponent) != 0;
    const char* const conversion = exponent ? "%.*e" : "%.*f";
    const int precision = std::min(precision_, kMaxUsefulPrecision);

    char small[64];
    std::vector<char> large;
    const char* text = small;
    std::size_t length = static_cast<std::size_t>(std::snprintf(small, sizeof small, conversion, precision, value));
    // snprintf returns the full length even when the text did not fit; the second pass adds one
    // byte for the terminator.
    if (length >= sizeof small) {
        large.resize(length + 1);
        std::snprintf(large.data(), large.size(), conversion, precision, value);
        text = large.data();
    }

    const std::size_t start = out.size();
    if (length > kMaxLength) {
        // Cut only decimals: the integer digits and the exponent carry the
        // magnitude, and losing them would print another number.
        if (exponent) {
            const char* e = std::find(text, text + length, 'e');
            const std::size_t expLength = static_cast<std::size_t>(text + length - e);
            const std::size_t dot = static_cast<std::size_t>(std::find(text, e, '.') - text);
            // With 20 decimals, 1.5e+10 takes 26 characters, 4 of them exponent, so 15 of the
            // mantissa stay (19 - 4).
            const std::size_t keep = std::max(kMaxLength > expLength ? kMaxLength - expLength : 0, std::min(dot, static_cast<std::size_t>(e - text)));
            out.append(text, std::min(keep, static_cast<std::size_t>(e - text)));
            out.append(e, expLength);
        } else {
            const std::size_t dot = static_cast<std::size_t>(std::find(text, text + length, '.') - text);
            // 1e20 with six decimals keeps all its 21 integer digits, although the limit is 19.
            out.append(text, std::max(kMaxLength, dot));
        }
        return;
    }
    out.append(text, length);
    if (exponent || !(flags_ & kTrimZeros))
        return;
    // Searching from start skips points in the caller's earlier text; "inf" and "nan" have none
    // and stay whole.
    const std::size_t dot = out.find('.', start);
    if (dot == std::string::npos)
        return;
    std::size_t end = out.size();
    // 2.500000 becomes 2.5; 3.000000 loses its point as well and becomes 3.
    while (end > dot + 1 && out[end - 1] == '0')
        --end;
    if (end == dot + 1)
        end = dot;
    out.resize(end);
}

} // namespace AC2
