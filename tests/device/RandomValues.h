/*
 * Random values are made by writing their encoded form, a type code and then a payload, into a
 * memory stream and letting ZolValue decode it. The caller's generator supplies all the
 * randomness, so the same seed and the same order of calls give the same values.
 */
#pragma once

// Deterministic random protocol values for the round-trip tests.

#include "device/Utf16.h"
#include "device/ZolMemoryStream.h"
#include "device/ZolValue.h"

#include <cstdint>
#include <random>
#include <string>

namespace kx9test {

// A type added here also needs its width in payloadWidth, unless it is 8 bytes wide or randomValue
// writes it in a branch of its own.
inline const AC2::ZolType::Code kAllTypes[] = {
    AC2::ZolType::Byte,    AC2::ZolType::UByte,   AC2::ZolType::Word,     AC2::ZolType::UWord,
    AC2::ZolType::Long,    AC2::ZolType::ULong,   AC2::ZolType::Float32,  AC2::ZolType::Float64,
    AC2::ZolType::Block,   AC2::ZolType::String,  AC2::ZolType::Long64,   AC2::ZolType::ULong64,
    AC2::ZolType::BigBlock, AC2::ZolType::Units,  AC2::ZolType::Percent,  AC2::ZolType::Error,
};

// Bytes that follow the type code of a number. String, Block and BigBlock would fall into the
// default 8, but randomValue handles them before it asks.
inline std::size_t payloadWidth(AC2::ZolType::Code code)
{
    switch (code) {
    case AC2::ZolType::Byte:
    case AC2::ZolType::UByte:
        return 1;
    case AC2::ZolType::Word:
    case AC2::ZolType::UWord:
        return 2;
    case AC2::ZolType::Long:
    case AC2::ZolType::ULong:
    case AC2::ZolType::Float32:
    case AC2::ZolType::Error:
        return 4;
    default:
        return 8;
    }
}

// UTF-8 text of characters that survive the UTF-16 encoding (below U+D800
// or above U+FFFF).
inline std::string randomUtf8(std::mt19937& rng, std::size_t maxChars)
{
    std::u16string units;
    const std::size_t n = std::uniform_int_distribution<std::size_t>(0, maxChars)(rng);
    for (std::size_t i = 0; i < n; ++i) {
        // The four cases give UTF-8 sequences of one, two, three and four bytes in about equal
        // shares.
        switch (rng() % 4) {
        case 0: units.push_back(static_cast<char16_t>(0x20 + rng() % 0x5F)); break;
        case 1: units.push_back(static_cast<char16_t>(0x80 + rng() % 0x780)); break;
        case 2: units.push_back(static_cast<char16_t>(0x800 + rng() % (0xD800 - 0x800))); break;
        default: {
            // The upper and lower ten bits each fill one surrogate: U+1F600 gives c = 0xF600,
            // hence 0xD83D and 0xDE00.
            const std::uint32_t c = rng() % 0x100000; // U+10000 .. U+10FFFF less 0x10000
            units.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
            break;
        }
        }
    }
    return AC2::utf16ToUtf8(units);
}

// A value of the type with a random payload: numbers get random bits (so
// every bit pattern, NaNs included, occurs), texts and blocks random content.
inline AC2::ZolValue randomValue(std::mt19937& rng, AC2::ZolType::Code code)
{
    AC2::ZolMemoryStream wire(32);
    wire.writeUByte(code);
    if (code == AC2::ZolType::String) {
        wire.writeString(randomUtf8(rng, 40));
    } else if (code == AC2::ZolType::Block || code == AC2::ZolType::BigBlock) {
        // Lengths run from 0 to 299 or 2999, so empty blocks occur and a Block's length fits its
        // 16-bit prefix.
        const std::size_t n = rng() % (code == AC2::ZolType::Block ? 300 : 3000);
        if (code == AC2::ZolType::Block)
            wire.writeUWord(static_cast<std::uint16_t>(n));
        else
            wire.writeULong(static_cast<std::uint32_t>(n));
        for (std::size_t i = 0; i < n; ++i)
            wire.writeUByte(static_cast<unsigned char>(rng()));
    } else {
        for (std::size_t i = 0; i < payloadWidth(code); ++i)
            wire.writeUByte(static_cast<unsigned char>(rng()));
    }
    AC2::ZolValue v;
    v.read(wire);
    return v;
}

} // namespace kx9test
