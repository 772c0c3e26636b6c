#include "graphs/BiquadDesign.h"
#include "graphs/BiquadMagnitude.h"

#include "BiquadReference.h"
#include "DesignCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace biquadref;

namespace {

constexpr float kPeriod = 1.0f / 48000.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

} // namespace

TEST(FastLog10, KnownValues)
{
    struct Case {
        float x;
        float expected;
    };
    const Case cases[] = {{1.0f, 0.000401f}, {0.5f, -0.300629f}, {10.0f, 0.99991f}, {0.0f, -9.93359f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(c.expected, fastLog10(c.x), 2e-6f) << c.x;
    }
}

TEST(FastLog10, SplitExponentKeepsTheSignOnTheMantissa)
{
    struct Case {
        float x;
        float mantissa;
        int exponent;
    };
    const Case cases[] = {{1.0f, 0.5f, 1}, {-3.0f, -0.75f, 2}, {0.0f, 0.5f, -32}, {-0.0f, 0.5f, -32},
                          {0.1f, 0.8f, -3}, {1e30f, 0.788860905f, 100}};
    for (const Case& c : cases) {
        float m = 0.0f;
        int e = 0;
        splitExponent(c.x, m, e);
        EXPECT_FLOAT_EQ(c.mantissa, m) << c.x;
        EXPECT_EQ(c.exponent, e) << c.x;
    }
}

// Within 4.1e-4 of log10 over the whole normal range (the cubic's own error
// is at most 1.34e-3 in log2), and finite for everything else.
TEST(FastLog10, CloseToLog10AndAlwaysFinite)
{
    for (double x = 1e-37; x < 1e38; x *= 1.0137) {
        const auto xf = static_cast<float>(x);
        ASSERT_NEAR(std::log10(static_cast<double>(xf)), fastLog10(xf), 4.1e-4) << xf;
    }
    for (float x : {kNaN, kInf, -kInf, -1.0f, 1e-45f, -0.0f}) {
        EXPECT_TRUE(std::isfinite(fastLog10(x))) << x;
    }
}

// The closed form against a complex evaluation of H(e^jw) in double on the same
// coefficients, for every shape over the whole design table: within 0.01 dB
// wherever the level is above -60 dB. Most of that budget is fastLog10's: two
// logarithms, each off by at most 0.004 dB after the factor 10.
TEST(BiquadMagnitude, ClosedFormMatchesComplexEvaluation)
{
    int compared = 0;
    for (const DesignCase& dc : designCases()) {
        BiquadCoefficients c;
        designBiquad(dc.hz, dc.gainDb, dc.width, 48000.0f, dc.shape, c);
        const Section s = fromDesign(c);
        for (double hz : evaluationFrequencies(dc.hz)) {
            const auto f = static_cast<float>(hz);
            const double w = 2.0 * kPi * f * static_cast<double>(kPeriod);
            const double exact = db(response(s, w));
            if (exact < -60.0) {
                continue;
            }
            ++compared;
            ASSERT_NEAR(exact, biquadMagnitudeDb(c, f, kPeriod), 0.01)
                << "shape " << static_cast<int>(dc.shape) << " at " << dc.hz << " Hz, " << dc.gainDb << " dB, width "
                << dc.width << ", evaluated at " << f << " Hz";
        }
    }
    EXPECT_GT(compared, 500000);
}

// The split and whole-grid evaluations are the per-point one, bit for bit
// (the grid is longer than one vector step and not a multiple of it).
TEST(BiquadMagnitude, GridEvaluationGivesThePointValues)
{
    std::vector<double> phase;
    for (double hz : evaluationFrequencies(250.0)) {
        phase.push_back(biquadPhaseTerm(static_cast<float>(hz), kPeriod));
    }
    phase.push_back(biquadPhaseTerm(0.0f, kPeriod));
    for (const BiquadCoefficients& c : {BiquadCoefficients{1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                        BiquadCoefficients{0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                        BiquadCoefficients{0.25f, 0.5f, 0.25f, 1.2f, -0.4f}}) {
        std::vector<float> grid(phase.size() + 1, 123.0f);
        biquadMagnitudeDbOnGrid(c, phase.data(), static_cast<int>(phase.size()), grid.data());
        EXPECT_EQ(123.0f, grid.back()); // nothing written past the count
        // With a sum, the same values are also added to it.
        std::vector<float> summed(phase.size() + 1, 0.0f);
        std::vector<float> sum(phase.size() + 1);
        for (std::size_t j = 0; j < sum.size(); ++j)
            sum[j] = 0.5f * static_cast<float>(j);
        biquadMagnitudeDbOnGrid(c, phase.data(), static_cast<int>(phase.size()), summed.data(), sum.data());
        EXPECT_EQ(0.5f * static_cast<float>(phase.size()), sum.back());
        for (std::size_t j = 0; j < phase.size(); ++j) {
            EXPECT_EQ(grid[j], summed[j]);
            EXPECT_EQ(0.5f * static_cast<float>(j) + grid[j], sum[j]) << j;
        }
        // With a range, the values are held to it after they went into the sum.
        const DbRange range{-3.0f, 1.5f};
        std::vector<float> clipped(phase.size());
        std::vector<float> clippedSum(phase.size(), 0.0f);
        biquadMagnitudeDbOnGrid(c, phase.data(), static_cast<int>(phase.size()), clipped.data(), clippedSum.data(),
                                &range);
        for (std::size_t j = 0; j < phase.size(); ++j) {
            EXPECT_EQ(std::min(std::max(grid[j], range.low), range.high), clipped[j]) << j;
            EXPECT_EQ(grid[j], clippedSum[j]) << j;
        }
        const std::vector<double> hz = evaluationFrequencies(250.0);
        for (std::size_t j = 0; j < hz.size(); ++j) {
            const float point = biquadMagnitudeDb(c, static_cast<float>(hz[j]), kPeriod);
            EXPECT_EQ(point, biquadMagnitudeDbAtPhase(c, phase[j])) << hz[j];
            EXPECT_EQ(point, grid[j]) << hz[j];
        }
    }
}

// Whatever the coefficients, the magnitude is a finite number.
TEST(BiquadMagnitude, FiniteForAnyCoefficients)
{
    const float values[] = {0.0f, 1.0f, -2.0f, 1e-30f, 1e30f, 3e38f, kInf, -kInf, kNaN};
    for (float a : values) {
        for (float b : values) {
            const BiquadCoefficients cases[] = {{a, b, a, b, a}, {1.0f, a, b, 0.0f, 0.0f}, {a, 0.0f, 0.0f, b, 0.0f}};
            for (const BiquadCoefficients& c : cases) {
                for (float hz : {0.0f, 1000.0f, 24000.0f, kNaN, kInf}) {
                    ASSERT_TRUE(std::isfinite(biquadMagnitudeDb(c, hz, kPeriod))) << a << " " << b << " " << hz;
                }
            }
        }
    }
}
