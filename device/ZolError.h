#pragma once

#include <cstdint>

namespace AC2 {

// An unsigned error code that travels as ULong but keeps its own type code.
class ZolError {
public:
    constexpr ZolError() = default;
    constexpr explicit ZolError(std::uint32_t v) : value(v) {}

    std::uint32_t value = 0;
};

} // namespace AC2
