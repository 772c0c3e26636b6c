// The one rule for the unit's numbers on their way into controls, at its
// edges: what counts as a usable number, and the ranges conversions keep to.

#include "widgets/UnitValue.h"
#include "widgets/Utf8Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

// Runs tables of borderline inputs through the UnitValue and Utf8Text functions, which are called
// without any object or fixture. The numeric conversions answer with an optional: empty for an
// input that cannot be used, otherwise the truncated or limited number. Comparing a plain value
// with such an optional also fails when it is empty, so one check covers both questions. The text
// functions are tested for counting and cutting by characters and not by bytes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Kept as a double so that doubling it stays finite and gives a value just out of a float's reach.
constexpr double kFloatMax = std::numeric_limits<float>::max();

TEST(UnitValue, OnlyNumbersFiniteAsAFloatAreUsed)
{
    // 1e308 and twice the largest float are ordinary doubles, but no float can hold them, so they
    // count as unusable like infinity.
    for (double unusable : {kNaN, kInf, -kInf, 1e308, -1e308, kFloatMax * 2.0}) {
        EXPECT_FALSE(UnitValue::toFloat(unusable)) << unusable;
        EXPECT_FALSE(UnitValue::toInt(unusable)) << unusable;
        EXPECT_FALSE(UnitValue::toIndex(unusable, 100, 1)) << unusable;
        EXPECT_FALSE(UnitValue::limited(unusable, 0.f, 1.f)) << unusable;
    }
    EXPECT_EQ(static_cast<float>(kFloatMax), UnitValue::toFloat(kFloatMax));
    EXPECT_EQ(1.5f, UnitValue::toFloat(1.5));
    // -0 is shown as 0.
    EXPECT_FALSE(std::signbit(*UnitValue::toFloat(-0.0)));
    // Zero and minus zero compare equal, so only the sign bit tells them apart. Zero lies inside
    // the range here, so the limits do not hide the sign.
    EXPECT_FALSE(std::signbit(*UnitValue::limited(-0.0, -1.f, 1.f)));
}

TEST(UnitValue, WholeNumbersAreTruncatedAndHeldToTheirRange)
{
    // The fraction is cut towards zero, 2.9 to 2 and -2.7 to -2, and what lies outside the range
    // moves to its nearer end, so -7 in 0 to 3 gives 0.
    const struct {
        double value;
        int low, high;
        int whole;
    } cases[] = {
        {2.9, INT_MIN, INT_MAX, 2},          {-2.7, INT_MIN, INT_MAX, -2},       {-0.5, INT_MIN, INT_MAX, 0},
        {1e10, INT_MIN, INT_MAX, INT_MAX},   {-1e10, INT_MIN, INT_MAX, INT_MIN}, {2147483647.9, INT_MIN, INT_MAX, INT_MAX},
        {-2147483648.9, INT_MIN, INT_MAX, INT_MIN}, {kFloatMax, 0, 3, 3},     {-7, 0, 3, 0},
        {2.5, 0, 3, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.whole, UnitValue::toInt(c.value, c.low, c.high)) << c.value;
}

TEST(UnitValue, AnIndexNamesAnEntryOrNothing)
{
    // The value is truncated, then the first number is taken off: 100.9 becomes 100 and names
    // entry 99. Outside the entries nothing is named, where toInt would move to the nearest end.
    // Taking 1 from -2147483648 would not fit an int, so that row needs the range checked first.
    const struct {
        double value;
        std::size_t count;
        int first;
        // A 0 here is the first entry; nothing is std::nullopt.
        std::optional<std::size_t> index;
    } cases[] = {
        {1, 100, 1, 0},    {100, 100, 1, 99},      {100.9, 100, 1, 99}, {101, 100, 1, std::nullopt},
        {0, 100, 1, std::nullopt}, {-1, 100, 1, std::nullopt}, {-2147483648.0, 100, 1, std::nullopt},
        {1e30, 100, 1, std::nullopt}, {0.5, 3, 0, 0}, {-0.5, 3, 0, 0}, {3, 3, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, UnitValue::toIndex(c.value, c.count, c.first)) << c.value;
}

TEST(UnitValue, CoordinatesStayWithinTheirDrawingsBounds)
{
    // Too large for a float, yet held to the upper bound, where toFloat would refuse it.
    EXPECT_EQ(700.f, UnitValue::toCoordinate(1e300, 16.f, 700.f));
    EXPECT_EQ(16.f, UnitValue::toCoordinate(-1e30, 16.f, 700.f));
    EXPECT_EQ(120.f, UnitValue::toCoordinate(120.0, 16.f, 700.f));
    EXPECT_EQ(0.f, UnitValue::toCoordinate(-0.0, -5.f, 5.f));
    // The lower bound 8 is above the upper bound 5, and the upper one wins.
    EXPECT_EQ(5.f, UnitValue::toCoordinate(1.0, 8.f, 5.f)); // bounds the wrong way round
    EXPECT_FALSE(UnitValue::toCoordinate(kNaN, 0.f, 1.f));
    EXPECT_FALSE(UnitValue::toCoordinate(-kInf, 0.f, 1.f));
}

TEST(UnitValue, TheLeadingNumberOfAText)
{
    const struct {
        const char* text;
        std::optional<float> number;
        // Bytes read from the start of the text, leading space and sign included: " -3" is 3. A
        // text without a number reads as 0 with nothing used, while "1e39" gives no number
        // although its 4 bytes were read.
        std::size_t used;
    } cases[] = {
        {"12.5ms", 12.5f, 4},  {" -3 dB", -3.f, 3}, {"dB", 0.f, 0},   {"", 0.f, 0},
        {"nan", std::nullopt, 3}, {"-inf dB", std::nullopt, 4}, {"1e308", std::nullopt, 5},
        {"1e39", std::nullopt, 4}, {"-0", 0.f, 2},
    };
    for (const auto& c : cases) {
        // The call has to set this even when it finds no number, as the length is computed from it
        // for every row.
        const char* end = nullptr;
        EXPECT_EQ(c.number, UnitValue::leadingNumber(c.text, &end)) << c.text;
        EXPECT_EQ(c.used, static_cast<std::size_t>(end - c.text)) << c.text;
    }
}

// What a value's text the unit shows reads as: held back only when it is a
// number that is not finite, never when it is a word that starts like one.
TEST(UnitValue, ATextThatReadsAsANumberThatIsNotFinite)
{
    // "3.4e38" still fits a float while "1e39" does not. After nan or inf a space or a percent
    // sign ends the number, but a further letter or an underscore makes it a word, as in "info"
    // and "nan_1".
    const struct {
        const char* text;
        bool notFinite;
    } cases[] = {
        {"nan", true},        {"NaN", true},          {"-nan", true},        {"nan(0x1)", true},
        {"inf", true},        {"-inf dB", true},      {"+Infinity", true},   {" inf Hz", true},
        {"inf%", true},       {"1e308", true},        {"-1e39 ms", true},    {"1e308dB", true},
        {"-12.0 dB", false},  {"0", false},           {"-0", false},         {"3.4e38", false},
        {"", false},          {"Off", false},         {"Butterworth 24", false},
        {"Nancy", false},     {"Inferno", false},     {"info", false},       {"nan_1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.notFinite, UnitValue::isNotFiniteNumberText(c.text)) << c.text;
}

TEST(Utf8Text, CutsWholeCharacters)
{
    // The literal is split before the 5 because a hex escape would take that digit as its own.
    const std::string name = "Caf\xC3\xA9 \xE2\x82\xAC" "5"; // "Café €5": 7 characters, 10 bytes
    EXPECT_EQ(7u, Utf8Text::characterCount(name));
    // The dots come on top of the count, so 4 gives four characters and three dots, and they
    // appear only when something was cut. From 7 on the name is returned whole.
    const struct {
        std::size_t count;
        const char* first;
        const char* shortened;
    } cases[] = {
        {0, "", "..."},
        {4, "Caf\xC3\xA9", "Caf\xC3\xA9..."},
        {6, "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC..."},
        {7, "Caf\xC3\xA9 \xE2\x82\xAC" "5", "Caf\xC3\xA9 \xE2\x82\xAC" "5"},
        {9, "Caf\xC3\xA9 \xE2\x82\xAC" "5", "Caf\xC3\xA9 \xE2\x82\xAC" "5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.first, Utf8Text::firstCharacters(name, c.count)) << c.count;
        EXPECT_EQ(c.shortened, Utf8Text::shortened(name, c.count)) << c.count;
    }
}

TEST(Utf8Text, ATextIsBoundedToItsFirstCharactersBetweenCharacters)
{
    constexpr std::size_t kBound = Utf8Text::kLongestShownText;
    const std::string ascii(kBound, 'a');
    // Two-byte letters: the bound falls where bytes alone would cut one in two.
    std::string wide;
    // Ten letters more than the bound, so the text is too long in characters and not merely in
    // bytes.
    for (std::size_t i = 0; i < kBound + 10; ++i)
        wide += "\xC3\x86";
    const struct {
        std::string text;
        std::string bounded;
    } cases[] = {
        {"", ""},
        {"Main Hall", "Main Hall"},
        {ascii, ascii},
        {ascii + "b", ascii},
        {ascii + std::string(60000, 'c'), ascii},
        {wide, wide.substr(0, 2 * kBound)},
        {"x" + wide, "x" + wide.substr(0, 2 * (kBound - 1))},
    };
    for (const auto& c : cases) {
        const std::string bounded = Utf8Text::bounded(c.text);
        // Sizes are compared first and the texts only as a condition, so a failure prints two
        // numbers and not tens of thousands of letters.
        EXPECT_EQ(c.bounded.size(), bounded.size()) << c.text.size();
        EXPECT_TRUE(c.bounded == bounded) << c.text.size();
        EXPECT_LE(Utf8Text::characterCount(bounded), kBound);
    }
}

} // namespace
