/*
 * Checks the conversions between values and text in both directions: number formats, the text form
 * of each value type, and the notation for blocks with its type prefixes and repeat counts. Most
 * tests walk a table of inputs and expected results, and blocks are compared as hex so that width
 * and byte order show. Text that cannot be read leaves a number as it was or ends a block early,
 * and the tables fix which part survives.
 */
#include "Bytes.h"

#include "device/BlockText.h"
#include "device/StringFormat.h"
#include "device/ZolValue.h"
#include "device/ZolValueEntryBase.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace AC2;
using kx9test::bytesOf;
using kx9test::hex;

namespace {

ZolValue fromText(ZolType::Code code, const std::string& text) { return kx9test::valueOf(code, text); }

} // namespace

TEST(StringFormat, DefaultFloatingForm)
{
    // The number is written with six decimals, and trailing zeros go if the whole fits in 19
    // characters. 999999999999.000000 is exactly 19 long and becomes 999999999999. 1e12 is 20
    // long, so it is cut to 19 and keeps its remaining zeros, and 1e17 keeps a bare point after
    // its 18 digits.
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"},
        {2.0, "2"},
        {-0.25, "-0.25"},
        {1234567.891, "1234567.891"},
        {0.0000004, "0"},
        {-0.0000004, "-0"},
        {999999999999.0, "999999999999"},
        {1e12, "1000000000000.00000"},
        {1e17, "100000000000000000."},
        {100.0, "100"},
        {0.0, "0"},
        // The 19-character cut never eats integer digits.
        {-1e18, "-1000000000000000000"},
        {1e20, "100000000000000000000"},
        {-123456789012345.678, "-123456789012345.67"},
    };
    const StringFormat format;
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(text, format.format(value));
    }
    // As a double, 0.1f is about 0.1000000015; six decimals hide the difference.
    EXPECT_EQ("0.1", ZolValue(0.1f).toText());
}

TEST(StringFormat, OtherFormats)
{
    EXPECT_EQ("1.500", StringFormat(3, 0).format(1.5));
    EXPECT_EQ("1.50e+00", StringFormat(2, StringFormat::kExponent).format(1.5));
    // An exponent form never loses its exponent to the cut.
    EXPECT_EQ("1.234567890123e+300", StringFormat(15, StringFormat::kExponent).format(1.234567890123456e300));
    // The sign counts towards the 19 characters and costs a digit: 12 decimals above, 11 here.
    EXPECT_EQ("-1.23456789012e+300", StringFormat(15, StringFormat::kExponent).format(-1.234567890123456e300));
}

TEST(StringFormat, TextFormRoundTrip)
{
    // A missing precision is written back as 6, and the X is read over and not kept while the Z
    // after it is.
    const std::pair<const char*, const char*> cases[] = {
        {".3fZ", ".3fZ"}, {".2e", ".2e"}, {"eZ", ".6eZ"}, {".4fXZ", ".4fZ"}, {"f", ".6f"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        StringFormat format;
        std::istringstream input(in);
        format.read(input);
        std::ostringstream output;
        format.write(output);
        EXPECT_EQ(out, output.str());
    }
}

TEST(ValueText, Produced)
{
    // Numbers are printed anew from the stored value, so "100.0" comes back as "100", whereas a
    // string keeps its outer blanks.
    const std::pair<ZolValue, const char*> cases[] = {
        {fromText(ZolType::Byte, "-128"), "-128"},
        {fromText(ZolType::UByte, "255"), "255"},
        {fromText(ZolType::Word, "-32768"), "-32768"},
        {fromText(ZolType::UWord, "65535"), "65535"},
        {ZolValue(-7), "-7"},
        {fromText(ZolType::ULong, "4294967295"), "4294967295"},
        {fromText(ZolType::Long64, "-9223372036854775808"), "-9223372036854775808"},
        {fromText(ZolType::ULong64, "18446744073709551615"), "18446744073709551615"},
        {fromText(ZolType::Error, "4294967295"), "4294967295"},
        {fromText(ZolType::Units, "0.5"), "0.5"},
        {fromText(ZolType::Percent, "100.0"), "100"},
        {fromText(ZolType::Block, "7 9 255"), "7 9 255"},
        {ZolValue(ZolType::Block), ""},
        {ZolValue(std::string(" a b ")), " a b "},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(text, value.toText());
    }
}

TEST(ValueText, AcceptedNumbers)
{
    struct Case {
        ZolType::Code code;
        const char* text;
        const char* result;
    };
    // The small integer types keep the low bits of a number that is too large: 300 - 256 = 44 for
    // UByte, and -129 + 256 = 127 for Byte. From 32 bits up, a number out of range is refused.
    // Trailing text is ignored after "12" or "-3.5", but the unfinished exponent in "2.5e" spoils
    // the whole number.
    const Case cases[] = {
        {ZolType::Long, " 42", "42"},
        {ZolType::Long, "12abc", "12"},
        {ZolType::Long, "abc", "77"},
        {ZolType::Long, "", "77"},
        {ZolType::Long, "99999999999", "77"},
        {ZolType::UByte, "300", "44"},
        {ZolType::Byte, "-129", "127"},
        {ZolType::UWord, "65536", "0"},
        {ZolType::ULong, "4294967296", "77"},
        {ZolType::Long64, "-9223372036854775809", "77"},
        {ZolType::ULong64, "18446744073709551616", "77"},
        {ZolType::Float64, "1e3", "1000"},
        {ZolType::Float32, "2.5e", "77"},
        {ZolType::Float64, "x1", "77"},
        {ZolType::Units, "-3.5dB", "-3.5"},
        {ZolType::Percent, "abc", "77"},
        {ZolType::Error, "17", "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        ZolValue v(c.code);
        // 77 fits every type in the table and is no case's parsed result, so finding it afterwards
        // means the text was refused and the value left alone.
        v.entry().fromDouble(77);
        v.entry().fromText(c.text);
        EXPECT_EQ(c.result, v.toText());
    }
    ZolValue text(std::string("old"));
    text.entry().fromText("  new text ");
    EXPECT_EQ("  new text ", text.toText());
}

TEST(ValueText, BlockNotation)
{
    // A prefix holds for its own number only: (Word)258 gives 01 02, and the 7 after it is a
    // single byte again. An unknown or empty type name falls back to one byte. A count of zero or
    // an empty count adds nothing and the parse goes on, while an unclosed bracket or a word that
    // is no number ends it.
    const std::pair<const char*, const char*> cases[] = {
        {"(Word)258 7[3] (Float32)1.5", "01 02 07 07 07 3F C0 00 00"},
        {"7 [ 3 ]", "07 07 07"},
        {"(Long64)1", "00 00 00 00 00 00 00 01"},
        {"(Bytes)-1", "FF"},
        {"(Foo)5", "05"},
        {"()5", "05"},
        {"(UWord)-1 (ULong)4294967295", "FF FF FF FF FF FF"},
        {"(Long)-2", "FF FF FF FE"},
        {"(ULong64)18446744073709551615", "FF FF FF FF FF FF FF FF"},
        {"(Float64)-2", "C0 00 00 00 00 00 00 00"},
        {"1 2 x 3", "01 02"},
        {"4[2", ""},
        {"4[0] 5", "05"},
        {"4[] 5", "05"},
        {"", ""},
        {"   ", ""},
        {"256 -1", "00 FF"},
        {"(Word", ""},
    };
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text);
        ZolBlock block;
        block.push_back(0xAA); // replaced, not appended to
        parseBlockText(text, block);
        EXPECT_EQ(bytes, hex(bytesOf(block)));
    }
}

TEST(ValueText, BigBlockNotation)
{
    // This form knows no type prefixes, and the bracket must touch its number: "5 [3]" yields one
    // 05 and stops, where the Block parser would take the blank.
    const std::pair<const char*, const char*> cases[] = {
        {"5[3] 6", "05 05 05 06"},
        {"5 [3]", "05"},
        {"5[3", ""},
        {"5[x] 6", ""},
        {"(Word)1", ""},
        {"-1 256", "FF 00"},
        {"", ""},
    };
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text);
        ZolBigBlock block;
        parseBigBlockText(text, block);
        EXPECT_EQ(bytes, hex(bytesOf(block)));
    }
}

TEST(ValueText, RepeatCountsAreBounded)
{
    // A Block holds 65535 bytes: a token that would pass that stops the parse
    // and keeps what came before.
    ZolBlock block;
    parseBlockText("1 4[99999999] 5", block);
    EXPECT_EQ("01", hex(bytesOf(block)));
    parseBlockText("9[65535]", block);
    EXPECT_EQ(65535u, block.size());
    // The block is exactly full after the first token, so the extra 1 is dropped and the 65535
    // bytes stay.
    parseBlockText("9[65535] 1", block);
    EXPECT_EQ(65535u, block.size());
    // 32768 words need 65536 bytes, one more than fits. The token is dropped whole, not shortened
    // to what would fit.
    parseBlockText("(Word)1[32768]", block);
    EXPECT_TRUE(block.empty());
    parseBlockText("2[-1]", block);
    EXPECT_TRUE(block.empty());

    ZolBigBlock big;
    // The count is the largest 32-bit number; the 5 after the refused token must not be read
    // either.
    parseBigBlockText("1 4[4294967295] 5", big);
    EXPECT_EQ("01", hex(bytesOf(big)));
    parseBigBlockText("7[16777216]", big);
    EXPECT_EQ(kMaxBigBlockTextBytes, big.size());
    parseBigBlockText("7[16777216] 1", big);
    EXPECT_EQ(kMaxBigBlockTextBytes, big.size());
}

TEST(ValueText, BlockTextRoundTrip)
{
    ZolBlock block;
    // Covers each byte value once, and both parsers must read the same produced text back to the
    // same bytes.
    for (int i = 0; i < 256; ++i)
        block.push_back(static_cast<unsigned char>(i));
    ZolBlock back;
    parseBlockText(blockToText(block), back);
    EXPECT_TRUE(back == block);
    ZolBigBlock big;
    parseBigBlockText(blockToText(block), big);
    EXPECT_EQ(bytesOf(block), bytesOf(big));
}
