#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Carries one preset file between the disk and the unit: a file never travels
// in parts, so one file is never larger than the buffer.
class PresetTransferBuffer {
public:
    static constexpr std::size_t kCapacity = 100000;

    std::array<unsigned char, kCapacity> data{};
    // Index in data of the next byte a transfer reads or writes.
    std::size_t cursor = 0;
    // Bytes the buffer holds.
    std::int32_t count = 0;
    // Bytes an upload has still to send.
    std::int32_t remaining = 0;
};
