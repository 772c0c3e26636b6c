/*
 * Checks equipment data against fixture files made outside the program: the check value and
 * descrambling, the splitting of base names, and the brand and series read from the XML payload. A
 * fixture is read into a byte buffer and the check then works on that buffer in place, so a test
 * that needs the stored bytes copies them first. The layout relied on is a flag byte, a four-byte
 * check value and the payload from offset 5. The check value covers the file's name as well as the
 * payload, which is why the name travels beside the data.
 */
#include "wizard/AmplifierInfo.h"
#include "wizard/TuningLabel.h"
#include "wizard/WizardInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Written by tests/wizard/fixtures/make_hdf_fixtures.py from zlib.crc32 and the
// key-stream formula.
const std::string kFixtures = std::string(KX9_SOURCE_DIR) + "/tests/wizard/fixtures/hdf/";

// A missing fixture records a failure but does not stop the test: the caller then gets an empty
// buffer. Hence the size assertions in some tests before a byte is indexed.
Bytes readFixture(const std::string& relative)
{
    // Binary mode keeps the bytes exact; a platform that translates line ends in text mode would
    // alter the payload and with it the check value.
    std::ifstream in(kFixtures + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << relative;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One row of the table: the fixture's name, whether the check must accept it under that name, and
// its flag byte as a number.
struct Expected {
    std::string file;
    bool passes;
    int flag;
};

// Reads one row per line, skipping blank lines and those starting with '#'. A table that cannot be
// opened gives no rows, which the caller catches by asking for at least ten.
std::vector<Expected> expectedTable()
{
    std::ifstream in(kFixtures + "expected.tsv");
    std::vector<Expected> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Expected row;
        int passes = 0;
        // Fields are split at white space, so a fixture name must hold no blanks. The verdict is
        // stored as 0 or 1 and the flag as a decimal number.
        fields >> row.file >> passes >> row.flag;
        row.passes = passes != 0;
        rows.push_back(row);
    }
    return rows;
}

// Changes data in place when the payload is scrambled, so a second call on the same buffer would
// start from the changed bytes. It sets headerLength as well.
bool check(Bytes& data, int& headerLength, const std::string& name)
{
    return WizardInfo::checkHdfData(data.data(), static_cast<std::uint32_t>(data.size()),
                                    headerLength, name);
}

// Needs at least 5 bytes, since a shorter buffer would put the start of the range past its end.
// Exactly 5 bytes give an empty payload.
Bytes payloadOf(const Bytes& data) { return Bytes(data.begin() + 5, data.end()); }

TEST(HdfCheck, FixturesPassOrFailAndComeOutPlain)
{
    const std::vector<Expected> table = expectedTable();
    ASSERT_GE(table.size(), 10u);
    for (const Expected& row : table) {
        Bytes data = readFixture(row.file);
        ASSERT_GE(data.size(), 5u) << row.file;
        EXPECT_EQ(row.flag, data[0]) << row.file;
        int headerLength = -1;
        // This call must come before the payload is compared below, because it is what turns the
        // stored bytes into plain ones. The comparison is made for rows that must fail too: a bad
        // check value does not hold back the descrambling.
        EXPECT_EQ(row.passes, check(data, headerLength, row.file)) << row.file;
        EXPECT_EQ(5, headerLength) << row.file;
        EXPECT_EQ(readFixture("plain/" + row.file), payloadOf(data)) << row.file;
    }
}

TEST(HdfCheck, OnlyFlagOneMeansScrambled)
{
    // Flags 0, 2 and 255 are stored plain and must not be touched.
    for (const char* name : {"Torva_Arc_A12_2_0_0_0_1.hdf", "Torva_Arc_A15_2_0_0_0_1.hdf",
                             "Torva_Arc_A18_2_0_0_0_1.hdf"}) {
        Bytes data = readFixture(name);
        // The copy is taken before the check, which could otherwise change both sides of the
        // comparison unnoticed.
        const Bytes stored = data;
        int headerLength = 0;
        EXPECT_TRUE(check(data, headerLength, name)) << name;
        EXPECT_EQ(stored, data) << name;
    }
    // The same bytes with flag 1 would be descrambled, so the verdict changes.
    Bytes relabelled = readFixture("Torva_Arc_A15_2_0_0_0_1.hdf");
    // Only the flag differs from a file that passes. The plain payload is now treated as
    // scrambled, so it comes out altered and no longer fits its check value.
    relabelled[0] = 1;
    int headerLength = 0;
    EXPECT_FALSE(check(relabelled, headerLength, "Torva_Arc_A15_2_0_0_0_1.hdf"));
    EXPECT_NE(readFixture("plain/Torva_Arc_A15_2_0_0_0_1.hdf"), payloadOf(relabelled));
}

TEST(HdfCheck, NameIsPartOfTheCheckValue)
{
    // One plain payload under two names: two check values, two scrambled payloads.
    const Bytes one = readFixture("Veyra_Twin_T1_1_0_0_0_0.hdf");
    const Bytes two = readFixture("Veyra_Twin_T2_1_0_0_0_0.hdf");
    // Bytes 1 to 4 hold the check value; the flag at 0 is left out because it may be equal in both
    // files.
    EXPECT_NE(Bytes(one.begin() + 1, one.begin() + 5), Bytes(two.begin() + 1, two.begin() + 5));
    EXPECT_NE(payloadOf(one), payloadOf(two));

    // A renamed file: fails under its new name, passes under the old one, and
    // descrambles to the plain XML either way.
    Bytes renamed = readFixture("Veyra_Point_P8_1_2_0_0_8.hdf");
    // Two separate buffers, because the first check descrambles its own; checking that one again
    // under the old name would not test the stored file.
    Bytes original = renamed;
    int headerLength = 0;
    EXPECT_FALSE(check(renamed, headerLength, "Veyra_Point_P8_1_2_0_0_8.hdf"));
    EXPECT_EQ(5, headerLength);
    EXPECT_TRUE(check(original, headerLength, "Veyra_Point_P8_1_2_0_0_7.hdf"));
    EXPECT_EQ(payloadOf(original), payloadOf(renamed));
    EXPECT_EQ(readFixture("plain/Veyra_Point_P8_1_2_0_0_7.hdf"), payloadOf(renamed));

    // Case matters in the name.
    Bytes point = readFixture("Veyra_Point_P8_1_2_0_0_7.hdf");
    EXPECT_FALSE(check(point, headerLength, "veyra_Point_P8_1_2_0_0_7.hdf"));
}

TEST(HdfCheck, DamagedPayloadFailsButIsStillDescrambled)
{
    Bytes data = readFixture("Veyra_Long_L1_1_0_0_0_0.hdf");
    // One bit is flipped inside the payload. Stored offset 2000 is payload offset 1995, and below
    // the same bit differs there in the plain text: descrambling keeps the damage where it is and
    // does not spread it.
    data[2000] ^= 0x10;
    int headerLength = 0;
    EXPECT_FALSE(check(data, headerLength, "Veyra_Long_L1_1_0_0_0_0.hdf"));
    EXPECT_EQ(5, headerLength);
    Bytes plain = readFixture("plain/Veyra_Long_L1_1_0_0_0_0.hdf");
    plain[2000 - 5] ^= 0x10;
    EXPECT_EQ(plain, payloadOf(data));
}

TEST(HdfCheck, ShortBuffers)
{
    int headerLength = -1;
    // No data at all gives a header length of 0, which the starting value of -1 shows to have been
    // written by the call.
    EXPECT_FALSE(WizardInfo::checkHdfData(nullptr, 0, headerLength, "A_B_C_1_0_0_0_0.hdf"));
    EXPECT_EQ(0, headerLength);

    // 1 to 4 bytes: the check value is cut short; nothing is descrambled.
    for (std::size_t length = 1; length <= 4; ++length) {
        // Cut to the wanted length next, for example {1, 0xAB, 0xCD} for 3. The flag says
        // scrambled, yet the buffer must come back as it was, with a header length of 1 for the
        // flag alone.
        Bytes data = {1, 0xAB, 0xCD, 0xEF};
        data.resize(length);
        const Bytes before = data;
        headerLength = -1;
        EXPECT_FALSE(check(data, headerLength, "A_B_C_1_0_0_0_0.hdf")) << length;
        EXPECT_EQ(1, headerLength) << length;
        EXPECT_EQ(before, data) << length;
    }

    // Exactly 5 bytes: the check value covers the name alone.
    Bytes header = readFixture("Veyra_Empty_E1_1_0_0_0_0.hdf");
    ASSERT_EQ(5u, header.size());
    EXPECT_TRUE(check(header, headerLength, "Veyra_Empty_E1_1_0_0_0_0.hdf"));
    EXPECT_EQ(5, headerLength);
    EXPECT_FALSE(check(header, headerLength, "Veyra_Empty_E2_1_0_0_0_0.hdf"));
}

TEST(HdfCheck, ZeroCheckValueLeavesThePayloadAlone)
{
    for (const char* name : {"Veyra_Zero_Z1_1_0_0_0_0.hdf", "Veyra_Zero_Z2_1_0_0_0_0.hdf"}) {
        Bytes data = readFixture(name);
        const Bytes stored = data;
        ASSERT_EQ(1, data[0]);
        // Index 12 is the digit after the 'Z', so Z1 must pass and Z2 must fail, while both keep
        // their payload although the flag is 1.
        int headerLength = 0;
        // Z1's name and payload really have the CRC-32 0; Z2's do not.
        EXPECT_EQ(name[12] == '1', check(data, headerLength, name)) << name;
        EXPECT_EQ(stored, data) << name;
    }
}

TEST(HdfCheck, RandomBuffersStayInBounds)
{
    // A fixed seed makes a failing buffer come up again in the next run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> size(0, 40);
    for (int i = 0; i < 5000; ++i) {
        // Exactly sized heap buffers, so that any stray access shows under ASan.
        Bytes data(static_cast<std::size_t>(size(random)));
        // About half the bytes become 1, so that many buffers carry the flag for scrambled data
        // and take the descrambling path.
        for (unsigned char& b : data)
            b = static_cast<unsigned char>(byte(random) < 128 ? 1 : byte(random));
        const int expectedHeader = data.empty() ? 0 : (data.size() < 5 ? 1 : 5);
        int headerLength = -1;
        // The verdict is of no interest here. The names run from empty to six letters, so the
        // empty name is covered too.
        check(data, headerLength, std::string(static_cast<std::size_t>(i % 7), 'n'));
        ASSERT_EQ(expectedHeader, headerLength);
    }
}

TEST(AmplifierInfo, SplitsTheBaseName)
{
    const AmplifierInfo fresh;
    EXPECT_EQ("", fresh.Brand + fresh.Series + fresh.Model + fresh.TargetProduct + fresh.Version);
    EXPECT_FALSE(fresh.PoweredSpeaker);
    EXPECT_FALSE(fresh.DSP);

    struct Case {
        std::string base, brand, series, model;
    };
    // Each '_' ends a field, so a doubled one leaves an empty field: "Torva__PA_X1" gives an empty
    // series, the model "PA", and drops "X1". Fields that are not there come out empty.
    const Case cases[] = {
        {"Torva_PA_X1", "Torva", "PA", "X1"},
        {"Torva_PA_X1_Extra", "Torva", "PA", "X1"},
        {"Torva__PA_X1", "Torva", "", "PA"},
        {"Brand__Series_Model_", "Brand", "", "Series"},
        {"Torva_PA", "Torva", "PA", ""},
        {"Torva", "Torva", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        AmplifierInfo info;
        // A value left from earlier use must be overwritten even when the name has no model, as in
        // "Torva_PA".
        info.Model = "stale";
        info.parseFileName(c.base);
        EXPECT_EQ(c.brand, info.Brand) << c.base;
        EXPECT_EQ(c.series, info.Series) << c.base;
        EXPECT_EQ(c.model, info.Model) << c.base;
    }
}

TEST(TuningLabel, ReadsBrandAndSeriesOfTheRoot)
{
    struct Case {
        std::string file, brand, series;
        bool passes;
    };
    const Case cases[] = {
        {"Veyra_Point_P8_1_2_0_0_7.hdf", "Veyra", "Point", true},   // scrambled
        {"Veyra_Point_P8_1_2_0_0_8.hdf", "Veyra", "Point", false},  // renamed: still read
        {"Torva_Arc_A18_2_0_0_0_1.hdf", "Torva", "Arc", true},      // flag 255, plain
        {"Veyra_Long_L1_1_0_0_0_0.hdf", "Veyra", "Long", true},
        {"Veyra_Solo_S1_1_0_0_0_0.hdf", "Veyra", "", true},         // no "Series"
        {"Veyra_Blank_B1_1_0_0_0_0.hdf", "", "", true},             // neither
        {"Veyra_Empty_E1_1_0_0_0_0.hdf", "", "", true},             // no payload at all
        {"Veyra_Zero_Z1_1_0_0_0_0.hdf", "", "", true},              // no root attributes
        {"Veyra_Missing_M1_1_0_0_0_0.hdf", "", "", false},          // no such file
    };
    for (const Case& c : cases) {
        // The path opens the file, while the second argument is the name that goes into the check.
        // The renamed fixture shows that brand and series are read even when the verdict is false.
        const TuningLabel label = TuningLabel::fromFile(kFixtures + c.file, c.file);
        EXPECT_EQ(c.brand, label.brand) << c.file;
        EXPECT_EQ(c.series, label.series) << c.file;
        EXPECT_EQ(c.passes, label.checkPassed) << c.file;
    }
}

TEST(TuningLabel, CheckCoversExactlyTheFile)
{
    // A terminator after the file's bytes must never reach the check: it would
    // be counted into the CRC and descrambled into payload.
    const std::string name = "Veyra_Point_P8_1_2_0_0_7.hdf";
    EXPECT_TRUE(TuningLabel::fromData(readFixture(name), name).checkPassed);
    Bytes terminated = readFixture(name);
    terminated.push_back(0);
    EXPECT_FALSE(TuningLabel::fromData(terminated, name).checkPassed);
}

TEST(TuningLabel, BrokenPayloadsGiveEmptyTexts)
{
    const std::string name = "A_B_C_1_0_0_0_0.hdf";
    // The last payload gives its length of 25 explicitly, since a string built from the bare
    // literal would end at the leading zero byte and be empty.
    const std::string payloads[] = {
        "",
        "not xml at all",
        "<Speaker Brand=\"Veyra\" Series=\"Point\"",          // cut short
        "<Speaker Brand=\"Veyra\" Series=\"Point\"></Other>", // mismatched end tag
        std::string("\0<Speaker Brand=\"Veyra\"/>", 25),      // starts with a zero byte
    };
    for (const std::string& payload : payloads) {
        // Flag 0 keeps the payload as written. The check value is merely zeros, so the test looks
        // at the texts and not at the verdict.
        Bytes data = {0, 0, 0, 0, 0};
        data.insert(data.end(), payload.begin(), payload.end());
        const TuningLabel label = TuningLabel::fromData(data, name);
        EXPECT_EQ("", label.brand + label.series) << payload;
    }
    // Whatever the root is called, its attributes are read; entities are decoded.
    Bytes data = {0, 0, 0, 0, 0};
    // The nested element has a Brand of its own, which must not replace the root's, and the root
    // lists Series before Brand to show that their order does not matter.
    const std::string xml = "<Amp Series=\"S &amp; T\" Brand=\"R\"><Speaker Brand=\"X\"/></Amp>";
    data.insert(data.end(), xml.begin(), xml.end());
    const TuningLabel label = TuningLabel::fromData(data, name);
    EXPECT_EQ("R", label.brand);
    EXPECT_EQ("S & T", label.series);
}

} // namespace
