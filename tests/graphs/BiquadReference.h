#pragma once

// Double-precision references for the biquad designer's tests, written from the
// textbook forms (audio EQ cookbook, pre-warped first-order and Butterworth
// sections) and from analog prototypes evaluated at the bilinear image of each
// frequency, so that no test reuses the designer's own coefficient algebra.

#include "graphs/BiquadCoefficients.h"
#include "graphs/FilterShape.h"

#include <cmath>
#include <complex>
#include <functional>
#include <optional>

namespace biquadref {

using Complex = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 48000.0;
// The unit's 10^(15/20), as the designer holds it.
constexpr double kVemrixK = 5.6234130859375;

// A digital section with a0 = 1 and the usual signs: 1 + a1/z + a2/z^2 below.
struct Section {
    double b0, b1, b2, a1, a2;
};

inline Section fromDesign(const BiquadCoefficients& c)
{
    return {c.b0, c.b1, c.b2, -static_cast<double>(c.negA1), -static_cast<double>(c.negA2)};
}

inline Section normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

inline double radians(double hz) { return 2.0 * kPi * hz / kRate; }

inline Complex numerator(const Section& s, double w)
{
    const Complex z1 = std::polar(1.0, -w);
    return s.b0 + z1 * (s.b1 + z1 * s.b2);
}

inline Complex denominator(const Section& s, double w)
{
    const Complex z1 = std::polar(1.0, -w);
    return 1.0 + z1 * (s.a1 + z1 * s.a2);
}

inline Complex response(const Section& s, double w) { return numerator(s, w) / denominator(s, w); }

inline double levelDb(const Section& s, double hz) { return 20.0 * std::log10(std::abs(response(s, radians(hz)))); }

// Relative sensitivity of |H(e^jw)| to relative errors in the five
// coefficients: a coefficient set with relative errors below d moves |H| by at
// most about d times this number.
inline double conditionNumber(const Section& s, double w)
{
    const double sumB = std::abs(s.b0) + std::abs(s.b1) + std::abs(s.b2);
    const double sumA = std::abs(s.a1) + std::abs(s.a2);
    return sumB / std::abs(numerator(s, w)) + sumA / std::abs(denominator(s, w));
}

// ---- Single-precision error bound. ----
//
// The designer rounds each coefficient (and each intermediate) to single
// precision, so a correct design differs from the exact one by a few units of
// 2^-24 in each coefficient, magnified by the condition number above. Two
// shapes also subtract nearly equal intermediates; their relative error grows
// by the magnification of that subtraction (see designCondition). The bound
// allows 16 units of rounding on top of both.
constexpr double kSingleEpsilon = 5.9604644775390625e-8; // 2^-24
constexpr double kRoundingUnits = 16.0;

inline double singlePrecisionToleranceDb(const Section& s, double w, double designCondition)
{
    const double relative = kRoundingUnits * kSingleEpsilon * (conditionNumber(s, w) + designCondition);
    return 20.0 * std::log10(1.0 + relative);
}

// ---- Audio EQ cookbook (R. Bristow-Johnson), a0-normalised. ----

inline Section cookbookPeakingWithAlpha(double hz, double gainDb, double alpha)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double c = std::cos(radians(hz));
    return normalised(1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

inline double cookbookAlpha(double hz, double q) { return std::sin(radians(hz)) / (2.0 * q); }

inline Section cookbookNotch(double hz, double q)
{
    const double alpha = cookbookAlpha(hz, q);
    const double c = std::cos(radians(hz));
    return normalised(1, -2 * c, 1, 1 + alpha, -2 * c, 1 - alpha);
}

inline Section cookbookLowpass(double hz, double q)
{
    const double alpha = cookbookAlpha(hz, q);
    const double c = std::cos(radians(hz));
    return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

inline Section cookbookHighpass(double hz, double q)
{
    const double alpha = cookbookAlpha(hz, q);
    const double c = std::cos(radians(hz));
    return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

inline Section cookbookAllpass(double hz, double q)
{
    const double alpha = cookbookAlpha(hz, q);
    const double c = std::cos(radians(hz));
    return normalised(1 - alpha, -2 * c, 1 + alpha, 1 + alpha, -2 * c, 1 - alpha);
}

// The cookbook's alpha of a shelf with slope S.
inline double cookbookShelfAlpha(double hz, double A, double slope)
{
    return std::sin(radians(hz)) / 2.0 * std::sqrt((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0);
}

inline Section cookbookLowShelf(double hz, double gainDb, double slope)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double c = std::cos(radians(hz));
    const double r = 2.0 * std::sqrt(A) * cookbookShelfAlpha(hz, A, slope);
    return normalised(A * ((A + 1) - (A - 1) * c + r), 2 * A * ((A - 1) - (A + 1) * c),
                      A * ((A + 1) - (A - 1) * c - r), (A + 1) + (A - 1) * c + r,
                      -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - r);
}

inline Section cookbookHighShelf(double hz, double gainDb, double slope)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double c = std::cos(radians(hz));
    const double r = 2.0 * std::sqrt(A) * cookbookShelfAlpha(hz, A, slope);
    return normalised(A * ((A + 1) + (A - 1) * c + r), -2 * A * ((A - 1) + (A + 1) * c),
                      A * ((A + 1) + (A - 1) * c - r), (A + 1) - (A - 1) * c + r,
                      2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - r);
}

// ---- Pre-warped first-order sections and the Butterworth high-pass. ----

inline double prewarped(double hz) { return std::tan(kPi * hz / kRate); }

inline Section firstOrderLowpass(double hz)
{
    const double k = prewarped(hz);
    return normalised(k, k, 0, k + 1, k - 1, 0);
}

inline Section firstOrderHighpass(double hz)
{
    const double k = prewarped(hz);
    return normalised(1, -1, 0, k + 1, k - 1, 0);
}

inline Section firstOrderAllpass(double hz)
{
    const double k = prewarped(hz);
    const double a = (k - 1) / (k + 1);
    return {a, 1, 0, a, 0};
}

inline Section butterworthHighpass(double hz)
{
    const double k = prewarped(hz);
    const double r2 = std::sqrt(2.0);
    return normalised(1, -2, 1, 1 + r2 * k + k * k, 2 * (k * k - 1), 1 - r2 * k + k * k);
}

// ---- Analog prototypes. ----

// N(s)/D(s), highest power first.
struct Analog {
    double n2, n1, n0, d2, d1, d0;

    Analog inverted() const { return {d2, d1, d0, n2, n1, n0}; }
};

// The digital response of `h` under s = k (1 - 1/z) / (1 + 1/z): on the unit
// circle that is s = j k tan(w/2).
inline Complex analogResponse(const Analog& h, double k, double w)
{
    const Complex s(0.0, k * std::tan(w / 2.0));
    return (h.n2 * s * s + h.n1 * s + h.n0) / (h.d2 * s * s + h.d1 * s + h.d0);
}

// ---- Comparison. ----

// A reference response on digital frequency w (radians per sample).
using Response = std::function<Complex(double)>;

inline Response digital(const Section& s)
{
    return [s](double w) { return response(s, w); };
}

inline Response analog(const Analog& h, double k)
{
    return [h, k](double w) { return analogResponse(h, k, w); };
}

inline double db(Complex h) { return 20.0 * std::log10(std::abs(h)); }

// Magnification of rounding errors inside a shape's design beyond the final
// coefficients: Torva's lower band edge is the difference of two terms that
// nearly cancel at low Q, and the band-pass's width is the difference of its
// two pre-warped edges, which nearly cancel at high Q. Either relative error
// moves |H| by at most the same relative amount.
inline double designCondition(FilterShape shape, double hz, double gainDb, double width)
{
    if (shape == FilterShape::PeakingTorva) {
        const double G = std::pow(10.0, gainDb / 20.0);
        const double r = 1.0 / width;
        const double sum = 1.0 + G * r * r / 2.0;
        const double root = r * std::sqrt(G * G * r * r / 4.0 + G);
        return (sum + root) / (sum - root);
    }
    if (shape == FilterShape::Bandpass) {
        const double r = 1.0 / width;
        const double e = std::sqrt(r * r + 4.0);
        const double tl = prewarped(hz * (e - r) / 2.0);
        const double th = prewarped(hz * (e + r) / 2.0);
        return (th + tl) / (th - tl);
    }
    return 0.0;
}

// ---- The reference of every shape, in double. ----
//
// Textbook shapes use the textbook formulas; the shapes the unit defines itself
// use their analog prototypes (or, for Peaking, the cookbook bell with the
// unit's tan(w0/2W) in place of alpha). Empty where the formula has no value:
// a width at or below 0, a square root of a negative number, a tan past its pole.

namespace detail {

inline double gainFactor(double gainDb) { return std::pow(10.0, gainDb / 20.0); }

// Analog bell around omega = 2 tan(w0/2) (k = 2) whose cut inverts the boost.
inline Analog vemrixBell(double hz, double gainDb, double q)
{
    const double omega = 2.0 * prewarped(hz);
    const double G = gainFactor(gainDb);
    if (gainDb >= 0) {
        return {q, G * omega, q * omega * omega, q, omega, q * omega * omega};
    }
    return {q, omega, q * omega * omega, q, omega / G, q * omega * omega};
}

inline std::optional<double> vemrixShelfQ(double slope)
{
    const double K = kVemrixK;
    const double q2 = slope * K / (40.0 * std::log10(2.0) * (K - 1.0) - (K - 2.0 * std::sqrt(K) + 1.0) * slope);
    if (!(q2 > 0)) {
        return std::nullopt;
    }
    return std::sqrt(q2);
}

inline std::optional<Analog> vemrixShelf(double hz, double gainDb, double slope, bool low)
{
    const std::optional<double> q = vemrixShelfQ(slope);
    if (!q) {
        return std::nullopt;
    }
    const double A = std::pow(10.0, std::fabs(gainDb) / 40.0);
    const double w = 2.0 * prewarped(hz);
    const Analog boost = low ? Analog{A * *q, A * A * w, A * A * *q * w * w, A * *q, A * w, *q * w * w}
                             : Analog{A * A * *q, A * A * w, A * *q * w * w, *q, A * w, A * *q * w * w};
    return gainDb < 0 ? boost.inverted() : boost;
}

inline std::optional<Analog> brenvoShelf(double gainDb, double slope, bool low)
{
    const double W = slope;
    const double P = 0.00052122 * std::pow(W, 4) - 0.012491 * std::pow(W, 3) + 0.10729 * W * W -
                     0.056105 * W - 0.00017533;
    if (!(P > 0)) {
        return std::nullopt;
    }
    const double G = gainFactor(gainDb);
    double L = 0;
    if (gainDb >= 6) {
        L = 4 * G / std::sqrt(2.0);
    } else if (gainDb > 0) {
        L = 4 * std::sqrt(G);
    } else if (gainDb == 0) {
        L = G + 0.000001;
    } else if (gainDb > -6) {
        L = std::sqrt(G) / 4;
    } else {
        L = std::sqrt(2.0) * G / 4;
    }
    const double a2 = std::fabs(L * L - (G - L * (G - 1))) * std::sqrt(P) / std::fabs(G * G - L * L);
    const double a = std::sqrt(a2);
    if (low) {
        return Analog{P, 2 * std::sqrt(G) * a, G * a2, P, 2 * a, a2};
    }
    return Analog{G * a2, 2 * std::sqrt(G) * a, P, a2, 2 * a, P};
}

inline Analog peakingBrenvo(double gainDb, double width)
{
    if (gainDb == 0) {
        return {1, 1, 1, 1, 1, 1};
    }
    const double G = gainFactor(gainDb);
    const double L = gainDb >= 6 ? G * G / 2 : (gainDb <= -6 ? 2 * G * G : G);
    const double d = std::sqrt(std::fabs(L - 1) / std::fabs(G * G - L)) / width;
    return {1, G * d, 1, 1, d, 1};
}

inline Analog peakingTorva(double hz, double gainDb, double width)
{
    const double G = gainFactor(gainDb);
    const double r = 1.0 / width;
    const double w0 = radians(hz);
    const double w1 = w0 * std::sqrt(1 + G * r * r / 2 - r * std::sqrt(G * G * r * r / 4 + G));
    const double t = prewarped(hz);
    const double t1 = std::tan(w1 / 2);
    const double d = (t * t - t1 * t1) / (std::sqrt(G) * t * t1);
    if (G >= 1) {
        return {1, G * d, 1, 1, d, 1};
    }
    return {1, d, 1, 1, d / G, 1};
}

inline double hwlQ(double gainDb, double width)
{
    const double G = gainFactor(gainDb);
    if (gainDb >= 6) {
        return width * std::sqrt(G * G - 2);
    }
    if (gainDb <= -6) {
        return width * std::sqrt(1 / (G * G) - 2);
    }
    return width;
}

} // namespace detail

inline bool usesWidth(FilterShape shape)
{
    switch (shape) {
    case FilterShape::Lowpass1:
    case FilterShape::Lowpass2:
    case FilterShape::Highpass1:
    case FilterShape::Highpass2:
    case FilterShape::LowShelf1:
    case FilterShape::HighShelf1:
    case FilterShape::Allpass1:
    case FilterShape::Flat:
        return false;
    default:
        return true;
    }
}

inline std::optional<Response> referenceFor(FilterShape shape, double hz, double gainDb, double width)
{
    using namespace detail;
    if (usesWidth(shape) && !(width > 0)) {
        return std::nullopt;
    }
    const double G = gainFactor(gainDb);
    const double t = prewarped(hz);
    switch (shape) {
    case FilterShape::Peaking: {
        const double argument = radians(hz) / (2 * width);
        if (!(argument < kPi / 2)) {
            return std::nullopt;
        }
        return digital(cookbookPeakingWithAlpha(hz, gainDb, std::tan(argument)));
    }
    case FilterShape::PeakingVemrix:
        return analog(vemrixBell(hz, gainDb, width * kVemrixK / std::sqrt(kVemrixK * kVemrixK - 2)), 2.0);
    case FilterShape::Bandpass: {
        const double r = 1 / width;
        const double e = std::sqrt(r * r + 4);
        const double low = hz * (e - r) / 2;
        const double high = hz * (e + r) / 2;
        if (!(high < kRate / 2)) {
            return std::nullopt;
        }
        const double bw = prewarped(high) - prewarped(low);
        return analog({0, G * bw, 0, 1, bw, prewarped(high) * prewarped(low)}, 1.0);
    }
    case FilterShape::Notch:
        return digital(cookbookNotch(hz, width));
    case FilterShape::Lowpass1:
        return digital(firstOrderLowpass(hz));
    case FilterShape::Lowpass2:
        return digital(cookbookLowpass(hz, 1 / std::sqrt(2.0)));
    case FilterShape::LowpassResonant: {
        const double w = 2 * kPi * hz;
        return analog({0, 0, w * w, 1, w / width, w * w}, 2 * kRate);
    }
    case FilterShape::Highpass1:
        return digital(firstOrderHighpass(hz));
    case FilterShape::Highpass2:
        return digital(butterworthHighpass(hz));
    case FilterShape::HighpassResonant:
        return digital(cookbookHighpass(hz, width));
    case FilterShape::LowShelf1:
        return analog({0, 1, std::sqrt(G), 0, 1, 1 / std::sqrt(G)}, 1 / t);
    case FilterShape::LowShelf2:
    case FilterShape::HighShelf2: {
        const double A = std::pow(10.0, gainDb / 40.0);
        if ((A * A + 1) / width - (A - 1) * (A - 1) < 0) {
            return std::nullopt;
        }
        return digital(shape == FilterShape::LowShelf2 ? cookbookLowShelf(hz, gainDb, width)
                                                       : cookbookHighShelf(hz, gainDb, width));
    }
    case FilterShape::LowShelfVemrix:
    case FilterShape::HighShelfVemrix: {
        const auto h = vemrixShelf(hz, gainDb, width, shape == FilterShape::LowShelfVemrix);
        return h ? std::optional<Response>(analog(*h, 2.0)) : std::nullopt;
    }
    case FilterShape::HighShelf1:
        return analog({0, std::sqrt(G), 1, 0, 1 / std::sqrt(G), 1}, 1 / t);
    case FilterShape::Allpass1:
        return digital(firstOrderAllpass(hz));
    case FilterShape::Allpass2:
        return digital(cookbookAllpass(hz, width));
    case FilterShape::PeakingHWL:
        return analog(vemrixBell(hz, gainDb, hwlQ(gainDb, width)), 2.0);
    case FilterShape::Flat:
        return Response([](double) { return Complex(1.0); });
    case FilterShape::PeakingBrenvo:
        return analog(peakingBrenvo(gainDb, width), 1 / t);
    case FilterShape::PeakingTorva:
        return analog(peakingTorva(hz, gainDb, width), 1 / t);
    case FilterShape::LowShelfBrenvo:
    case FilterShape::HighShelfBrenvo: {
        const auto h = brenvoShelf(gainDb, width, shape == FilterShape::LowShelfBrenvo);
        return h ? std::optional<Response>(analog(*h, 1 / t)) : std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace biquadref
