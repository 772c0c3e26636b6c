/*
 * Checks rewritePresetFile(), which reads a preset, gives it a new name and writes it to a
 * destination, and the scene and version handling beneath it. FileBytes assembles the input and
 * the expected output byte by byte, and the tests compare whole files as hex text. Successful
 * rewrites come out in one form, with the full properties block, string encoding 2 and keys in
 * order, whatever form the source had. A rename removes the source once the new file is in place,
 * while a failure must leave both files as they were and no temporary file behind. The last test
 * takes a Scene through a memory stream without any file.
 */
#include "device/Bytes.h"
#include "device/FileSizeLimit.h"
#include "device/TempDir.h"

#include "device/AC2Exception.h"
#include "device/ZolMemoryStream.h"
#include "maintenance/KX9Versioner.h"
#include "maintenance/PresetFile.h"
#include "maintenance/PresetStore.h"
#include "maintenance/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kx9test::Bytes;
using kx9test::hex;

// Builds preset files byte by byte from the file format, independently of the
// stream classes under test.
class FileBytes {
public:
    // Keeps the low eight bits only; u16() relies on that when it passes its whole value for the
    // second byte. The builders return the object itself so that calls can be chained in file
    // order.
    FileBytes& u8(unsigned v)
    {
        bytes.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    FileBytes& u16(unsigned v) { return u8(v >> 8).u8(v); }
    // The high half goes first, so numbers are big-endian: 0x3FC00000 becomes 3F C0 00 00.
    FileBytes& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    FileBytes& text(const std::string& s) // string encodings 0 and 2
    {
        // The length is a four-byte count of bytes, and no terminator follows the text.
        u32(static_cast<std::uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    FileBytes& utf16(const std::string& ascii) // string encoding 1
    {
        // Widens each char to one unit, which is right for ASCII only; other text has to use the
        // overload below.
        return utf16(std::u16string(ascii.begin(), ascii.end()));
    }
    FileBytes& utf16(const std::u16string& units)
    {
        // The two-byte length counts bytes and includes the closing zero unit: "Old" gives 2 * 3 +
        // 2 = 8.
        u16(static_cast<unsigned>(2 * units.size() + 2));
        for (const char16_t unit : units)
            u16(unit);
        return u16(0);
    }
    FileBytes& properties(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> pairs)
    {
        // The block is a flag of 1, the number of pairs, then the pairs, four bytes for each
        // number.
        u32(1).u32(static_cast<std::uint32_t>(pairs.size()));
        for (const auto& [key, value] : pairs)
            u32(key).u32(value);
        return *this;
    }
    // Key 0 is the stream version, key 1 the string encoding and key 10 the preset version. With
    // three pairs the block takes 4 + 4 + 3 * 8 = 32 bytes.
    FileBytes& presetProperties() { return properties({{0, 9}, {1, 2}, {10, 2}}); }
    // The stored order differs from the order of comparison: the third number comes first in two
    // bytes, then the first in one byte, then the second in four. key(1, 2, 3) gives 00 03 01 00
    // 00 00 02.
    FileBytes& key(unsigned first, std::uint32_t second, unsigned third) { return u16(third).u8(first).u32(second); }
    FileBytes& append(const Bytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }

    Bytes bytes;
};

// A scene as the unit stores it: a header text, then values of several types,
// keys in order.
Bytes sceneFile(const std::string& name)
{
    FileBytes f;
    // The closing 5 is the number of entries and must match the key lines below. Those lines must
    // also stay in ascending key order, since the rewritten file is compared with this function's
    // output byte for byte.
    f.presetProperties().text("KX9 preset v1.4").text(name).u16(42).u32(5);
    f.key(0, 7, 1).u8(4).u32(0xFFFFFFF6);                     // Long -10
    f.key(1, 2, 3).u8(6).u32(0x3FC00000);                     // Float32 1.5
    f.key(1, 2, 4).u8(9).text("Main L/R");                    // String
    f.key(2, 0x80000000, 0).u8(7).u32(0x40590000).u32(0);     // Float64 100
    f.key(2, 0x80000001, 0).u8(1).u8(0xFE);                   // UByte
    return f.bytes;
}

// The helpers take names relative to the temporary folder. GoogleTest builds a new fixture object
// for each test, so files do not carry over from one test to the next.
class PresetFile : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }
    Bytes read(const std::string& name) const { return dir_.read(name); }
    void write(const std::string& name, const Bytes& bytes) const { dir_.write(name, bytes); }
    bool exists(const std::string& name) const { return fs::exists(path(name)); }
    std::vector<std::string> names() const { return dir_.names(); }

    kx9test::TempDir dir_;
};

TEST_F(PresetFile, MissingSourceGivesTheBlankPreset)
{
    // A missing source is no error: the result is a scene with an empty header text, the given
    // name, number 1 and no entries.
    rewritePresetFile(path("nothing"), "A", path("A"));
    EXPECT_EQ("00 00 00 01 00 00 00 03 00 00 00 00 00 00 00 09 00 00 00 01 00 00 00 02 00 00 00 0A 00 00 00 02 "
              "00 00 00 00 00 00 00 01 41 00 01 00 00 00 00",
              hex(read("A")));
    // 32 bytes of properties, 4 for the empty header, 5 for the name with its length, 2 for the
    // number and 4 for the entry count.
    EXPECT_EQ(47u, read("A").size());
    EXPECT_EQ(std::vector<std::string>{"A"}, names());
}

TEST_F(PresetFile, RewriteInPlaceChangesOnlyTheName)
{
    write("Show", sceneFile("Show"));
    rewritePresetFile(path("Show"), "Evening Show 2", path("Show"));
    EXPECT_EQ(hex(sceneFile("Evening Show 2")), hex(read("Show")));

    // Going back from 14 characters to 4 makes the file shorter, so bytes left over from the
    // longer version would show here.
    rewritePresetFile(path("Show"), "Show", path("Show"));
    EXPECT_EQ(hex(sceneFile("Show")), hex(read("Show")));
    EXPECT_EQ(std::vector<std::string>{"Show"}, names());
}

TEST_F(PresetFile, RenameWritesTheNewFileThenRemovesTheSource)
{
    write("Old", sceneFile("Old"));
    write("New", {1, 2, 3}); // replaced entirely
    rewritePresetFile(path("Old"), "New", path("New"));
    EXPECT_EQ(hex(sceneFile("New")), hex(read("New")));
    EXPECT_EQ(std::vector<std::string>{"New"}, names());

    // Another text for the same file is still the same file: it must survive.
    fs::create_directories(path("sub"));
    write("sub/P", sceneFile("P"));
    // Compared as plain text the two paths differ, and a rewrite that went by that would remove
    // the "source" after writing, which here is the new file itself.
    rewritePresetFile(path("sub/P"), "Q", path("sub/./P"));
    EXPECT_EQ(hex(sceneFile("Q")), hex(read("sub/P")));
}

TEST_F(PresetFile, DuplicateKeysKeepTheLaterValueAndKeysComeOutInOrder)
{
    FileBytes source;
    source.presetProperties().text("").text("Dup").u16(3).u32(5);
    source.key(1, 0x80000000, 0).u8(4).u32(1); // second number compared unsigned: last
    source.key(1, 1, 5).u8(4).u32(2);
    source.key(0, 9, 9).u8(4).u32(3);          // first number decides first
    source.key(1, 1, 5).u8(4).u32(4);          // repeats (1, 1, 5): this value wins
    source.key(1, 1, 0x8000).u8(4).u32(5);     // third number compared unsigned
    write("Dup", source.bytes);

    rewritePresetFile(path("Dup"), "Dup", path("Dup"));
    FileBytes expected;
    // Five entries were read and four are written, because the repeated key takes one place. The
    // count has to come from the merged scene and not from the source.
    expected.presetProperties().text("").text("Dup").u16(3).u32(4);
    expected.key(0, 9, 9).u8(4).u32(3);
    expected.key(1, 1, 5).u8(4).u32(4);
    expected.key(1, 1, 0x8000).u8(4).u32(5);
    expected.key(1, 0x80000000, 0).u8(4).u32(1);
    EXPECT_EQ(hex(expected.bytes), hex(read("Dup")));
}

TEST_F(PresetFile, SourceInAnotherEncodingIsWrittenInEncodingTwo)
{
    struct Case {
        const char* what;
        FileBytes source;
        std::string name;
        FileBytes expected;
    };
    FileBytes ascii;
    // The source has preset version 1 and string encoding 1, yet the output carries 2 for both:
    // the properties are written anew, not copied.
    ascii.properties({{0, 9}, {1, 1}, {10, 1}}).utf16("H").utf16("Old").u16(7).u32(1);
    ascii.key(0, 1, 2).u8(9).utf16("x");
    FileBytes asciiExpected;
    asciiExpected.presetProperties().text("H").text("New").u16(7).u32(1);
    asciiExpected.key(0, 1, 2).u8(9).text("x");
    // Private use (U+E000), a full-width letter (U+FF21), U+FFFD and a pair
    // (U+10000); a byte-order mark carries no text.
    FileBytes wide;
    wide.properties({{0, 9}, {1, 1}, {10, 2}}).utf16(u"\xFEFF" u"H\xE000").utf16(u"Old").u16(7).u32(1);
    // Four units for three characters, the last one a surrogate pair. In UTF-8 they take 3 + 3 + 4
    // = 10 bytes, the pair becoming the single sequence F0 90 80 80.
    wide.key(0, 1, 2).u8(9).utf16(u"\xFF21\xFFFD\xD800\xDC00");
    FileBytes wideExpected;
    wideExpected.presetProperties().text("H\xEE\x80\x80").text("New \xEE\x80\x81").u16(7).u32(1);
    wideExpected.key(0, 1, 2).u8(9).text("\xEF\xBC\xA1\xEF\xBF\xBD\xF0\x90\x80\x80");
    const Case cases[] = {
        {"ASCII in UTF-16", ascii, "New", asciiExpected},
        {"text beyond ASCII survives", wide, "New \xEE\x80\x81", wideExpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("Old", c.source.bytes);
        // In the second case "New" still exists from the first and is replaced.
        rewritePresetFile(path("Old"), c.name, path("New"));
        EXPECT_EQ(hex(c.expected.bytes), hex(read("New")));
        EXPECT_FALSE(exists("Old"));
    }
}

TEST_F(PresetFile, RejectedSourcesLeaveBothFilesUntouched)
{
    // A valid remainder with no entries, put behind different property blocks so that the block
    // alone decides whether the file is accepted.
    const Bytes body = FileBytes().text("").text("S").u16(1).u32(0).bytes;
    struct Case {
        const char* what;
        Bytes source;
        const char* message; // nullptr: accepted
    };
    // The message tells which check stopped the reader. An unsupported version or encoding has to
    // be noticed before the texts are read, or it would surface as a read error. A length or count
    // larger than the file must end as a read error too, not as a failed allocation.
    const Case cases[] = {
        {"properties flag 0", FileBytes().u32(0).append(body).bytes, "Incompatible stream version"},
        {"stream version 10", FileBytes().properties({{0, 10}, {1, 2}, {10, 2}}).append(body).bytes,
         "Incompatible stream version"},
        {"no stream version", FileBytes().properties({{1, 2}, {10, 2}}).append(body).bytes,
         "Incompatible stream version"},
        {"empty file", {}, "Stream read error"},
        {"cut in the properties", FileBytes().u32(1).u32(3).u32(0).bytes, "Stream read error"},
        {"cut in the name", FileBytes().presetProperties().text("").u32(10).u8('S').bytes, "Stream read error"},
        {"more entries than the file holds",
         FileBytes().presetProperties().text("").text("S").u16(1).u32(2).key(0, 0, 0).u8(4).u32(1).bytes,
         "Stream read error"},
        {"unknown value type",
         FileBytes().presetProperties().text("").text("S").u16(1).u32(1).key(0, 0, 0).u8(0x50).u32(1).bytes,
         "Stream read error"},
        {"huge text length", FileBytes().presetProperties().u32(0xFFFFFFF0).bytes, "Stream read error"},
        // Texts in an encoding this reader does not know cannot be read, and
        // the rest of the file cannot be found behind them.
        {"string encoding 3", FileBytes().properties({{0, 9}, {1, 3}, {10, 2}}).append(body).bytes,
         "Incompatible stream version"},
        {"string encoding 0x7FFFFFFF", FileBytes().properties({{0, 9}, {1, 0x7FFFFFFF}, {10, 2}}).append(body).bytes,
         "Incompatible stream version"},
        {"version 9 without a preset version", FileBytes().properties({{0, 9}}).append(body).bytes, nullptr},
        {"string encoding 0", FileBytes().properties({{0, 9}, {1, 0}}).append(body).bytes, nullptr},
    };
    const Bytes previous = sceneFile("Previous");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool inPlace : {true, false}) {
            // Both files are written again for each round, because an accepted rewrite to "dst"
            // removes "src" and replaces "dst".
            write("src", c.source);
            write("dst", previous);
            const std::string destination = inPlace ? "src" : "dst";
            try {
                rewritePresetFile(path("src"), "Renamed", path(destination));
                // Reached only when nothing was thrown, so it fails for a case that expects a
                // message.
                EXPECT_EQ(nullptr, c.message);
            } catch (const AC2::AC2Exception& e) {
                // Stops the test if an accepted case throws, before the null message is used as
                // text below.
                ASSERT_NE(nullptr, c.message);
                EXPECT_STREQ(c.message, e.what());
                EXPECT_EQ(hex(c.source), hex(read("src")));
                EXPECT_EQ(hex(previous), hex(read("dst")));
            }
            if (c.message == nullptr) {
                // Accepted: rewritten with the full set of properties.
                const Bytes expected = FileBytes().presetProperties().text("").text("Renamed").u16(1).u32(0).bytes;
                EXPECT_EQ(hex(expected), hex(read(destination)));
                // Written in place, the source is the result and stays; written elsewhere, it is
                // removed.
                EXPECT_EQ(inPlace, exists("src"));
            }
            const std::vector<std::string> expectedNames =
                exists("src") ? std::vector<std::string>{"dst", "src"} : std::vector<std::string>{"dst"};
            EXPECT_EQ(expectedNames, names()); // no temporary file left
        }
    }
}

TEST_F(PresetFile, WriteFailingHalfWayLosesNothing)
{
    // A value large enough that the new file cannot be written in one piece.
    FileBytes big;
    // The 60000-byte value takes the file well past the 16384 bytes allowed below, so the write
    // breaks off after it has begun.
    big.presetProperties().text("").text("Big").u16(9).u32(1).key(0, 0, 0).u8(9).text(std::string(60000, 'v'));
    write("Big", big.bytes);
    write("Other", sceneFile("Other"));

    // The first destination is the source itself, the second another preset that would be
    // replaced; both must survive the failure.
    for (const char* destination : {"Big", "Other"}) {
        SCOPED_TRACE(destination);
        bool failed = false;
        try {
            // Declared inside the try block, so the limit is gone before the handler runs and does
            // not affect the checks.
            const kx9test::FileSizeLimit full(16 * 1024);
            rewritePresetFile(path("Big"), "Renamed", path(destination));
        } catch (const AC2::AC2Exception& e) {
            failed = true;
            EXPECT_STREQ("Stream write error", e.what());
        }
        // Without this flag a rewrite that threw nothing would skip the message check unnoticed.
        EXPECT_TRUE(failed);
        EXPECT_EQ(hex(big.bytes), hex(read("Big")));
        EXPECT_EQ(hex(sceneFile("Other")), hex(read("Other")));
        EXPECT_EQ((std::vector<std::string>{"Big", "Other"}), names());
    }

    // With room on the disk the same rewrite succeeds.
    rewritePresetFile(path("Big"), "Renamed", path("Other"));
    EXPECT_FALSE(exists("Big"));
    EXPECT_EQ(big.bytes.size() + 4, read("Other").size()); // "Renamed" is 4 bytes longer than "Big"
}

TEST_F(PresetFile, DestinationFolderMissingIsReportedAndKeepsTheSource)
{
    write("Live", sceneFile("Live"));
    // The missing folder is not created. The error is a filesystem_error, unlike the AC2Exception
    // of a failed read or write, so a caller has to handle both kinds.
    EXPECT_THROW(rewritePresetFile(path("Live"), "Live", path("gone/Live")), fs::filesystem_error);
    EXPECT_EQ(hex(sceneFile("Live")), hex(read("Live")));
}

TEST(Scene, StreamLayoutAndVersioner)
{
    AC2Temp::Scene scene("Hall", 0xFFFE);
    scene[{3, 1, 2}] = AC2::ZolValue(5);
    // Added second but written first, because entries go out in key order and 0 comes before 3.
    // The second and third numbers are at their largest values, which checks that they pass
    // through at full width.
    scene[{0, 0xFFFFFFFF, 0xFFFF}] = AC2::ZolValue(std::string("t"));
    AC2::ZolMemoryStream stream;
    scene.write(stream);
    // The scene writes no properties block of its own; its bytes begin with the name, followed by
    // the number and the entry count.
    const Bytes expected = FileBytes()
                               .text("Hall")
                               .u16(0xFFFE)
                               .u32(2)
                               .key(0, 0xFFFFFFFF, 0xFFFF)
                               .u8(9)
                               .text("t")
                               .key(3, 1, 2)
                               .u8(4)
                               .u32(5)
                               .bytes;
    EXPECT_EQ(hex(expected), hex(stream.bytes()));

    AC2Temp::Scene copy("stale", 1);
    copy[{9, 9, 9}] = AC2::ZolValue(1); // dropped by the read
    // Reads what write() just put into the same stream, with no rewind in between. The old name,
    // number and entries are all replaced.
    copy.read(stream);
    EXPECT_EQ("Hall", copy.name);
    EXPECT_EQ(0xFFFE, copy.number);
    ASSERT_EQ(2u, copy.size());
    EXPECT_EQ("5", copy.at({3, 1, 2}).toText());

    // The store writes version 2; the KX9 versioner empties scenes of any other.
    EXPECT_EQ(2, presetStore.presetVersion);
    EXPECT_EQ(100, presetStore.slotCount);
    EXPECT_EQ(&AC2Temp::kx9Versioner, presetStore.versioner);
    EXPECT_EQ("./presets/", presetStore.userPresetFolder);
    // The result says whether the scene was emptied: false for the current version 2, true for
    // version 1 below. The plain PresetVersioner leaves even version 1 alone. The emptying call
    // comes last because the checks before it need the two entries.
    EXPECT_FALSE(presetStore.versioner->check(2, copy));
    EXPECT_EQ(2u, copy.size());
    EXPECT_FALSE(AC2Temp::PresetVersioner().check(1, copy));
    EXPECT_EQ(2u, copy.size());
    EXPECT_TRUE(presetStore.versioner->check(1, copy));
    EXPECT_TRUE(copy.empty());
    // Only the entries go; the name and number stay.
    EXPECT_EQ("Hall", copy.name);
    EXPECT_EQ(0xFFFE, copy.number);
}

} // namespace
