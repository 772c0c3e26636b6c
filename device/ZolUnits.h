#pragma once

namespace AC2 {

// A double that travels as Float64 but keeps its own type code.
class ZolUnits {
public:
    constexpr ZolUnits() = default;
    constexpr explicit ZolUnits(double v) : value(v) {}

    double value = 0.0;
};

} // namespace AC2
