#pragma once

#include <cstdint>

namespace AC2 {

// Moves bytes over one connection. Failures surface as SocketException only.
class ZolSocket {
public:
    ZolSocket() = default;
    ZolSocket(const ZolSocket&) = delete;
    ZolSocket& operator=(const ZolSocket&) = delete;
    virtual ~ZolSocket();

    // Blocks until at least one byte has arrived; returns how many (at most n).
    virtual std::int32_t read(void* buffer, std::int32_t n) = 0;
    // Sends all n bytes; returns n.
    virtual std::int32_t write(const void* data, std::int32_t n) = 0;
};

} // namespace AC2
