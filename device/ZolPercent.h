#pragma once

namespace AC2 {

// A double that travels as Float64 but keeps its own type code.
class ZolPercent {
public:
    constexpr ZolPercent() = default;
    constexpr explicit ZolPercent(double v) : value(v) {}

    double value = 0.0;
};

} // namespace AC2
