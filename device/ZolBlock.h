#pragma once

#include <string>

namespace AC2 {

// A Block payload: at most 65535 bytes on the wire (UWord length).
class ZolBlock : public std::basic_string<unsigned char> {
public:
    using std::basic_string<unsigned char>::basic_string;
    ZolBlock() = default;
    ZolBlock(const ZolBlock&) = default;
    ZolBlock(ZolBlock&&) noexcept = default;
    ZolBlock& operator=(const ZolBlock&) = default;
    ZolBlock& operator=(ZolBlock&&) noexcept = default;
    virtual ~ZolBlock() = default;

    static constexpr std::size_t kMaxSize = 0xFFFF;
};

} // namespace AC2
