#include "graphs/BiquadMagnitude.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kExponentMask = 0xFFu << 23;
constexpr std::uint32_t kSignBit = 0x80000000u;
// Grid points per step of the whole-grid path: a fixed count, so that the
// compiler turns each step's loops into vector code without a scalar tail
// (16 floats fill the widest vectors below).
constexpr int kBlock = 16;

// fastLog10 without a call and without branches, for the vector loops.
__attribute__((always_inline)) inline float log10Approx(float x)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    // Zero (either sign) becomes 0.5 * 2^-32; see splitExponent.
    const std::uint32_t zero = 0u - static_cast<std::uint32_t>((bits << 1) == 0);
    const std::uint32_t mantissaBits = ((bits & ~kExponentMask) | (126u << 23)) & ~(zero & kSignBit);
    float m = 0.0f;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const int e = static_cast<int>((bits & kExponentMask) >> 23) - 126 + static_cast<int>(zero & 94u);
    const float cubic = ((1.2313379f * m - 4.1180587f) * m + 6.021541f) * m - 3.1338398f;
    return (static_cast<float>(e) + cubic) * 0.30103f;
}

// |N(e^jw)|^2 and |D(e^jw)|^2 as quadratics in phi = sin^2(w/2), with the
// coefficient products taken once per section rather than once per point.
struct ClosedForm {
    explicit ClosedForm(const BiquadCoefficients& c)
    {
        const double b0 = c.b0;
        const double b1 = c.b1;
        const double b2 = c.b2;
        const double a1 = c.negA1;
        const double a2 = c.negA2;
        const double sumB = b0 + b1 + b2;
        const double sumA = 1.0 - a1 - a2;
        num0 = sumB * sumB;
        num1 = -4.0 * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2);
        num2 = 16.0 * b0 * b2;
        den0 = sumA * sumA;
        den1 = -4.0 * (-a1 - 4.0 * a2 + a1 * a2);
        den2 = -16.0 * a2;
    }

    float db(double phi) const
    {
        const double num = num0 + phi * num1 + phi * phi * num2;
        const double den = den0 + phi * den1 + phi * phi * den2;
        return 10.0f * (fastLog10(static_cast<float>(num)) - fastLog10(static_cast<float>(den)));
    }

    // db for kBlock points: the same arithmetic in the same order, so the
    // same bits, in two loops the compiler vectorises (the quadratics in
    // double, the logarithms in float).
    __attribute__((always_inline)) void dbBlock(const double* __restrict phi, float* __restrict out, float* __restrict sum, bool clip, float low,
                 float high) const
    {
        float num[kBlock];
        float den[kBlock];
        for (int k = 0; k < kBlock; ++k) {
            const double p = phi[k];
            num[k] = static_cast<float>(num0 + p * num1 + p * p * num2);
            den[k] = static_cast<float>(den0 + p * den1 + p * p * den2);
        }
        for (int k = 0; k < kBlock; ++k)
            out[k] = 10.0f * (log10Approx(num[k]) - log10Approx(den[k]));
        for (int k = 0; k < kBlock; ++k)
            sum[k] += out[k];
        if (clip) {
            // As the graphs clip (std::min of std::max; no number is drawn at
            // 0), written as selections so that the loop has no branch.
            for (int k = 0; k < kBlock; ++k) {
                const float v = out[k];
                const float atLeast = v < low ? low : v;
                const float held = high < atLeast ? high : atLeast;
                out[k] = v == v ? held : 0.0f;
            }
        }
    }

    double num0, num1, num2;
    double den0, den1, den2;
};

} // namespace

void splitExponent(float x, float& mantissa, int& exponent)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    // Zero (either sign) becomes 0.5 * 2^-32. Written with masks instead of a
    // branch so that loops over many values compile without jumps; a zero's
    // exponent field of 0 already yields the mantissa 0.5 once the sign is off.
    const std::uint32_t zero = 0u - static_cast<std::uint32_t>((bits << 1) == 0);
    const std::uint32_t mantissaBits = ((bits & ~kExponentMask) | (126u << 23)) & ~(zero & kSignBit);
    std::memcpy(&mantissa, &mantissaBits, sizeof mantissa);
    exponent = static_cast<int>((bits & kExponentMask) >> 23) - 126 + static_cast<int>(zero & 94u);
}

float evalCubic(float m)
{
    return ((1.2313379f * m - 4.1180587f) * m + 6.021541f) * m - 3.1338398f;
}

float fastLog10(float x)
{
    return log10Approx(x);
}

double biquadPhaseTerm(float frequency, float samplePeriod)
{
    const double s = std::sin(kPi * static_cast<double>(frequency) * static_cast<double>(samplePeriod));
    return s * s;
}

float biquadMagnitudeDbAtPhase(const BiquadCoefficients& c, double phaseTerm)
{
    return ClosedForm(c).db(phaseTerm);
}

float biquadMagnitudeDb(const BiquadCoefficients& c, float frequency, float samplePeriod)
{
    return biquadMagnitudeDbAtPhase(c, biquadPhaseTerm(frequency, samplePeriod));
}

namespace {

// The whole-grid loop, written once and built below for each vector width a
// processor may have. The arithmetic is the same in each (the file is built
// without fused multiply-adds), and so are the results, bit for bit.
__attribute__((always_inline)) inline void gridLoop(const BiquadCoefficients& c, const double* phaseTerms, int count,
                                                    float* out, float* sum, const DbRange* clip)
{
    const bool clipped = clip != nullptr;
    const float low = clipped ? clip->low : 0.0f;
    const float high = clipped ? clip->high : 0.0f;
    const ClosedForm form(c);
    float unused[kBlock] = {};
    int j = 0;
    for (; j + kBlock <= count; j += kBlock)
        form.dbBlock(phaseTerms + j, out + j, sum != nullptr ? sum + j : unused, clipped, low, high);
    if (j < count) {
        // The last few points through one padded step.
        const int rest = count - j;
        double phi[kBlock] = {};
        float db[kBlock];
        float partial[kBlock] = {};
        std::copy(phaseTerms + j, phaseTerms + count, phi);
        if (sum != nullptr)
            std::copy(sum + j, sum + count, partial);
        form.dbBlock(phi, db, partial, clipped, low, high);
        std::copy(db, db + rest, out + j);
        if (sum != nullptr)
            std::copy(partial, partial + rest, sum + j);
    }
}

__attribute__((target("avx512f"))) void gridAvx512(const BiquadCoefficients& c, const double* phaseTerms, int count,
                                                   float* out, float* sum, const DbRange* clip)
{
    gridLoop(c, phaseTerms, count, out, sum, clip);
}

__attribute__((target("avx2"))) void gridAvx2(const BiquadCoefficients& c, const double* phaseTerms, int count,
                                              float* out, float* sum, const DbRange* clip)
{
    gridLoop(c, phaseTerms, count, out, sum, clip);
}

void gridPlain(const BiquadCoefficients& c, const double* phaseTerms, int count, float* out, float* sum,
               const DbRange* clip)
{
    gridLoop(c, phaseTerms, count, out, sum, clip);
}

using GridFunction = void (*)(const BiquadCoefficients&, const double*, int, float*, float*, const DbRange*);

// Chosen on the first call rather than by the loader (an ifunc resolver runs
// before a sanitizer's run-time is ready, and crashes the program there).
GridFunction widestGrid()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return gridAvx512;
    if (__builtin_cpu_supports("avx2"))
        return gridAvx2;
    return gridPlain;
}

} // namespace

void biquadMagnitudeDbOnGrid(const BiquadCoefficients& c, const double* phaseTerms, int count, float* out,
                             float* sum, const DbRange* clip)
{
    static const GridFunction grid = widestGrid();
    grid(c, phaseTerms, count, out, sum, clip);
}
