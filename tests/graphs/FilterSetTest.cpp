#include "graphs/BiquadDesign.h"
#include "graphs/BiquadMagnitude.h"
#include "graphs/FilterSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

void expectSameSection(const BiquadCoefficients& expected, const BiquadCoefficients& actual)
{
    EXPECT_EQ(expected.b0, actual.b0);
    EXPECT_EQ(expected.b1, actual.b1);
    EXPECT_EQ(expected.b2, actual.b2);
    EXPECT_EQ(expected.negA1, actual.negA1);
    EXPECT_EQ(expected.negA2, actual.negA2);
}

FilterBand band(double frequency, double gain, double q, double slope, int type)
{
    FilterBand b;
    b.frequency = frequency;
    b.gain = gain;
    b.q = q;
    b.slope = slope;
    b.type = type;
    return b;
}

} // namespace

TEST(FilterSet, ShapeByDesignModeAndBandType)
{
    struct Case {
        int mode;
        int type;
        FilterShape shape;
    };
    const Case cases[] = {
        {0, 0, FilterShape::PeakingTorva},   {0, 1, FilterShape::LowShelfVemrix},  {0, 2, FilterShape::HighShelfVemrix},
        {1, 0, FilterShape::PeakingVemrix},  {1, 1, FilterShape::LowShelfVemrix},  {1, 2, FilterShape::HighShelfVemrix},
        {2, 0, FilterShape::PeakingBrenvo},  {2, 1, FilterShape::LowShelfBrenvo},  {2, 2, FilterShape::HighShelfBrenvo},
        {3, 0, FilterShape::PeakingHWL},     {3, 1, FilterShape::PeakingHWL},      {3, 2, FilterShape::PeakingHWL},
        {3, 7, FilterShape::PeakingHWL},
        // Combinations the unit does not define are drawn flat.
        {0, 3, FilterShape::Flat},           {1, -1, FilterShape::Flat},           {4, 0, FilterShape::Flat},
        {-1, 1, FilterShape::Flat},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shape, FilterSet::shapeFor(c.mode, c.type)) << c.mode << " " << c.type;
    }
}

// A band is designed at 48 kHz with its Q when it is a bell and its slope
// otherwise, in single precision.
TEST(FilterSet, DesignsTheBandAt48kHzWithQOrSlope)
{
    struct Case {
        int mode;
        FilterBand band;
        float width;
    };
    const Case cases[] = {
        {0, band(1000.0, 6.0, 2.0, 12.0, 0), 2.0f},     {1, band(250.5, -4.5, 0.7, 12.0, 0), 0.7f},
        {1, band(80.0, 9.0, 0.7, 12.0, 1), 12.0f},      {0, band(8000.0, -3.0, 3.0, 6.0, 2), 6.0f},
        {2, band(12000.0, 4.0, 5.0, 3.0, 2), 3.0f},     {2, band(60.0, 4.0, 5.0, 1.5, 1), 1.5f},
        {3, band(3150.0, -12.0, 8.0, 0.0, 0), 8.0f},
        // The Howl Guard mode takes the slope for a band that is not a bell.
        {3, band(3150.0, -12.0, 8.0, 2.5, 1), 2.5f},
    };
    for (const Case& c : cases) {
        FilterSet set;
        set.designMode = c.mode;
        set.bandCount = 8;
        set.bands[5] = c.band;
        set.computeCoefficients(5);
        BiquadCoefficients expected;
        designBiquad(static_cast<float>(c.band.frequency), static_cast<float>(c.band.gain), c.width, 48000.0f,
                     FilterSet::shapeFor(c.mode, c.band.type), expected);
        expectSameSection(expected, set.coefficients);
        EXPECT_EQ(biquadMagnitudeDb(expected, 440.0f, 1.0f / 48000.0f), set.magnitudeDb(440.0f));
    }
}

TEST(FilterSet, MagnitudeOfABellAtItsCentre)
{
    FilterSet set;
    set.designMode = 1;
    set.bands[0] = band(1000.0, 6.0, 1.4, 0.0, 0);
    set.computeCoefficients(0);
    EXPECT_NEAR(6.0f, set.magnitudeDb(1000.0f), 0.01f);
    EXPECT_NEAR(0.0f, set.magnitudeDb(20.0f), 0.01f);
    set.designMode = 3;
    set.bands[11] = band(2500.0, -9.0, 10.0, 0.0, 0);
    set.computeCoefficients(11);
    EXPECT_NEAR(-9.0f, set.magnitudeDb(2500.0f), 0.01f);
}

// A band whose width is 0 is designed with gain 0, in every mode, whatever its
// gain: flat at every frequency. A band of another width keeps its gain.
TEST(FilterSet, ZeroWidthBandIsFlat)
{
    for (int mode = 0; mode <= 3; ++mode) {
        for (int type = 0; type <= 2; ++type) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(type));
            FilterSet set;
            set.designMode = mode;
            // Q for a bell, slope for a shelf: the width is the one of the two that is 0.
            set.bands[3] = band(1000.0, 12.0, type == 0 ? 0.0 : 2.0, type == 0 ? 2.0 : 0.0, type);
            set.bands[4] = band(1000.0, 12.0, type == 0 ? 0.5 : 0.0, type == 0 ? 0.0 : 0.5, type);
            const FilterSet::Design zero = set.designOf(3);
            EXPECT_EQ(0.0f, zero.width);
            EXPECT_EQ(0.0f, zero.gain);
            const FilterSet::Design narrow = set.designOf(4);
            EXPECT_EQ(0.5f, narrow.width);
            EXPECT_EQ(12.0f, narrow.gain);
            set.computeCoefficients(3);
            for (float hz : {20.0f, 500.0f, 1000.0f, 2000.0f, 20000.0f}) {
                EXPECT_FLOAT_EQ(0.0f, set.magnitudeDb(hz)) << hz;
            }
        }
    }
}

TEST(FilterSet, BandIndexOutsideTheBankIsRejected)
{
    FilterSet set;
    EXPECT_THROW(set.computeCoefficients(12), std::out_of_range);
    EXPECT_THROW(set.computeCoefficients(-1), std::out_of_range);
}

// Whatever the unit reports into a band (NaN, infinities, values beyond the
// float range, widths at or below 0) and whatever mode and type are set, the
// section designed for the graph and every level drawn from it are finite.
TEST(FilterSet, HostileBandValuesGiveFiniteSectionsAndLevels)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {0.0,     -0.0,  -1.0,   1e-300, 1e-40, 0.3,   1000.0,
                             30000.0, 3.5e38, 1e300, -1e300, kInf,  -kInf, kNaN};
    FilterSet set;
    for (int mode : {-1, 0, 1, 2, 3, 4}) {
        set.designMode = mode;
        for (int type : {-1, 0, 1, 2, 3}) {
            for (double frequency : values) {
                for (double gain : values) {
                    for (double width : values) {
                        set.bands[7] = band(frequency, gain, width, width, type);
                        set.coefficients = BiquadCoefficients{};
                        set.computeCoefficients(7);
                        const BiquadCoefficients& c = set.coefficients;
                        ASSERT_TRUE(std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) &&
                                    std::isfinite(c.negA1) && std::isfinite(c.negA2))
                            << "mode " << mode << " type " << type << " f " << frequency << " g " << gain << " w "
                            << width;
                        for (float hz : {0.0f, 20.0f, 1000.0f, 24000.0f}) {
                            ASSERT_TRUE(std::isfinite(set.magnitudeDb(hz)))
                                << "mode " << mode << " type " << type << " f " << frequency << " g " << gain
                                << " w " << width << " at " << hz;
                        }
                    }
                }
            }
        }
    }
}

// A band beyond what its shape can compute (a gain of 80 dB or more, a
// frequency past the graph's axis, a slope past the shape's formula) is
// designed at the nearest values the shape reaches, so that its curve runs
// to the plot's edge where the graph holds its handle, instead of falling
// back to a flat section.
TEST(FilterSet, ABandBeyondItsShapesReachIsDesignedAtTheNearestValuesItReaches)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const FilterSet::FrequencySpan axis{20.0f, 22000.0f};
    struct Case {
        const char* what;
        int mode;
        FilterBand band;
        float at;     // Hz
        float low;    // the level there lies in [low, high] dB
        float high;
    };
    const Case cases[] = {
        {"bell, 80 dB", 0, band(1000.0, 80.0, 1.0, 0.0, 0), 1000.0f, 70.0f, 80.0f},
        {"bell, 1e30 dB", 0, band(1000.0, 1e30, 1.0, 0.0, 0), 1000.0f, 70.0f, 1e9f},
        {"bell, -1e30 dB", 0, band(1000.0, -1e30, 1.0, 0.0, 0), 1000.0f, -1e9f, -70.0f},
        {"wide bell, 40 dB", 0, band(1000.0, 40.0, 0.1, 0.0, 0), 1000.0f, 30.0f, 40.0f},
        {"bell, infinite gain", 1, band(1000.0, kInf, 1.0, 0.0, 0), 1000.0f, 70.0f, 1e9f},
        {"bell, -3e38 dB", 2, band(1000.0, -3e38, 1.0, 0.0, 0), 1000.0f, -1e9f, -70.0f},
        {"low shelf, 1e30 dB", 1, band(1000.0, 1e30, 0.0, 12.0, 1), 20.0f, 70.0f, 1e9f},
        {"high shelf, 1e30 dB", 2, band(1000.0, 1e30, 0.0, 12.0, 2), 20000.0f, 70.0f, 1e9f},
        {"Howl Guard cut, -1e30 dB", 3, band(1000.0, -1e30, 8.0, 0.0, 0), 1000.0f, -1e9f, -70.0f},
        {"bell past the axis' top", 1, band(1e30, 12.0, 1.0, 0.0, 0), 22000.0f, 11.9f, 12.1f},
        {"bell below the axis", 1, band(-3e38, 12.0, 1.0, 0.0, 0), 20.0f, 11.9f, 12.1f},
        {"bell at an infinite frequency", 1, band(kInf, -9.0, 1.0, 0.0, 0), 22000.0f, -9.1f, -8.9f},
        {"shelf steeper than its formula", 1, band(1000.0, 12.0, 0.0, 40.0, 1), 20.0f, 11.0f, 13.0f},
        {"shelf flatter than its formula", 2, band(1000.0, -6.0, 0.0, 0.3, 1), 20.0f, -7.0f, -5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilterSet set;
        set.designMode = c.mode;
        set.bands[2] = c.band;
        set.computeCoefficients(2, axis);
        const float level = set.magnitudeDb(c.at);
        EXPECT_GE(level, c.low);
        EXPECT_LE(level, c.high);
    }
    // No number and a width at or below 0 have no nearest value: flat.
    for (const FilterBand& b : {band(1000.0, std::numeric_limits<double>::quiet_NaN(), 1.0, 0.0, 0),
                                band(1000.0, 12.0, -1.0, 0.0, 0), band(1000.0, 12.0, 0.0, 0.0, 1)}) {
        FilterSet set;
        set.designMode = 1;
        set.bands[0] = b;
        set.computeCoefficients(0, axis);
        EXPECT_FLOAT_EQ(0.0f, set.magnitudeDb(1000.0f));
    }
}
