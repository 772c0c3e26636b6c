#include "graphs/BiquadDesign.h"
#include "graphs/BiquadMagnitude.h"

#include "BiquadReference.h"
#include "DesignCases.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace biquadref;

namespace {

constexpr float kDesignRate = 48000.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

BiquadCoefficients design(FilterShape shape, float hz, float gainDb, float width)
{
    BiquadCoefficients c{};
    c.b0 = 7.0f; // anything but a valid section, so that a missing write shows
    designBiquad(hz, gainDb, width, kDesignRate, shape, c);
    return c;
}

BiquadCoefficients design(const DesignCase& dc) { return design(dc.shape, dc.hz, dc.gainDb, dc.width); }

bool isFlat(const BiquadCoefficients& c)
{
    return c.b0 == 1.0f && c.b1 == 0.0f && c.b2 == 0.0f && c.negA1 == 0.0f && c.negA2 == 0.0f;
}

bool isFinite(const BiquadCoefficients& c)
{
    return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.negA1) &&
           std::isfinite(c.negA2);
}

std::string describe(const DesignCase& dc)
{
    std::ostringstream out;
    out << "shape " << static_cast<int>(dc.shape) << " at " << dc.hz << " Hz, " << dc.gainDb << " dB, width "
        << dc.width;
    return out.str();
}

// The graphs' main range: centre or corner from 100 Hz to 20 kHz, Q or slope
// from 0.3 to 10.
bool inMainRange(const DesignCase& dc)
{
    return dc.hz >= 100.0f && dc.hz <= 20000.0f && dc.width >= 0.3f && dc.width <= 10.0f;
}

} // namespace

// Every shape against its double-precision reference over the whole table: the
// textbook formulas where the shape is a textbook one, otherwise the shape's own
// analog prototype evaluated at the bilinear image of each frequency. Where the
// formula has no value the design must be the flat section.
TEST(BiquadDesign, EveryShapeMatchesItsDoubleReferenceWithinSinglePrecision)
{
    int compared = 0;
    for (const DesignCase& dc : designCases()) {
        const BiquadCoefficients c = design(dc);
        const auto reference = referenceFor(dc.shape, dc.hz, dc.gainDb, dc.width);
        if (!reference) {
            EXPECT_TRUE(isFlat(c)) << describe(dc);
            continue;
        }
        const Section ours = fromDesign(c);
        const double extra = designCondition(dc.shape, dc.hz, dc.gainDb, dc.width);
        for (double hz : evaluationFrequencies(dc.hz)) {
            const double w = radians(hz);
            const double expected = db((*reference)(w));
            if (!(expected >= -60.0)) {
                continue;
            }
            ++compared;
            const double error = std::fabs(db(response(ours, w)) - expected);
            const double tolerance = singlePrecisionToleranceDb(ours, w, extra);
            ASSERT_LE(error, tolerance) << describe(dc) << ", evaluated at " << hz << " Hz";
        }
    }
    EXPECT_GT(compared, 500000);
}

// Every shape over the graphs' main range (centre or corner and evaluation
// frequencies 100 Hz to 20 kHz, Q or slope 0.3 to 10) within 0.05 dB of its
// double-precision reference wherever the level is above -60 dB: the textbook
// formulas for the cookbook, pre-warped first-order, Butterworth and plain
// bilinear shapes, the cookbook bell with tan(w0/2W) for Peaking, the analog
// prototypes for the unit's own shapes. Single precision cannot promise that
// where the design is ill-conditioned: a narrow section (Q of 4 or more, or
// Peaking HWL's widened Q) at 100 to 160 Hz, whose poles lie so close to z = 1
// that one rounding step of cos w0 moves them visibly, and the floor of a
// notch up to a few hundred hertz, whose level hangs on a zero placed only to
// within such a step. At those points (where the single-precision bound of the
// test above exceeds 1 dB, fewer than one in a thousand of them) that bound is
// the tolerance instead.
TEST(BiquadDesign, EveryShapeWithinATwentiethOfADbInTheMainRange)
{
    constexpr double kIllConditionedDb = 1.0;
    std::array<int, kFilterShapeCount> compared{};
    int illConditioned = 0;
    int total = 0;
    for (const DesignCase& dc : designCases()) {
        if (!inMainRange(dc)) {
            continue;
        }
        const auto reference = referenceFor(dc.shape, dc.hz, dc.gainDb, dc.width);
        if (!reference) {
            continue;
        }
        const Section ours = fromDesign(design(dc));
        const double extra = designCondition(dc.shape, dc.hz, dc.gainDb, dc.width);
        for (double hz : evaluationFrequencies(dc.hz)) {
            const double w = radians(hz);
            const double expected = db((*reference)(w));
            if (hz < 100.0 || hz > 20000.0 || !(expected >= -60.0)) {
                continue;
            }
            ++total;
            const double error = std::fabs(db(response(ours, w)) - expected);
            const double bound = singlePrecisionToleranceDb(ours, w, extra);
            if (bound > kIllConditionedDb) {
                ++illConditioned;
                ASSERT_LE(error, bound) << describe(dc) << " at " << hz << " Hz";
                continue;
            }
            ++compared[static_cast<std::size_t>(dc.shape)];
            ASSERT_LE(error, 0.05) << describe(dc) << " at " << hz << " Hz";
        }
    }
    for (int n = 0; n < kFilterShapeCount; ++n) {
        EXPECT_GT(compared[static_cast<std::size_t>(n)], 5000) << "shape " << n;
    }
    EXPECT_LT(illConditioned * 1000, total) << illConditioned << " of " << total;
}

namespace {

// The level of our design at a frequency, evaluated exactly (in double) on our
// single-precision coefficients, with the single-precision bound for it.
struct Probe {
    Section section;
    double extra;

    double at(double hz) const { return db(response(section, radians(hz))); }
    double tolerance(double hz) const { return singlePrecisionToleranceDb(section, radians(hz), extra) + 1e-9; }
};

Probe probe(FilterShape shape, float hz, float gainDb, float width)
{
    return {fromDesign(design(shape, hz, gainDb, width)), designCondition(shape, hz, gainDb, width)};
}

constexpr double kHalfPowerDb = -3.010299956639812; // 10 log10(1/2)
constexpr double kNyquist = 24000.0;

// The digital frequency at which the plain (unwarped) bilinear transform puts
// the analog frequency hz.
double unwarpedImage(double hz) { return kRate / kPi * std::atan(kPi * hz / kRate); }

} // namespace

// The levels the shapes' definitions promise, over a table of frequencies,
// gains and widths: bells reach their gain at their frequency, shelves their
// gain at one end, 1 at the other and half the gain in dB at the corner,
// low- and high-passes the half-power point at the corner, all-passes 0 dB.
TEST(BiquadDesign, StatedLevelsAtCentresCornersAndEnds)
{
    const float frequencies[] = {30.0f, 100.0f, 1000.0f, 5000.0f, 15000.0f};
    const float gains[] = {-15.0f, -6.0f, -3.0f, 3.0f, 6.0f, 15.0f};
    const float qs[] = {0.3f, 0.7f, 2.0f, 8.0f};
    for (float f : frequencies) {
        for (float q : qs) {
            for (float g : gains) {
                const FilterShape bells[] = {FilterShape::Peaking, FilterShape::PeakingVemrix,
                                             FilterShape::PeakingHWL, FilterShape::PeakingBrenvo,
                                             FilterShape::PeakingTorva};
                for (FilterShape shape : bells) {
                    if (!referenceFor(shape, f, g, q)) {
                        continue; // Peaking's tan(w0/2W) past its pole: flat, tested below
                    }
                    const Probe p = probe(shape, f, g, q);
                    EXPECT_NEAR(p.at(f), g, p.tolerance(f)) << static_cast<int>(shape) << " " << f << " " << g << " " << q;
                }
                // The band-pass peaks at the geometric centre of its pre-warped
                // edges, and is 3 dB down at the edges themselves.
                const double r = 1.0 / q;
                const double e = std::sqrt(r * r + 4.0);
                const double low = f * (e - r) / 2.0;
                const double high = f * (e + r) / 2.0;
                if (high < kNyquist) {
                    const Probe p = probe(FilterShape::Bandpass, f, g, q);
                    const double centre = kRate / kPi * std::atan(std::sqrt(prewarped(low) * prewarped(high)));
                    EXPECT_NEAR(p.at(centre), g, p.tolerance(centre)) << f << " " << g << " " << q;
                    EXPECT_NEAR(p.at(low), g + kHalfPowerDb, p.tolerance(low)) << f << " " << g << " " << q;
                    EXPECT_NEAR(p.at(high), g + kHalfPowerDb, p.tolerance(high)) << f << " " << g << " " << q;
                }
            }
            const Probe highpass = probe(FilterShape::HighpassResonant, f, 0.0f, q);
            EXPECT_NEAR(highpass.at(f), 20.0 * std::log10(q), highpass.tolerance(f)) << f << " " << q;
            EXPECT_NEAR(highpass.at(kNyquist), 0.0, highpass.tolerance(kNyquist)) << f << " " << q;
            // No pre-warping: the resonance sits at the unwarped image of f.
            const Probe lowpass = probe(FilterShape::LowpassResonant, f, 0.0f, q);
            const double image = unwarpedImage(f);
            EXPECT_NEAR(lowpass.at(image), 20.0 * std::log10(q), lowpass.tolerance(image)) << f << " " << q;
            EXPECT_NEAR(lowpass.at(0.0), 0.0, lowpass.tolerance(0.0)) << f << " " << q;
            // The notch's zeros lie on the unit circle (b0 = b2) at f, within the
            // rounding of cos w0 (which at low frequencies moves the zero by a
            // visible fraction of a narrow notch's width).
            const BiquadCoefficients notchSection = design(FilterShape::Notch, f, 0.0f, q);
            EXPECT_EQ(notchSection.b0, notchSection.b2) << f << " " << q;
            const double zero = std::acos(-static_cast<double>(notchSection.b1) / (2.0 * notchSection.b0));
            EXPECT_NEAR(radians(f), zero, kRoundingUnits * kSingleEpsilon / std::sin(radians(f))) << f << " " << q;
            const Probe notch{fromDesign(notchSection), 0.0};
            EXPECT_NEAR(notch.at(0.0), 0.0, notch.tolerance(0.0)) << f << " " << q;
            EXPECT_NEAR(notch.at(kNyquist), 0.0, notch.tolerance(kNyquist)) << f << " " << q;
        }
        for (FilterShape shape : {FilterShape::Lowpass1, FilterShape::Lowpass2}) {
            const Probe p = probe(shape, f, 0.0f, 1.0f);
            EXPECT_NEAR(p.at(f), kHalfPowerDb, p.tolerance(f)) << static_cast<int>(shape) << " " << f;
            EXPECT_NEAR(p.at(0.0), 0.0, p.tolerance(0.0)) << static_cast<int>(shape) << " " << f;
        }
        for (FilterShape shape : {FilterShape::Highpass1, FilterShape::Highpass2}) {
            const Probe p = probe(shape, f, 0.0f, 1.0f);
            EXPECT_NEAR(p.at(f), kHalfPowerDb, p.tolerance(f)) << static_cast<int>(shape) << " " << f;
            EXPECT_NEAR(p.at(kNyquist), 0.0, p.tolerance(kNyquist)) << static_cast<int>(shape) << " " << f;
        }
        for (FilterShape shape : {FilterShape::Allpass1, FilterShape::Allpass2}) {
            const Probe p = probe(shape, f, 0.0f, 0.7f);
            for (double hz : evaluationFrequencies(f)) {
                EXPECT_NEAR(p.at(hz), 0.0, p.tolerance(hz)) << static_cast<int>(shape) << " " << f << " " << hz;
            }
        }
        // Over each shelf's range of slopes (the first-order shelves have none).
        struct Shelf {
            FilterShape shape;
            std::vector<float> slopes;
            bool low;
            bool halfGainAtCorner;
        };
        const std::vector<float> cookbookSlopes = {0.3f, 1.0f, 2.0f};
        const std::vector<float> vemrixSlopes = {0.5f, 3.0f, 12.0f, 24.0f, 29.0f};
        const std::vector<float> brenvoSlopes = {0.6f, 3.0f, 12.0f, 24.0f};
        const Shelf shelves[] = {
            {FilterShape::LowShelf1, {1.0f}, true, true},
            {FilterShape::LowShelf2, cookbookSlopes, true, true},
            {FilterShape::LowShelfVemrix, vemrixSlopes, true, true},
            {FilterShape::LowShelfBrenvo, brenvoSlopes, true, false},
            {FilterShape::HighShelf1, {1.0f}, false, true},
            {FilterShape::HighShelf2, cookbookSlopes, false, true},
            {FilterShape::HighShelfVemrix, vemrixSlopes, false, true},
            {FilterShape::HighShelfBrenvo, brenvoSlopes, false, false},
        };
        for (const Shelf& shelf : shelves) {
            for (float slope : shelf.slopes) {
                for (float g : gains) {
                    const Probe p = probe(shelf.shape, f, g, slope);
                    const std::string what = std::to_string(static_cast<int>(shelf.shape)) + " " +
                                             std::to_string(f) + " Hz " + std::to_string(g) + " dB slope " +
                                             std::to_string(slope);
                    EXPECT_NEAR(p.at(0.0), shelf.low ? g : 0.0, p.tolerance(0.0)) << what;
                    EXPECT_NEAR(p.at(kNyquist), shelf.low ? 0.0 : g, p.tolerance(kNyquist)) << what;
                    if (shelf.halfGainAtCorner) {
                        EXPECT_NEAR(p.at(f), g / 2.0, p.tolerance(f)) << what;
                    }
                }
            }
        }
    }
}

// Shapes whose cut is defined as the inverse of the matching boost: the levels
// of +g and -g add up to 0 dB at every frequency.
TEST(BiquadDesign, CutInvertsBoostWhereDefinedSo)
{
    struct Case {
        FilterShape shape;
        float width;
    };
    const Case cases[] = {{FilterShape::PeakingVemrix, 0.5f}, {FilterShape::PeakingVemrix, 4.0f},
                          {FilterShape::PeakingHWL, 0.5f},    {FilterShape::PeakingHWL, 4.0f},
                          {FilterShape::LowShelfVemrix, 3.0f}, {FilterShape::LowShelfVemrix, 18.0f},
                          {FilterShape::HighShelfVemrix, 3.0f}, {FilterShape::HighShelfVemrix, 18.0f}};
    for (const Case& c : cases) {
        for (float f : {40.0f, 400.0f, 4000.0f, 18000.0f}) {
            for (float g : {0.5f, 3.0f, 5.99f, 6.0f, 12.0f, 15.0f}) {
                const Probe boost = probe(c.shape, f, g, c.width);
                const Probe cut = probe(c.shape, f, -g, c.width);
                for (double hz : evaluationFrequencies(f)) {
                    EXPECT_NEAR(boost.at(hz) + cut.at(hz), 0.0, boost.tolerance(hz) + cut.tolerance(hz))
                        << static_cast<int>(c.shape) << " " << f << " Hz " << g << " dB at " << hz;
                }
            }
        }
    }
}

// A gain of 0 dB is flat for every shape that has a gain.
TEST(BiquadDesign, ZeroGainIsFlat)
{
    for (const DesignCase& dc : designCases()) {
        if (!usesGain(dc.shape) || dc.gainDb != 0.0f || dc.shape == FilterShape::Bandpass) {
            continue;
        }
        const Probe p{fromDesign(design(dc)), designCondition(dc.shape, dc.hz, 0.0, dc.width)};
        for (double hz : evaluationFrequencies(dc.hz)) {
            ASSERT_NEAR(p.at(hz), 0.0, p.tolerance(hz)) << describe(dc) << " at " << hz;
        }
    }
}

// Peaking HWL widens its Q at and beyond +-6 dB to Q * sqrt(G^2 - 2) (or
// sqrt(1/G^2 - 2) for a cut), 1.4075 Q at 6 dB, and keeps it below. Otherwise it
// is Peaking Vemrix's analog bell, whose q is width * K / sqrt(K^2 - 2).
TEST(BiquadDesign, PeakingHwlWidensItsQFromSixDb)
{
    const double K = kVemrixK;
    const double vemrixScale = K / std::sqrt(K * K - 2.0);
    struct Case {
        float gainDb;
        double qScale;
    };
    const double g6 = std::pow(10.0, 6.0 / 20.0);
    const Case cases[] = {
        {6.0f, std::sqrt(g6 * g6 - 2.0)}, {-6.0f, std::sqrt(g6 * g6 - 2.0)}, {5.99f, 1.0}, {-5.99f, 1.0},
        {12.0f, std::sqrt(std::pow(10.0, 24.0 / 20.0) - 2.0)}};
    EXPECT_NEAR(cases[0].qScale, 1.4075, 1e-4);
    for (const Case& c : cases) {
        for (float width : {0.5f, 2.0f, 6.0f}) {
            const Probe hwl = probe(FilterShape::PeakingHWL, 1000.0f, c.gainDb, width);
            const auto sameQ = static_cast<float>(width * c.qScale / vemrixScale);
            const Probe vemrix = probe(FilterShape::PeakingVemrix, 1000.0f, c.gainDb, sameQ);
            for (double hz : evaluationFrequencies(1000.0)) {
                EXPECT_NEAR(hwl.at(hz), vemrix.at(hz), 1e-4) << c.gainDb << " dB, width " << width << " at " << hz;
            }
        }
    }
}

// At exactly 0 dB Peaking Brenvo's numerator and denominator are the same
// polynomial, so the closed form gives exactly 0 dB.
TEST(BiquadDesign, PeakingBrenvoAtZeroDbIsExactlyFlat)
{
    for (float f : {20.0f, 1000.0f, 21000.0f}) {
        for (float q : {0.3f, 1.0f, 12.0f}) {
            const BiquadCoefficients c = design(FilterShape::PeakingBrenvo, f, 0.0f, q);
            for (double hz : evaluationFrequencies(f)) {
                EXPECT_EQ(0.0f, biquadMagnitudeDb(c, static_cast<float>(hz), 1.0f / 48000.0f)) << f << " " << hz;
            }
        }
    }
}

TEST(BiquadDesign, FlatShapeAndUnknownShapes)
{
    BiquadCoefficients c = design(FilterShape::Flat, 1000.0f, 12.0f, 3.0f);
    EXPECT_TRUE(isFlat(c));
    for (float hz : {0.0f, 20.0f, 1000.0f, 24000.0f}) {
        EXPECT_FLOAT_EQ(0.0f, biquadMagnitudeDb(c, hz, 1.0f / 48000.0f));
    }
    for (int shape : {24, 25, 1000, -1}) {
        const BiquadCoefficients before{0.5f, 0.25f, 0.125f, -0.5f, 0.75f};
        c = before;
        designBiquad(1000.0f, 6.0f, 1.0f, kDesignRate, static_cast<FilterShape>(shape), c);
        EXPECT_EQ(before.b0, c.b0) << shape;
        EXPECT_EQ(before.b1, c.b1) << shape;
        EXPECT_EQ(before.b2, c.b2) << shape;
        EXPECT_EQ(before.negA1, c.negA1) << shape;
        EXPECT_EQ(before.negA2, c.negA2) << shape;
    }
}

// The general transform with every analog term in use (the one shape that
// calls it leaves the s^2 and s terms of its numerator at 0).
TEST(BiquadDesign, BilinearTransformIsTheUnwarpedMapping)
{
    const Analog h{0.3, 2000.0, 4.0e7, 1.0, 9000.0, 9.0e7};
    BiquadCoefficients c;
    bilinearTransform(0.3f, 2000.0f, 4.0e7f, 1.0f, 9000.0f, 9.0e7f, kDesignRate, c);
    const Section s = fromDesign(c);
    for (double hz : evaluationFrequencies(1000.0)) {
        const double w = radians(hz);
        EXPECT_NEAR(db(response(s, w)), db(analogResponse(h, 2.0 * kRate, w)), 1e-4) << hz;
    }
}

// No section ever leaves the designer flat where it should not be: just inside
// every domain limit the design is a real filter.
TEST(BiquadDesign, OutsideAFormulasDomainTheSectionIsFlat)
{
    struct Case {
        FilterShape shape;
        float hz, gainDb, width;
        bool flat;
        const char* why;
    };
    const Case cases[] = {
        {FilterShape::Peaking, 1000.0f, 6.0f, 0.0416f, true, "tan(w0/2W) past its pole (W <= 2f/fs)"},
        {FilterShape::Peaking, 1000.0f, 6.0f, 0.05f, false, "tan(w0/2W) below its pole"},
        {FilterShape::Bandpass, 10000.0f, 6.0f, 0.4f, true, "upper edge above Nyquist"},
        {FilterShape::Bandpass, 10000.0f, 6.0f, 0.7f, false, "upper edge below Nyquist"},
        {FilterShape::LowShelf2, 1000.0f, 12.0f, 6.0f, true, "slope too steep for the gain"},
        {FilterShape::LowShelf2, 1000.0f, 12.0f, 4.0f, false, "slope within the gain's limit"},
        {FilterShape::HighShelf2, 1000.0f, -12.0f, 6.0f, true, "slope too steep for the gain"},
        {FilterShape::HighShelf2, 1000.0f, -12.0f, 4.0f, false, "slope within the gain's limit"},
        {FilterShape::LowShelfVemrix, 1000.0f, 6.0f, 29.7f, true, "q^2 past its pole"},
        {FilterShape::LowShelfVemrix, 1000.0f, 6.0f, 29.5f, false, "q^2 below its pole"},
        {FilterShape::HighShelfVemrix, 1000.0f, 6.0f, 40.0f, true, "q^2 negative"},
        {FilterShape::LowShelfBrenvo, 1000.0f, 6.0f, 0.55f, true, "P negative"},
        {FilterShape::LowShelfBrenvo, 1000.0f, 6.0f, 0.57f, false, "P positive"},
        {FilterShape::HighShelfBrenvo, 1000.0f, -6.0f, 0.3f, true, "P negative"},
        // Coefficients that come out NaN or infinite.
        {FilterShape::PeakingBrenvo, 1000.0f, 1e-7f, 1.0f, true, "G rounds to 1: 0/0 in the damping"},
        {FilterShape::PeakingTorva, 20.0f, 0.0f, 0.01f, true, "lower edge cancels to 0 at a tiny Q"},
        {FilterShape::HighpassResonant, 20.0f, 0.0f, 1e-45f, true, "alpha overflows"},
        {FilterShape::LowShelf1, 1000.0f, -1000.0f, 1.0f, true, "G underflows to 0"},
        {FilterShape::Lowpass2, kNaN, 0.0f, 1.0f, true, "NaN frequency"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.flat, isFlat(design(c.shape, c.hz, c.gainDb, c.width)))
            << static_cast<int>(c.shape) << ": " << c.why;
    }
    // A width at or below 0 (or NaN) flattens every shape that uses one; the
    // shapes that have no width ignore it.
    for (int n = 0; n < kFilterShapeCount; ++n) {
        const auto shape = static_cast<FilterShape>(n);
        for (float width : {0.0f, -0.0f, -1.0f, kNaN, -kInf}) {
            const BiquadCoefficients c = design(shape, 1000.0f, 6.0f, width);
            const bool flatWithoutWidth = shape == FilterShape::Flat;
            EXPECT_EQ(usesWidth(shape) || flatWithoutWidth, isFlat(c)) << n << " width " << width;
        }
    }
}

// Hostile frequencies, gains, widths and sample rates never give a NaN or an
// infinity, neither in the coefficients nor in the magnitude.
TEST(BiquadDesign, HostileInputsNeverGiveNonFiniteValues)
{
    const float frequencies[] = {0.0f, -0.0f, -1000.0f, 1e-30f, 1e-45f, 23999.99f, 24000.0f,
                                 24001.0f, 48000.0f, 1e9f, 1e38f, kInf, -kInf, kNaN};
    const float gains[] = {0.0f, -0.0f, -1000.0f, 1000.0f, 1e-7f, -1e-7f, 1e-30f, 400.0f, -400.0f, kInf, -kInf, kNaN};
    const float widths[] = {0.0f, -1.0f, 1e-30f, 1e-7f, 0.01f, 1.0f, 100.0f, 1e7f, 1e30f, kInf, -kInf, kNaN};
    const float probes[] = {0.0f, 20.0f, 1000.0f, 20000.0f, 24000.0f, -5.0f, 1e30f, kInf, kNaN};
    auto check = [&](float hz, float gain, float width, float rate, int shape) {
        BiquadCoefficients c;
        designBiquad(hz, gain, width, rate, static_cast<FilterShape>(shape), c);
        ASSERT_TRUE(isFinite(c)) << shape << " f " << hz << " g " << gain << " w " << width << " fs " << rate;
        for (float at : probes) {
            ASSERT_TRUE(std::isfinite(biquadMagnitudeDb(c, at, 1.0f / 48000.0f)))
                << shape << " f " << hz << " g " << gain << " w " << width << " at " << at;
        }
    };
    for (int shape = 0; shape < kFilterShapeCount; ++shape) {
        for (float hz : frequencies) {
            for (float gain : gains) {
                for (float width : widths) {
                    check(hz, gain, width, kDesignRate, shape);
                }
            }
        }
        for (float rate : {0.0f, -48000.0f, 1e-30f, kInf, kNaN}) {
            for (float hz : {0.0f, 1000.0f, kNaN}) {
                check(hz, 6.0f, 1.0f, rate, shape);
            }
        }
    }
}
