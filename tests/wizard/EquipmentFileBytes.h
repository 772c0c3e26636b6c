#pragma once

// The bytes of a whole equipment data file, made independently of the
// program's own check (boost's CRC-32): flag 0 (a plain payload), the
// big-endian CRC-32 of the name and the payload, then the payload.

#include <boost/crc.hpp>

#include <string>

namespace kx9test {

inline std::string equipmentFileBytes(const std::string& name, const std::string& payload)
{
    boost::crc_32_type crc;
    crc.process_bytes(name.data(), name.size());
    crc.process_bytes(payload.data(), payload.size());
    std::string bytes(1, '\0');
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((crc.checksum() >> shift) & 0xFF);
    return bytes + payload;
}

} // namespace kx9test
