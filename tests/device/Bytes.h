#pragma once

// Small helpers for the device tests: byte-exact expectations and values
// made from their text form.

#include "device/ZolMemoryStream.h"
#include "device/ZolValue.h"
#include "device/ZolValueEntryBase.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace kx9test {

using Bytes = std::vector<unsigned char>;

inline std::string hex(const Bytes& bytes)
{
    std::string out;
    char buf[4];
    for (const unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

template <class Container>
Bytes bytesOf(const Container& c)
{
    return Bytes(c.begin(), c.end());
}

inline void load(AC2::ZolMemoryStream& s, const Bytes& bytes)
{
    s.writeRaw(bytes.data(), bytes.size());
}

// The bytes a value writes to a fresh memory stream.
template <class Writable>
Bytes wireOf(const Writable& w)
{
    AC2::ZolMemoryStream s(100);
    w.write(s);
    return s.bytes();
}

// A value of the type holding what the text form describes.
inline AC2::ZolValue valueOf(AC2::ZolType::Code code, const std::string& text)
{
    AC2::ZolValue v(code);
    v.entry().fromText(text);
    return v;
}

} // namespace kx9test
