/*
 * Turns frequency, gain, width and sample rate into the coefficients of one biquad section.
 * designBiquad computes the shared quantities once in DesignInputs, and designShape picks the
 * formula. Some shapes write digital coefficients directly; others build an AnalogSection for
 * fromAnalog, and the resonant low-pass goes through bilinearTransform. Helpers returning bool
 * refuse inputs for which their formula has no usable value, and a last check catches results that
 * are not finite; both end in the flat section. No state survives a call.
 */
#include "graphs/BiquadDesign.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
// Rounds up: a tan argument equal to it is already past the pole.
constexpr float kHalfPi = 1.57079632679490f;
constexpr float kSqrt2 = 1.41421356237310f;
// 10^(15/20) exactly as the unit holds it in single precision.
constexpr float kVemrixK = 5.6234130859375f;

// Passes the input through: y[n] = x[n].
constexpr BiquadCoefficients kFlat{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// The quantities every shape is written in, all in single precision.
struct DesignInputs {
    // At f = fs/4, w0 is pi/2, so c is about 0, s and t about 1 and omega about 2. A is the square
    // root of G: 20 dB gives G = 10 and A = 3.16. A width of 0 makes alpha non-finite, which
    // matters only to shapes that usesWidth lists.
    DesignInputs(float frequency, float gainDb, float width, float sampleRate)
        : f(frequency), g(gainDb), W(width), fs(sampleRate),
          w0(2.0f * kPi * frequency / sampleRate),
          c(std::cos(w0)),
          s(std::sin(w0)),
          t(std::tan(kPi * frequency / sampleRate)),
          omega(2.0f * t),
          G(std::pow(10.0f, gainDb / 20.0f)),
          A(std::pow(10.0f, gainDb / 40.0f)),
          alpha(s / (2.0f * width))
    {
    }

    float f, g, W, fs;
    // Members are initialised in declaration order: c and s read w0, omega reads t and alpha reads
    // s, so those must stay ahead of their readers.
    float w0, c, s, t, omega, G, A, alpha;
};

// Second-order analog section N(s)/D(s), highest power first.
struct AnalogSection {
    float n2, n1, n0;
    float d2, d1, d0;

    // Swapping numerator and denominator gives 1/H, which turns a boost into the matching cut.
    AnalogSection inverted() const { return {d2, d1, d0, n2, n1, n0}; }
};

// Bilinear transform s = k (1 - 1/z) / (1 + 1/z). With k = 2 the analog corner
// is 2 tan(w0/2) (sample period 1), with k = 1/tan(w0/2) it is 1; either way the
// corner lands exactly on w0.
BiquadCoefficients fromAnalog(const AnalogSection& h, float k)
{
    const float k2 = k * k;
    // Multiplying N and D by (1 + 1/z)^2 clears the fractions, and dividing by a0 makes the
    // leading feedback coefficient 1. The minus signs on the last two results follow the negated
    // storage in BiquadCoefficients.
    const float a0 = h.d2 * k2 + h.d1 * k + h.d0;
    BiquadCoefficients c;
    c.b0 = (h.n2 * k2 + h.n1 * k + h.n0) / a0;
    c.b1 = 2.0f * (h.n0 - h.n2 * k2) / a0;
    c.b2 = (h.n2 * k2 - h.n1 * k + h.n0) / a0;
    c.negA1 = -2.0f * (h.d0 - h.d2 * k2) / a0;
    c.negA2 = -(h.d2 * k2 - h.d1 * k + h.d0) / a0;
    return c;
}

// Lists the shapes whose formulas read W or alpha; designBiquad requires a positive width for
// them. A new shape that reads either must be added here, or a width of 0 reaches its formula.
bool usesWidth(FilterShape shape)
{
    switch (shape) {
    case FilterShape::Peaking:
    case FilterShape::PeakingVemrix:
    case FilterShape::Bandpass:
    case FilterShape::Notch:
    case FilterShape::LowpassResonant:
    case FilterShape::HighpassResonant:
    case FilterShape::LowShelf2:
    case FilterShape::LowShelfVemrix:
    case FilterShape::HighShelf2:
    case FilterShape::HighShelfVemrix:
    case FilterShape::Allpass2:
    case FilterShape::PeakingHWL:
    case FilterShape::PeakingBrenvo:
    case FilterShape::PeakingTorva:
    case FilterShape::LowShelfBrenvo:
    case FilterShape::HighShelfBrenvo:
        return true;
    default:
        return false;
    }
}

// Catches what the shapes do not test themselves. HighShelf1 at frequency 0 has t = 0, so its k0
// is infinite and infinity over infinity gives NaN.
bool isFinite(const BiquadCoefficients& c)
{
    return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) &&
           std::isfinite(c.negA1) && std::isfinite(c.negA2);
}

// The audio EQ cookbook bell with tan(w0 / 2W) in place of its alpha.
bool peaking(const DesignInputs& in, BiquadCoefficients& c)
{
    const float argument = in.w0 / (2.0f * in.W);
    // Past the pole tan turns negative and the formula no longer describes the bell. At f = fs/4,
    // W = 1 gives tan(pi/4) = 1, while W = 0.4 gives 1.96 and is refused. The negated comparison
    // also refuses NaN.
    if (!(argument < kHalfPi)) {
        return false;
    }
    // As G = A * A, the numerator gets tan * A and the denominator tan / A, so the opposite gain
    // swaps the two and yields the inverse curve.
    const float k0 = std::tan(argument) / in.A;
    const float d = 1.0f + k0;
    c.b0 = (1.0f + in.G * k0) / d;
    c.b1 = -2.0f * in.c / d;
    c.b2 = (1.0f - in.G * k0) / d;
    c.negA1 = 2.0f * in.c / d;
    c.negA2 = -(1.0f - k0) / d;
    return true;
}

// Analog bell around omega whose cut is the exact inverse of the boost.
AnalogSection vemrixBell(const DesignInputs& in, float q)
{
    // At s = j omega the outer terms cancel, since q (j omega)^2 + q omega^2 = 0, and the ratio of
    // the middle terms remains: G omega / omega, or omega / (omega / G) for a cut. Both are G.
    const float omega = in.omega;
    const float qOmega2 = q * omega * omega;
    if (in.g >= 0.0f) {
        return {q, in.G * omega, qOmega2, q, omega, qOmega2};
    }
    return {q, omega, qOmega2, q, omega / in.G, qOmega2};
}

// Scales the width by gain once the gain reaches 6 dB either way. At 6 dB G^2 is about 3.98, so
// the root is real and q is about 1.41 W; at 12 dB it is about 3.72 W. The cut uses 1/G, so equal
// boost and cut get the same q.
float hwlQ(const DesignInputs& in)
{
    if (in.g >= 6.0f) {
        return in.W * std::sqrt(in.G * in.G - 2.0f);
    }
    if (in.g <= -6.0f) {
        return in.W * std::sqrt(1.0f / (in.G * in.G) - 2.0f);
    }
    return in.W;
}

// Band-pass with its -3 dB edges pre-warped onto fl and fh.
bool bandpass(const DesignInputs& in, BiquadCoefficients& c)
{
    // The edges satisfy fl * fh = f^2 and fh - fl = f / W. For W = 1, r = 1 and e = 2.236, giving
    // fl = 0.618 f and fh = 1.618 f.
    const float r = 1.0f / in.W;
    const float e = std::sqrt(r * r + 4.0f);
    const float fl = in.f * (e - r) / 2.0f;
    const float fh = in.f * (e + r) / 2.0f;
    const float upperArgument = kPi * fh / in.fs;
    if (!(upperArgument < kHalfPi)) {
        return false; // the upper edge is at or past the Nyquist frequency
    }
    const float tl = std::tan(kPi * fl / in.fs);
    const float th = std::tan(upperArgument);
    const float d = th - tl;
    const float p = th * tl;
    const float n0 = 1.0f / (1.0f + d + p);
    c.b0 = in.G * d * n0;
    // With b1 = 0 and b2 = -b0 the section has zeros at DC and at the Nyquist frequency; the gain
    // between them peaks at G.
    c.b1 = 0.0f;
    c.b2 = -in.G * d * n0;
    c.negA1 = 2.0f * (1.0f - p) * n0;
    c.negA2 = -(1.0f - d + p) * n0;
    return true;
}

// The numerator's zeros sit on the unit circle at w0, so the gain there is 0. At DC numerator and
// denominator both sum to (2 - 2c) / d, a gain of 1.
BiquadCoefficients notch(const DesignInputs& in)
{
    const float d = 1.0f + in.alpha;
    return {1.0f / d, -2.0f * in.c / d, 1.0f / d, 2.0f * in.c / d, -(1.0f - in.alpha) / d};
}

// Gain 1 at DC and 0 at the Nyquist frequency. At f = fs/4, t = 1 and the section is the average
// of two neighbouring samples: (0.5, 0.5, 0, 0, 0).
BiquadCoefficients lowpass1(const DesignInputs& in)
{
    const float n0 = 1.0f / (1.0f + in.t);
    return {in.t * n0, in.t * n0, 0.0f, (1.0f - in.t) * n0, 0.0f};
}

// Butterworth low-pass: the kSqrt2 damping puts the gain at f at 0.707. For t = 1, n0 = 0.293, so
// b is (0.293, 0.586, 0.293), negA1 is 0 and negA2 is -0.172.
BiquadCoefficients lowpass2(const DesignInputs& in)
{
    const float t2 = in.t * in.t;
    const float n0 = 1.0f / (1.0f + kSqrt2 * in.t + t2);
    return {t2 * n0, 2.0f * t2 * n0, t2 * n0, -2.0f * (t2 - 1.0f) * n0,
            -(1.0f - kSqrt2 * in.t + t2) * n0};
}

BiquadCoefficients lowpassResonant(const DesignInputs& in)
{
    // omega is the true analog frequency, not pre-warped as in the other low-passes, so the corner
    // lands below f: for f = fs/4 it falls at about 0.212 fs.
    const float omega = 2.0f * kPi * in.f;
    BiquadCoefficients c;
    bilinearTransform(0.0f, 0.0f, omega * omega, 1.0f, omega / in.W, omega * omega, in.fs, c);
    return c;
}

// b0 and b1 cancel at DC, and at the Nyquist frequency both sums are 1 + p, a gain of 1.
BiquadCoefficients highpass1(const DesignInputs& in)
{
    const float p = (1.0f - in.t) / (1.0f + in.t);
    return {(1.0f + p) / 2.0f, -(1.0f + p) / 2.0f, 0.0f, p, 0.0f};
}

// The cookbook high-pass for a given alpha (Q = sin w0 / 2 alpha).
BiquadCoefficients cookbookHighpass(const DesignInputs& in, float alpha)
{
    const float d = 1.0f + alpha;
    const float outer = (1.0f + in.c) / (2.0f * d);
    return {outer, -(1.0f + in.c) / d, outer, 2.0f * in.c / d, -(1.0f - alpha) / d};
}

// Gain G at DC, 1 at the Nyquist frequency. Dividing t by sqrt(G) centres the slope, so the gain
// at f is sqrt(G), half the decibels.
BiquadCoefficients lowShelf1(const DesignInputs& in)
{
    const float k0 = in.t / std::sqrt(in.G);
    const float d = 1.0f + k0;
    return {(1.0f + in.G * k0) / d, -(1.0f - in.G * k0) / d, 0.0f, (1.0f - k0) / d, 0.0f};
}

// Mirror of lowShelf1: 1/t replaces t and the odd coefficients change sign, so G applies at the
// Nyquist frequency and 1 at DC.
BiquadCoefficients highShelf1(const DesignInputs& in)
{
    const float k0 = (1.0f / in.t) / std::sqrt(in.G);
    const float d = 1.0f + k0;
    return {(1.0f + in.G * k0) / d, (1.0f - in.G * k0) / d, 0.0f, -(1.0f - k0) / d, 0.0f};
}

// beta = sqrt((A^2 + 1)/S - (A - 1)^2) of the cookbook shelves; it has no real
// value for slopes steeper than the gain allows.
bool cookbookShelfBeta(const DesignInputs& in, float& beta)
{
    // For a slope of 1 this reduces to 2A, which is positive at any gain. For A = 2 (about 12 dB)
    // it is 5/S - 1, so slopes above 5 are refused.
    const float beta2 = (in.A * in.A + 1.0f) / in.W - (in.A - 1.0f) * (in.A - 1.0f);
    if (!(beta2 >= 0.0f)) {
        return false;
    }
    beta = std::sqrt(beta2);
    return true;
}

// At DC the bs terms cancel, leaving 4 A^2 (1 - c) over 4 (1 - c), which is G; at the Nyquist
// frequency the gain is 1.
bool lowShelf2(const DesignInputs& in, BiquadCoefficients& c)
{
    float beta = 0.0f;
    if (!cookbookShelfBeta(in, beta)) {
        return false;
    }
    const float A = in.A;
    const float bs = beta * in.s;
    const float a0 = (A + 1.0f) + (A - 1.0f) * in.c + bs;
    c.b0 = A * ((A + 1.0f) - (A - 1.0f) * in.c + bs) / a0;
    c.b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * in.c) / a0;
    c.b2 = A * ((A + 1.0f) - (A - 1.0f) * in.c - bs) / a0;
    c.negA1 = 2.0f * ((A - 1.0f) + (A + 1.0f) * in.c) / a0;
    c.negA2 = -((A + 1.0f) + (A - 1.0f) * in.c - bs) / a0;
    return true;
}

// lowShelf2 with the sign of each cosine term reversed and the middle coefficients negated, which
// moves the gain G from DC to the Nyquist frequency.
bool highShelf2(const DesignInputs& in, BiquadCoefficients& c)
{
    float beta = 0.0f;
    if (!cookbookShelfBeta(in, beta)) {
        return false;
    }
    const float A = in.A;
    const float bs = beta * in.s;
    const float a0 = (A + 1.0f) - (A - 1.0f) * in.c + bs;
    c.b0 = A * ((A + 1.0f) + (A - 1.0f) * in.c + bs) / a0;
    c.b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * in.c) / a0;
    c.b2 = A * ((A + 1.0f) + (A - 1.0f) * in.c - bs) / a0;
    c.negA1 = -2.0f * ((A - 1.0f) - (A + 1.0f) * in.c) / a0;
    c.negA2 = -((A + 1.0f) - (A - 1.0f) * in.c - bs) / a0;
    return true;
}

// The Vemrix shelves' q from the slope. The denominator reaches 0 near a slope
// of 29.6, beyond which q has no real value.
bool vemrixShelfQ(float slope, float& q)
{
    const float k = kVemrixK;
    // A slope of 1 gives 5.623 / (55.67 - 1.88) = 0.1045, so q = 0.323. A denominator of exactly 0
    // gives an infinite q that passes the test below; the coefficients then become NaN and
    // isFinite refuses them.
    const float q2 =
        slope * k / (40.0f * std::log10(2.0f) * (k - 1.0f) - (k - 2.0f * std::sqrt(k) + 1.0f) * slope);
    if (!(q2 > 0.0f)) {
        return false;
    }
    q = std::sqrt(q2);
    return true;
}

// Shelf for |g|; a cut exchanges numerator and denominator, so it is the exact
// inverse of the boost.
bool vemrixShelf(const DesignInputs& in, bool low, BiquadCoefficients& c)
{
    float q = 0.0f;
    if (!vemrixShelfQ(in.W, q)) {
        return false;
    }
    // Recomputed from |g|, because in.A is below 1 for a cut while the boost section needs it at 1
    // or more.
    const float A = std::pow(10.0f, std::fabs(in.g) / 40.0f);
    const float omega = in.omega;
    // The constant terms set the gain at DC and the s^2 terms the gain at the top. For the low
    // shelf these ratios are A * A and 1; for the high shelf they are 1 and A * A.
    const AnalogSection boost = low ? AnalogSection{A * q, A * A * omega, A * A * q * omega * omega,
                                                    A * q, A * omega, q * omega * omega}
                                    : AnalogSection{A * A * q, A * A * omega, A * q * omega * omega,
                                                    q, A * omega, A * q * omega * omega};
    c = fromAnalog(in.g < 0.0f ? boost.inverted() : boost, 2.0f);
    return true;
}

// The numerator is the denominator with its coefficients reversed, which keeps the magnitude at 1
// and changes only the phase. At f = fs/4, p = 0 and the section is a one-sample delay, 90 degrees
// at that frequency.
BiquadCoefficients allpass1(const DesignInputs& in)
{
    const float p = (in.t - 1.0f) / (in.t + 1.0f);
    return {p, 1.0f, 0.0f, -p, 0.0f};
}

BiquadCoefficients allpass2(const DesignInputs& in)
{
    const float d = 1.0f + in.alpha;
    return {(1.0f - in.alpha) / d, -2.0f * in.c / d, 1.0f, 2.0f * in.c / d, -(1.0f - in.alpha) / d};
}

// Bell whose width is measured at the level L (G^2/2, G or 2G^2 by gain).
BiquadCoefficients peakingBrenvo(const DesignInputs& in)
{
    // At 0 dB G, G2 and level are all 1 and d would be 0 / 0, so equal polynomials give unit gain
    // instead.
    if (in.g == 0.0f) {
        return fromAnalog({1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 1.0f / in.t);
    }
    const float G2 = in.G * in.G;
    const float level = in.g >= 6.0f ? G2 / 2.0f : (in.g <= -6.0f ? 2.0f * G2 : in.G);
    // Solves for the damping that puts the squared gain at the band edges on level. For G = 4
    // (about 12 dB), level = 8 and d = sqrt(7 / 8) / W, about 0.935 / W.
    const float d = std::sqrt(std::fabs(level - 1.0f) / std::fabs(G2 - level)) / in.W;
    return fromAnalog({1.0f, in.G * d, 1.0f, 1.0f, d, 1.0f}, 1.0f / in.t);
}

// Bell whose damping comes from its lower band edge w1.
BiquadCoefficients peakingTorva(const DesignInputs& in)
{
    const float r = 1.0f / in.W;
    const float G = in.G;
    // The outer radicand is the smaller of two numbers whose product is 1, so it is positive
    // before rounding. For G = 1 and W = 1 it is 0.382, which puts w1 at 0.618 w0.
    const float w1 =
        in.w0 * std::sqrt(1.0f + G * r * r / 2.0f - r * std::sqrt(G * G * r * r / 4.0f + G));
    const float t1 = std::tan(w1 / 2.0f);
    // For a boost this d makes the gain at w1 equal to sqrt(G), half the decibels. The cut below
    // divides d by G in the denominator, so the gain at the centre is still G.
    const float d = (in.t * in.t - t1 * t1) / (std::sqrt(G) * in.t * t1);
    if (G >= 1.0f) {
        return fromAnalog({1.0f, G * d, 1.0f, 1.0f, d, 1.0f}, 1.0f / in.t);
    }
    return fromAnalog({1.0f, d, 1.0f, 1.0f, d / G, 1.0f}, 1.0f / in.t);
}

// The Brenvo shelves' polynomial in the slope; it is not positive below a slope
// of about 0.56, where its square root has no real value.
float brenvoP(float slope)
{
    // Horner form. A slope of 1 gives about 0.0390; a slope of 0.5 gives about -0.0029, which
    // brenvoShelf refuses.
    return (((0.00052122f * slope - 0.012491f) * slope + 0.10729f) * slope - 0.056105f) * slope -
           0.00017533f;
}

// The level for a cut is the reciprocal of the level for the same boost. At 0 dB the small offset
// keeps G * G - L * L off 0; the quotient in brenvoShelf is then 1 and its numerator equals its
// denominator, so the shelf is flat.
float brenvoLevel(const DesignInputs& in)
{
    const float G = in.G;
    if (in.g >= 6.0f) {
        return 4.0f * G / kSqrt2;
    }
    if (in.g > 0.0f) {
        return 4.0f * std::sqrt(G);
    }
    if (in.g == 0.0f) {
        return G + 0.000001f;
    }
    if (in.g > -6.0f) {
        return std::sqrt(G) / 4.0f;
    }
    return kSqrt2 * G / 4.0f;
}

bool brenvoShelf(const DesignInputs& in, bool low, BiquadCoefficients& c)
{
    const float p = brenvoP(in.W);
    if (!(p > 0.0f)) {
        return false;
    }
    const float G = in.G;
    const float L = brenvoLevel(in);
    const float a2 = std::fabs(L * L - (G - L * (G - 1.0f))) * std::sqrt(p) / std::fabs(G * G - L * L);
    const float a = std::sqrt(a2);
    const float rootG = std::sqrt(G);
    // G * a2 over a2 gives the gain G at DC for the low shelf and at the top for the high shelf; p
    // over p gives 1 at the other end.
    const AnalogSection shelf = low ? AnalogSection{p, 2.0f * rootG * a, G * a2, p, 2.0f * a, a2}
                                    : AnalogSection{G * a2, 2.0f * rootG * a, p, a2, 2.0f * a, p};
    c = fromAnalog(shelf, 1.0f / in.t);
    return true;
}

// Writes the shape's section into c; false when the inputs are outside the
// range where the shape's formula is defined.
bool designShape(const DesignInputs& in, FilterShape shape, BiquadCoefficients& c)
{
    switch (shape) {
    case FilterShape::Peaking:
        return peaking(in, c);
    case FilterShape::PeakingVemrix:
        // The factor is 5.623 / sqrt(31.62 - 2), about 1.033, whatever the gain; PeakingHWL uses
        // the same bell with a gain-dependent q.
        c = fromAnalog(vemrixBell(in, in.W * kVemrixK / std::sqrt(kVemrixK * kVemrixK - 2.0f)), 2.0f);
        return true;
    case FilterShape::Bandpass:
        return bandpass(in, c);
    case FilterShape::Notch:
        c = notch(in);
        return true;
    case FilterShape::Lowpass1:
        c = lowpass1(in);
        return true;
    case FilterShape::Lowpass2:
        c = lowpass2(in);
        return true;
    case FilterShape::LowpassResonant:
        c = lowpassResonant(in);
        return true;
    case FilterShape::Highpass1:
        c = highpass1(in);
        return true;
    case FilterShape::Highpass2:
        // With this alpha the Q is s / (2 * 0.7071 s) = 0.7071, the Butterworth value, so no width
        // is needed.
        c = cookbookHighpass(in, in.s * 0.70710677f);
        return true;
    case FilterShape::HighpassResonant:
        c = cookbookHighpass(in, in.alpha);
        return true;
    case FilterShape::LowShelf1:
        c = lowShelf1(in);
        return true;
    case FilterShape::LowShelf2:
        return lowShelf2(in, c);
    case FilterShape::LowShelfVemrix:
        return vemrixShelf(in, true, c);
    case FilterShape::HighShelf1:
        c = highShelf1(in);
        return true;
    case FilterShape::HighShelf2:
        return highShelf2(in, c);
    case FilterShape::HighShelfVemrix:
        return vemrixShelf(in, false, c);
    case FilterShape::Allpass1:
        c = allpass1(in);
        return true;
    case FilterShape::Allpass2:
        c = allpass2(in);
        return true;
    case FilterShape::PeakingHWL:
        c = fromAnalog(vemrixBell(in, hwlQ(in)), 2.0f);
        return true;
    case FilterShape::Flat:
        c = kFlat;
        return true;
    case FilterShape::PeakingBrenvo:
        c = peakingBrenvo(in);
        return true;
    case FilterShape::PeakingTorva:
        c = peakingTorva(in);
        return true;
    case FilterShape::LowShelfBrenvo:
        return brenvoShelf(in, true, c);
    case FilterShape::HighShelfBrenvo:
        return brenvoShelf(in, false, c);
    }
    return false;
}

} // namespace

bool designBiquad(float frequency, float gainDb, float width, float sampleRate, FilterShape shape,
                  BiquadCoefficients& out)
{
    const int number = static_cast<int>(shape);
    if (number < 0 || number >= kFilterShapeCount) {
        return false;
    }
    BiquadCoefficients c = kFlat;
    const DesignInputs in(frequency, gainDb, width, sampleRate);
    // The order matters: the width is tested before any formula runs, and isFinite sees only a
    // section that designShape completed. Working in the local c keeps rejected values out of the
    // caller's section.
    const bool defined = (!usesWidth(shape) || width > 0.0f) && designShape(in, shape, c) && isFinite(c);
    out = defined ? c : kFlat;
    return defined;
}

void bilinearTransform(float a, float b, float c, float d, float e, float f, float rate,
                       BiquadCoefficients& out)
{
    const float k2 = rate * rate;
    // v is the reciprocal of the leading feedback coefficient. Nothing is checked here, so a
    // direct caller must keep the denominator away from 0; designBiquad tests its own result
    // afterwards.
    const float v = 1.0f / (4.0f * d * k2 + 2.0f * e * rate + f);
    out.b0 = (4.0f * a * k2 + 2.0f * b * rate + c) * v;
    out.b1 = (2.0f * c - 8.0f * a * k2) * v;
    out.b2 = (4.0f * a * k2 - 2.0f * b * rate + c) * v;
    out.negA1 = -(2.0f * f - 8.0f * d * k2) * v;
    out.negA2 = -(4.0f * d * k2 - 2.0f * e * rate + f) * v;
}
