/*
 * Checks an equipment data file against its stored CRC-32, first undoing in place the key-stream
 * XOR that the flag byte announces.
 */
#include "wizard/WizardInfo.h"

#include <zlib.h>

namespace {
constexpr unsigned char kScrambledFlag = 1;
}

bool WizardInfo::checkHdfData(unsigned char* buffer, std::uint32_t length, int& headerLength,
                              const std::string& fileName)
{
    headerLength = 0;
    if (length == 0)
        return false;
    const bool scrambled = buffer[0] == kScrambledFlag;
    headerLength = 1;
    if (length < static_cast<std::uint32_t>(kHdfHeaderLength))
        return false;

    const std::uint32_t stored = (std::uint32_t(buffer[1]) << 24) | (std::uint32_t(buffer[2]) << 16) |
                                 (std::uint32_t(buffer[3]) << 8) | std::uint32_t(buffer[4]);
    headerLength = kHdfHeaderLength;

    unsigned char* payload = buffer + kHdfHeaderLength;
    // Cannot wrap below zero, as shorter buffers have returned already; a length of 5 leaves an
    // empty payload, and the CRC then covers the name alone.
    const std::uint32_t payloadLength = length - kHdfHeaderLength;
    if (scrambled)
        applyKeyStream(payload, payloadLength, stored);

    // zlib's CRC-32 is the format's, and several times quicker than a
    // byte-wise table: the library checks every copy on the computer at each
    // scan.
    uLong crc = crc32_z(0L, Z_NULL, 0);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(fileName.data()), fileName.size());
    crc = crc32_z(crc, payload, payloadLength);
    return static_cast<std::uint32_t>(crc) == stored;
}

void WizardInfo::applyKeyStream(unsigned char* payload, std::uint32_t length, std::uint32_t key)
{
    for (std::uint32_t i = 0; i < length; ++i) {
        payload[i] ^= static_cast<unsigned char>(key & 0xFFu);
        // The key steps on by itself and never takes in payload bytes, so a second run restores
        // the input. From key 1 the next is 269505, whose low byte is 0xC1.
        key *= 9u;
        key ^= key >> 11;
        key *= 29945u;
    }
}
