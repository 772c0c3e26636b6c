/*
 * Exercises a typed value whose wire form is one type-code byte followed by the payload, with
 * numbers written high byte first. Values are built from C++ literals, bare type codes or text,
 * then observed as bytes, text, a double or through comparison. Assigning to a value or calling
 * its setters can change its type, while writing through entry() stays within the type it already
 * has. The stream tests also check that a read which fails leaves the previous value and type in
 * place.
 */
#include "Bytes.h"

#include "device/AC2Exception.h"
#include "device/ZolValue.h"
#include "device/ZolValueEntry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace AC2;
using kx9test::Bytes;
using kx9test::hex;
using kx9test::wireOf;

namespace {

// Reaches payloads that a bare type code cannot give, since that yields zero: a Long64 of -2, a
// filled Block or the largest Error.
ZolValue fromText(ZolType::Code code, const std::string& text) { return kx9test::valueOf(code, text); }

} // namespace

TEST(ZolValue, ConstructionGivesTypeAndWireForm)
{
    struct Case {
        const char* what;
        ZolValue value;
        ZolType::Code code;
        // Expected bytes as hex. A Long of 258 is 0x0102, so it gives 04 and then 00 00 01 02.
        // String and BigBlock put a four-byte length before their data, Block a two-byte one. The
        // text 5[3] stands for three bytes of 5.
        const char* wire;
    };
    const Case cases[] = {
        {"default", ZolValue(), ZolType::ULong64, "0B 00 00 00 00 00 00 00 00"},
        {"unsigned char", ZolValue(static_cast<unsigned char>(200)), ZolType::UByte, "01 C8"},
        {"int", ZolValue(258), ZolType::Long, "04 00 00 01 02"},
        {"float", ZolValue(1.5f), ZolType::Float32, "06 3F C0 00 00"},
        {"double", ZolValue(-2.0), ZolType::Float64, "07 C0 00 00 00 00 00 00 00"},
        {"text", ZolValue(std::string("ab")), ZolType::String, "09 00 00 00 02 61 62"},
        {"Byte", ZolValue(ZolType::Byte), ZolType::Byte, "00 00"},
        {"Word", ZolValue(ZolType::Word), ZolType::Word, "02 00 00"},
        {"UWord", ZolValue(ZolType::UWord), ZolType::UWord, "03 00 00"},
        {"ULong", ZolValue(ZolType::ULong), ZolType::ULong, "05 00 00 00 00"},
        {"Block", fromText(ZolType::Block, "7 9"), ZolType::Block, "08 00 02 07 09"},
        {"Long64", fromText(ZolType::Long64, "-2"), ZolType::Long64, "0A FF FF FF FF FF FF FF FE"},
        {"BigBlock", fromText(ZolType::BigBlock, "5[3]"), ZolType::BigBlock, "0C 00 00 00 03 05 05 05"},
        {"Units", fromText(ZolType::Units, "1"), ZolType::Units, "7D 3F F0 00 00 00 00 00 00"},
        {"Percent", ZolValue(ZolType::Percent), ZolType::Percent, "7E 00 00 00 00 00 00 00 00"},
        {"Error", fromText(ZolType::Error, "4294967295"), ZolType::Error, "7F FF FF FF FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.code, c.value.typeCode());
        EXPECT_EQ(c.wire, hex(wireOf(c.value)));
        const ZolValue copy(c.value);
        EXPECT_EQ(c.wire, hex(wireOf(copy)));
        EXPECT_TRUE(copy == c.value);
    }
}

TEST(ZolValue, CodesThatAreNoTypeAreRejected)
{
    // These sit at the borders of the valid codes: 13 follows BigBlock at 12, 124 comes just
    // before Units at 125, and 128 just after Error at 127.
    for (const unsigned code : {13u, 50u, 124u, 128u, 129u, 255u}) {
        SCOPED_TRACE(code);
        EXPECT_THROW(ZolValue(static_cast<ZolType::Code>(code)), ZolValueTypeException);
    }
}

TEST(ZolValue, FromDoubleRoundsAndKeepsLowBits)
{
    struct Case {
        ZolType::Code code;
        double in;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Long rounds halves away from zero while Error cuts the fraction off, so 2.9 gives 3 in a
    // ULong but 2 in an Error. Narrow integers then keep their low bits: 300 - 256 leaves 44 in a
    // UByte, and 1e10 - 2 * 4294967296 leaves 1410065408 in a ULong. Saturation comes before that
    // cut, so a UByte given 1e10 becomes 2147483647 first and ends as its low byte, 255.
    const Case cases[] = {
        {ZolType::Long, 2.5, "3"},
        {ZolType::Long, -2.5, "-3"},
        {ZolType::Long, 0.4999, "0"},
        {ZolType::Long, -0.5, "-1"},
        {ZolType::UByte, 300.0, "44"},
        {ZolType::UByte, -1.0, "255"},
        {ZolType::Byte, 200.0, "-56"},
        {ZolType::Word, 65537.0, "1"},
        {ZolType::UWord, -1.0, "65535"},
        {ZolType::ULong, 2.9, "3"},
        {ZolType::ULong, -1.0, "4294967295"},
        {ZolType::ULong, 1e10, "1410065408"},
        {ZolType::Error, 2.9, "2"},
        {ZolType::Error, -2.9, "4294967294"},
        {ZolType::Long64, -1e15, "-1000000000000000"},
        {ZolType::ULong64, -1.0, "18446744073709551615"},
        {ZolType::Float32, 0.1, "0.1"},
        {ZolType::Units, 0.25, "0.25"},
        // Outside the intermediate integer's range: saturate; NaN gives 0.
        {ZolType::Long, 1e10, "2147483647"},
        {ZolType::Long, -1e10, "-2147483648"},
        {ZolType::Long, nan, "0"},
        {ZolType::UByte, 1e10, "255"},
        {ZolType::UByte, nan, "0"},
        {ZolType::Long64, 1e300, "9223372036854775807"},
        {ZolType::Long64, -1e300, "-9223372036854775808"},
        {ZolType::ULong64, nan, "0"},
        {ZolType::Error, 1e300, "4294967295"},
        {ZolType::Error, nan, "0"},
        {ZolType::Float32, 1e300, "inf"},
        {ZolType::Float32, -1e300, "-inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.in));
        ZolValue v(c.code);
        v.entry().fromDouble(c.in);
        EXPECT_EQ(c.text, v.toText());
        EXPECT_EQ(c.code, v.typeCode());
    }
}

TEST(ZolValue, AsDouble)
{
    // This number has no exact double; the literal and the converted value both round to 2 to the
    // power 64.
    EXPECT_DOUBLE_EQ(18446744073709551615.0, fromText(ZolType::ULong64, "18446744073709551615").asDouble());
    EXPECT_DOUBLE_EQ(4294967295.0, fromText(ZolType::Error, "4294967295").asDouble());
    EXPECT_DOUBLE_EQ(-128.0, fromText(ZolType::Byte, "-128").asDouble());
    EXPECT_DOUBLE_EQ(0.5, fromText(ZolType::Percent, "0.5").asDouble());
    // Digits in a string are not parsed: text and blocks count as 0.
    EXPECT_DOUBLE_EQ(0.0, ZolValue(std::string("12")).asDouble());
    EXPECT_DOUBLE_EQ(0.0, fromText(ZolType::Block, "7").asDouble());
}

TEST(ZolValue, TextAndBlocksIgnoreDoubles)
{
    ZolValue text(std::string("12"));
    text.entry().fromDouble(5.0);
    EXPECT_EQ("12", text.toText());
    ZolValue block = fromText(ZolType::BigBlock, "1 2");
    block.entry().fromDouble(5.0);
    EXPECT_EQ("1 2", block.toText());
}

TEST(ZolValue, OrderingByTypeCodeThenPayload)
{
    const ZolValue long5(5);
    const ZolValue ulong5 = fromText(ZolType::ULong, "5");
    const ZolValue ulong1 = fromText(ZolType::ULong, "1");
    EXPECT_FALSE(long5 == ulong5);
    // Long is code 4 and ULong code 5, so the codes decide and a Long of 5 sorts before a ULong of
    // 1.
    EXPECT_TRUE(long5 < ulong1);
    EXPECT_TRUE(ulong1 > long5);

    const ZolValue units3 = fromText(ZolType::Units, "3");
    const ZolValue float3(3.0);
    EXPECT_FALSE(units3 == float3);
    EXPECT_TRUE(units3 > float3);

    EXPECT_TRUE(fromText(ZolType::Long64, "-1") < fromText(ZolType::Long64, "0"));
    // A default value is a ULong64 of 0, so both sides share a type and the payload decides.
    // Compared as signed, the all-ones value would be -1 and sort first.
    EXPECT_TRUE(fromText(ZolType::ULong64, "18446744073709551615") > ZolValue());
    EXPECT_TRUE(fromText(ZolType::Error, "4294967295") > fromText(ZolType::Error, "1"));

    // Bytes compare unsigned, a proper prefix first.
    EXPECT_TRUE(ZolValue(std::string("a")) < ZolValue(std::string("\xE9")));
    EXPECT_TRUE(ZolValue(std::string("ab")) < ZolValue(std::string("abc")));
    EXPECT_TRUE(fromText(ZolType::Block, "1 2") < fromText(ZolType::Block, "1 255"));
    EXPECT_TRUE(fromText(ZolType::Block, "1") < fromText(ZolType::Block, "1 0"));
    EXPECT_TRUE(fromText(ZolType::Block, "1") == fromText(ZolType::Block, "1"));
    EXPECT_FALSE(fromText(ZolType::Block, "1") == fromText(ZolType::BigBlock, "1"));
}

TEST(ZolValue, AssignmentTakesTheSourceType)
{
    ZolValue v(7);
    v = ZolValue(std::string("hi"));
    EXPECT_EQ(ZolType::String, v.typeCode());
    EXPECT_EQ("hi", v.toText());
    v = ZolValue(1.5f);
    EXPECT_EQ(ZolType::Float32, v.typeCode());
    EXPECT_EQ("1.5", v.toText());
    const ZolValue block = fromText(ZolType::Block, "1 2 3");
    v = block;
    EXPECT_TRUE(v == block);
    ZolValue moved(std::move(v));
    EXPECT_TRUE(moved == block);
    v = moved; // a moved-from value is usable again
    EXPECT_TRUE(v == block);

    // Entries of different types do not assign; nothing changes.
    ZolValue longValue(42);
    const ZolValue text(std::string("x"));
    EXPECT_THROW(longValue.entry().assign(text.entry()), ZolValueTypeException);
    EXPECT_EQ("42", longValue.toText());
}

TEST(ZolValue, SettersKeepOrReplaceTheType)
{
    ZolValue v = fromText(ZolType::Percent, "50");
    // Percent carries a double too, yet the setter does not keep it: the value becomes a plain
    // Float64.
    v.setDouble(12.5);
    EXPECT_EQ(ZolType::Float64, v.typeCode());
    EXPECT_EQ("12.5", v.toText());

    v.setString("abc");
    EXPECT_EQ(ZolType::String, v.typeCode());
    v.setString("def");
    EXPECT_EQ("def", v.toText());

    // A getter for another type throws instead of converting. Once the type fits, it returns a
    // reference, so the assignment below changes the value itself.
    EXPECT_THROW(v.getUByte(), ZolValueTypeException);
    v.setUByte(1);
    EXPECT_EQ(ZolType::UByte, v.typeCode());
    v.getUByte() = 9;
    EXPECT_EQ("9", v.toText());
}

TEST(ZolValue, ReadRejectsUnknownCodesAndKeepsTheOldValue)
{
    for (const unsigned char code : {13, 200}) {
        SCOPED_TRACE(static_cast<int>(code));
        ZolMemoryStream s(100);
        s.writeUByte(code);
        // With payload bytes present, the read can fail only because of the code, not for lack of
        // data.
        s.writeULong(0);
        ZolValue v(std::string("kept"));
        try {
            s >> v;
            FAIL() << "no exception";
        } catch (const ZolStreamReadException& e) {
            EXPECT_STREQ("Stream read error", e.what());
        }
        EXPECT_EQ("kept", v.toText());
        EXPECT_EQ(1u, s.readPosition()); // only the type byte was consumed
    }
}

TEST(ZolValue, ReadOfAShortPayloadKeepsTheOldValue)
{
    // In turn: a Long with two of its four bytes, a Block that announces five bytes and holds one,
    // a String cut inside its length, and a stream without even a type code.
    const kx9test::Bytes truncated[] = {{0x04, 0x00, 0x01}, {0x08, 0x00, 0x05, 0x01}, {0x09, 0x00, 0x00}, {}};
    for (const Bytes& bytes : truncated) {
        SCOPED_TRACE(hex(bytes));
        ZolMemoryStream s(100);
        kx9test::load(s, bytes);
        // None of the codes above is Float64, so a type switched before the payload was complete
        // would show.
        ZolValue v(3.25);
        EXPECT_THROW(s >> v, ZolStreamReadException);
        EXPECT_EQ(ZolType::Float64, v.typeCode());
        EXPECT_EQ("3.25", v.toText());
    }
}

TEST(ZolValue, StreamOperatorsChain)
{
    ZolMemoryStream s(100);
    s << ZolValue(1) << ZolValue(std::string("two")) << ZolValue(3.0);
    // All three start as ULong64 and take the type the stream holds next. No separator is needed,
    // because the code and any length field tell where a value ends.
    ZolValue a, b, c;
    s >> a >> b >> c;
    EXPECT_EQ("1", a.toText());
    EXPECT_EQ("two", b.toText());
    // The text of 3.0 is just 3, so the type needs its own check.
    EXPECT_EQ(ZolType::Float64, c.typeCode());
    EXPECT_EQ("3", c.toText());
}
