/*
 * Checks how equipment file names are recognised, split into base name and version, and ordered by
 * version. Recognition is compared with a regular expression that serves as the reference, first
 * on a fixed table and then on random names, and is timed on a very long line. Splitting and
 * comparing are tested separately, also on texts that are no equipment names, because those
 * functions must cope with such input themselves.
 */
#include "wizard/HdfFileName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>
#include <string>

namespace {

// Three or more name parts, each closed by one or more '_', then five numbers joined by single '_'
// and the ending. In "Brand_Series_9_1_0_0_0_12.hdf" the 9 is the third name part and the version
// is 1_0_0_0_12.
const char kPattern[] = "([-A-Za-z0-9\\+.]+_+){3,}[0-9]+(_[0-9]+){4}\\.hdf";

TEST(EquipmentFileName, MatchesWholeNamesOnly)
{
    struct Case {
        std::string name;
        bool matches;
    };
    const Case cases[] = {
        {"Brand_Series_Model_1_2_0_0_7.hdf", true},
        {"Brand_Series_9_1_0_0_0_12.hdf", true},
        {"Brand__Series_Model__1_2_0_0_7.hdf", true},
        {"Br-and+_Se.ries_M.1_0_0_0_0_0.hdf", true},
        {"A_B_C_D_E_0_0_0_0_0.hdf", true},
        {"Brand.hdf_Series_Model_1_2_0_0_7.hdf", true},
        {"a_b_c_00012_0_0_0_99999999999999999999.hdf", true},
        {"Brand_Series_1_0_0_0_12.hdf", false},      // two name parts only
        {"Brand_Series_Model_1_2_0_7.hdf", false},   // four version numbers
        {"Brand_Series_Model_1_2_0_0_7_8.HDF", false},
        {"Brand_Series_Model_1_2_0_0_7.HDF", false},
        {"Brand Series_X_Model_1_2_0_0_7.hdf", false}, // blank
        {"Brand_Series_Model_1_2_0_0_7.hdf\r", false},
        {"Brand_Series_Model_1__2_0_0_7.hdf", false},  // doubled '_' between numbers
        {"Brand_Series_Model_1_2_0_0_.hdf", false},
        {"Brand_Series_Model_1_2_0_0_7.hdf.hdf", false},
        {"_Brand_Series_Model_1_2_0_0_7.hdf", false},
        {"Brand_Series_Model1_2_0_0_7.hdf", false},    // no '_' closing the name parts
        {"Brand_Series_Model_1_2_0_0_7.hdfx", false},
        {"Brand_Series_Model_1_2_0_0_7", false},
        {".hdf", false},
        {"", false},
        {"226 Transfer complete", false},
        {"SpeakerTunings", false},
        // Names that would leave their folder if written to disk.
        {"../Brand_Series_Model_1_2_0_0_7.hdf", false},
        {"../../etc/Brand_Series_Model_1_2_0_0_7.hdf", false},
        {"/tmp/Brand_Series_Model_1_2_0_0_7.hdf", false},
        {"Sub\\Brand_Series_Model_1_2_0_0_7.hdf", false},
        {"Brand_Series_Model_1_2_0_0_7.hdf" + std::string(1, '\0') + "/x", false},
        {"Brand" + std::string(1, '\0') + "_Series_Model_1_2_0_0_7.hdf", false},
    };
    const std::regex reference(kPattern);
    for (const Case& c : cases) {
        EXPECT_EQ(c.matches, isEquipmentFileName(c.name)) << c.name;
        // Holds the table itself to the pattern, so that a wrong expectation is told apart from a
        // wrong matcher.
        EXPECT_EQ(c.matches, std::regex_match(c.name, reference)) << "table row disagrees: " << c.name;
    }
}

// The matcher is a hand-written scanner (linear, no recursion on long listing
// lines); it must agree with the pattern on everything.
TEST(EquipmentFileName, AgreesWithThePatternOnRandomNames)
{
    // Pieces of names, with a complete version and ending among them, so that random joins form
    // valid names often enough; blanks, CR and '/' supply near misses.
    const char* const tokens[] = {"a", "Z", "9", "0", "17", "-", "+", ".", "_", "__", ".hdf",
                                  "hdf", " ", "\r", "/", "_1_2_3_4_5.hdf", "_0", "Ab_", "3_"};
    std::mt19937 random(20240607);
    // Both ends of this distribution are included, hence the - 1; without it the index could run
    // one past the table.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(tokens) - 1);
    std::uniform_int_distribution<int> length(0, 14);
    const std::regex reference(kPattern);
    int matches = 0;
    for (int i = 0; i < 30000; ++i) {
        std::string name;
        for (int n = length(random); n > 0; --n)
            name += tokens[pick(random)];
        const bool expected = std::regex_match(name, reference);
        matches += expected ? 1 : 0;
        ASSERT_EQ(expected, isEquipmentFileName(name)) << '"' << name << '"';
    }
    // Without enough valid names, a matcher that rejects everything would also agree with the
    // pattern.
    EXPECT_GT(matches, 100); // the generator reaches both sides
}

TEST(EquipmentFileName, LongListingLineIsRejectedQuickly)
{
    // Builds 600,012 characters whose only fault is the last one. With "f" in its place the line
    // is a valid name: "a_", then many parts "1a_", then 1_2_3_4_5.
    std::string line;
    for (int i = 0; i < 200000; ++i)
        line += "a_1";
    line += "_2_3_4_5.hdX";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(isEquipmentFileName(line));
    EXPECT_TRUE(isEquipmentFileName(line.substr(0, line.size() - 1) + "f"));
    // The one second covers both calls, the rejection and the acceptance, so time that grew with
    // the square of the length would show.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(EquipmentFileName, BaseNameAndVersion)
{
    struct Case {
        std::string name, base, version;
    };
    // The version starts after the fifth '_' from the end, and just that one '_' is dropped:
    // "Model__1_2_0_0_7" leaves "Model_" in the base. With fewer than five, the whole text before
    // the ending is the version and the base is empty. Without the ending, the version runs to the
    // end of the text.
    const Case cases[] = {
        {"Brand_Series_Model_1_2_0_0_7.hdf", "Brand_Series_Model", "1_2_0_0_7"},
        {"Brand_Series_9_1_0_0_0_12.hdf", "Brand_Series_9", "1_0_0_0_12"},
        {"Brand__Series_Model__1_2_0_0_7.hdf", "Brand__Series_Model_", "1_2_0_0_7"},
        // Name parts may hold "." and even ".hdf": the version ends at the last one.
        {"Brand.hdf_Series_Model_1_2_0_0_7.hdf", "Brand.hdf_Series_Model", "1_2_0_0_7"},
        {"B.1_S.2_M.3_4_5_6_7_8.hdf", "B.1_S.2_M.3", "4_5_6_7_8"},
        // Too few '_': the walk stops at the start instead of running past it.
        {"_1_2_3_4_5.hdf", "", "1_2_3_4_5"},
        {"1_2_3_4.hdf", "", "1_2_3_4"},
        {"a_b.hdf", "", "a_b"},
        {".hdf", "", ""},
        {"", "", ""},
        {"no_ending_1_2_3_4_5", "no_ending", "1_2_3_4_5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.base, hdfBaseName(c.name)) << c.name;
        EXPECT_EQ(c.version, hdfVersion(c.name)) << c.name;
    }
}

TEST(EquipmentFileName, VersionsCompareNumerically)
{
    struct Case {
        std::string a, b;
        int order;
    };
    // Fields compare as numbers, so 12 is above 9 although its text sorts lower. The 20-digit
    // fields exceed 64 bits and differ in the last digit; clamping both to the largest integer
    // would wrongly make them equal.
    const Case cases[] = {
        {"1_0_0_0_12", "1_0_0_0_9", 1},
        {"2_0_0_0_0", "1_9_9_9_9", 1},
        {"01_0_0_0_0", "1_0_0_0_0", 0},
        {"1_2_0_0_7", "1_2_0_0_7", 0},
        {"1_2_0_0_7", "1_2_1_0_0", -1},
        {"0_0_0_0_10", "0_0_0_0_010", 0},
        {"99999999999999999999_0_0_0_0", "99999999999999999998_0_0_0_0", 1},
        {"1_0_0_0_99999999999999999999", "1_0_0_0_4294967296", 1},
        // Fields read as leading integers: blanks and a sign accepted, no digits = 0.
        {" +3_0_0_0_0", "3_0_0_0_0", 0},
        {"-1_0_0_0_0", "0_0_0_0_0", -1},
        {"-2_0_0_0_0", "-1_0_0_0_0", -1},
        {"-0_0_0_0_0", "0_0_0_0_0", 0},
        {"x_0_0_0_0", "0_0_0_0_0", 0},
        {"7a_0_0_0_0", "7_0_0_0_0", 0},
        // Missing fields count as 0, fields after the fifth are not compared.
        {"1", "1_0_0_0_0", 0},
        {"1_0_0_0_0_9", "1_0_0_0_0", 0},
        {"", "0_0_0_0_1", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.order, compareHdfVersions(c.a, c.b)) << c.a << " vs " << c.b;
        // Swapping the arguments must give exactly the negated result, which sorting and picking
        // the newest depend on.
        EXPECT_EQ(-c.order, compareHdfVersions(c.b, c.a)) << c.b << " vs " << c.a;
    }
}

} // namespace
