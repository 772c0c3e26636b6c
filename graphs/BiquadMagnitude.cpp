#include "graphs/BiquadMagnitude.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kExponentMask = 0xFFu << 23;

} // namespace

double biquadPhaseTerm(float frequency, float samplePeriod)
{
    const double s = std::sin(kPi * static_cast<double>(frequency) * static_cast<double>(samplePeriod));
    return s * s;
}

float biquadMagnitudeDbAtPhase(const BiquadCoefficients& c, double phaseTerm)
{
    const double b0 = c.b0;
    const double b1 = c.b1;
    const double b2 = c.b2;
    const double a1 = c.negA1;
    const double a2 = c.negA2;
    const double phi = phaseTerm;
    const double sumB = b0 + b1 + b2;
    const double sumA = 1.0 - a1 - a2;
    const double num = sumB * sumB - 4.0 * phi * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2) +
                       16.0 * phi * phi * b0 * b2;
    const double den = sumA * sumA - 4.0 * phi * (-a1 - 4.0 * a2 + a1 * a2) - 16.0 * phi * phi * a2;
    return 10.0f * (fastLog10(static_cast<float>(num)) - fastLog10(static_cast<float>(den)));
}

float biquadMagnitudeDb(const BiquadCoefficients& c, float frequency, float samplePeriod)
{
    return biquadMagnitudeDbAtPhase(c, biquadPhaseTerm(frequency, samplePeriod));
}

void splitExponent(float x, float& mantissa, int& exponent)
{
    if (x == 0.0f) {
        mantissa = 0.5f;
        exponent = -32;
        return;
    }
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    exponent = static_cast<int>((bits & kExponentMask) >> 23) - 126;
    bits = (bits & ~kExponentMask) | (126u << 23);
    std::memcpy(&mantissa, &bits, sizeof mantissa);
}

float evalCubic(float m)
{
    return ((1.2313379f * m - 4.1180587f) * m + 6.021541f) * m - 3.1338398f;
}

float fastLog10(float x)
{
    float m = 0.0f;
    int e = 0;
    splitExponent(x, m, e);
    return (static_cast<float>(e) + evalCubic(m)) * 0.30103f;
}
