#pragma once

#include "graphs/BiquadCoefficients.h"

// Magnitude of a section in dB at `frequency` for the sample period
// `samplePeriod`, from the closed form of |H|^2 in sin^2(pi f T): no complex
// arithmetic, one sine and two fast logarithms. Always finite.
float biquadMagnitudeDb(const BiquadCoefficients& c, float frequency, float samplePeriod);

// The two halves of biquadMagnitudeDb, for callers that evaluate many sections
// on one frequency grid: the sine term depends on the frequency only, so it can
// be computed once per grid point instead of once per section and point.
double biquadPhaseTerm(float frequency, float samplePeriod);
float biquadMagnitudeDbAtPhase(const BiquadCoefficients& c, double phaseTerm);

// The range a graph draws, in dB.
struct DbRange {
    float low;
    float high;
};

// biquadMagnitudeDbAtPhase for `count` phase terms at once into out[0..count),
// the fast path for drawing a whole curve: the same values bit for bit, in
// vector code as wide as the processor has. With `sum`, each value is also
// added to sum[0..count) (the curve of several sections); with `clip`, the
// values in `out` are then held to the range (a value that is no number
// becomes 0), as a graph draws them.
void biquadMagnitudeDbOnGrid(const BiquadCoefficients& c, const double* phaseTerms, int count, float* out,
                             float* sum = nullptr, const DbRange* clip = nullptr);

// Base-10 logarithm good to about 4e-4 (0.004 dB at 10 log10), three
// multiplications and no library call. Finite for every input: zero gives
// -9.93359, and NaN or infinity give meaningless but finite numbers.
float fastLog10(float x);

// x = mantissa * 2^exponent with 0.5 <= |mantissa| < 1 (the sign stays on the
// mantissa); zero gives mantissa 0.5 and exponent -32.
void splitExponent(float x, float& mantissa, int& exponent);

// A cubic close to log2(m) on [0.5, 1).
float evalCubic(float m);
