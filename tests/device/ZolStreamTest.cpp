/*
 * Fixes the byte form of the typed values and strings on a ZolStream, the conversions between
 * UTF-8 and UTF-16, and the way reads and writes fail. Most tests use a memory stream, where
 * writes add at the end and reads take from the front, so one object serves both directions. A
 * subclass picks the string encoding, and a source of unknown length shows how large lengths are
 * handled. The last test mixes writes and reads at random and compares them with a queue of what
 * is still unread.
 */
#include "Bytes.h"
#include "UnboundedStream.h"

#include "device/AC2Exception.h"
#include "device/Utf16.h"
#include "device/ZolMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <random>

using namespace AC2;
using kx9test::Bytes;
using kx9test::bytesOf;
using kx9test::hex;
using kx9test::UnboundedStream;

namespace {

// A memory stream with a chosen string encoding.
class EncodedStream : public ZolMemoryStream {
public:
    explicit EncodedStream(std::int32_t encoding) : encoding_(encoding) {}
    // The stream looks up its string encoding through this call, so answering for one key is
    // enough; the other keys keep the memory stream's values.
    std::int32_t property(std::int32_t key) const override
    {
        return key == kEncodingKey ? encoding_ : ZolMemoryStream::property(key);
    }

private:
    std::int32_t encoding_;
};

// Runs one read on a fresh stream and returns the message of its read exception, so offsets count
// from the first of the given bytes. A read that succeeds gives a text no case expects, and an
// exception of another type escapes and fails the test.
std::string readFailure(const Bytes& bytes, const std::function<void(ZolStream&)>& read, std::int32_t encoding = 0)
{
    EncodedStream s(encoding);
    kx9test::load(s, bytes);
    try {
        read(s);
    } catch (const ZolStreamReadException& e) {
        return e.what();
    }
    return "no exception";
}

} // namespace

TEST(ZolStream, TypedWireForms)
{
    struct Case {
        const char* what;
        std::function<void(ZolStream&)> write;
        const char* bytes;
    };
    // The casts choose the overload of << and with it the width on the wire. Numbers go highest
    // byte first, a Block has a two-byte length and a BigBlock a four-byte one.
    const Case cases[] = {
        {"Byte", [](ZolStream& s) { s.writeByte(-2); }, "FE"},
        {"UByte", [](ZolStream& s) { s << static_cast<unsigned char>(0x81); }, "81"},
        {"Word", [](ZolStream& s) { s.writeWord(-2); }, "FF FE"},
        {"UWord", [](ZolStream& s) { s << static_cast<unsigned short>(0x1234); }, "12 34"},
        {"Long", [](ZolStream& s) { s.writeLong(258); }, "00 00 01 02"},
        {"ULong", [](ZolStream& s) { s << 0x89ABCDEFu; }, "89 AB CD EF"},
        {"Long64", [](ZolStream& s) { s.writeLong64(-2); }, "FF FF FF FF FF FF FF FE"},
        {"ULong64", [](ZolStream& s) { s.writeULong64(0x0102030405060708ull); }, "01 02 03 04 05 06 07 08"},
        {"Float32", [](ZolStream& s) { s.writeFloat32(1.5f); }, "3F C0 00 00"},
        {"Float64", [](ZolStream& s) { s.writeFloat64(1.0); }, "3F F0 00 00 00 00 00 00"},
        {"Block", [](ZolStream& s) { s.writeBlock(ZolBlock{1, 2, 3}); }, "00 03 01 02 03"},
        {"BigBlock", [](ZolStream& s) { s.writeBigBlock(ZolBigBlock{1, 2, 3}); }, "00 00 00 03 01 02 03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZolMemoryStream s(100);
        c.write(s);
        EXPECT_EQ(c.bytes, hex(s.bytes()));
    }
}

TEST(ZolStream, TypedReadsGiveBackWhatWasWritten)
{
    ZolMemoryStream s(100);
    s.writeByte(-128);
    s.writeWord(-32768);
    s.writeUWord(65535);
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type.
    s.writeLong(-2147483647 - 1);
    s.writeLong64(-9223372036854775807ll - 1);
    s.writeULong64(18446744073709551615ull);
    s.writeFloat32(-0.0f);
    s.writeFloat64(1e-300);
    s << std::string("text") << static_cast<unsigned char>(7) << static_cast<unsigned short>(8) << 9u;
    // The bytes carry no type marks, so the reads must follow the order and widths of the writes.
    EXPECT_EQ(-128, s.readByte());
    EXPECT_EQ(-32768, s.readWord());
    EXPECT_EQ(65535, s.readUWord());
    EXPECT_EQ(-2147483647 - 1, s.readLong());
    EXPECT_EQ(-9223372036854775807ll - 1, s.readLong64());
    EXPECT_EQ(18446744073709551615ull, s.readULong64());
    const float negativeZero = s.readFloat32();
    // -0.0f compares equal to 0.0f, so only the sign bit shows that the zero came back negative.
    EXPECT_TRUE(negativeZero == 0.0f && std::signbit(negativeZero));
    EXPECT_EQ(1e-300, s.readFloat64());
    std::string text;
    unsigned char b;
    unsigned short w;
    unsigned int l;
    s >> text >> b >> w >> l;
    EXPECT_EQ("text", text);
    EXPECT_EQ(7, b);
    EXPECT_EQ(8, w);
    EXPECT_EQ(9u, l);
}

TEST(ZolStream, StringEncodings)
{
    struct Case {
        std::int32_t encoding;
        std::string text;
        const char* bytes;
    };
    // Encoding 1 stores UTF-16 behind a two-byte length that counts bytes and includes the
    // two-byte terminator: one unit gives 4, a surrogate pair 6 and the empty string 2.
    const Case cases[] = {
        {0, "ab", "00 00 00 02 61 62"},
        {2, "ab", "00 00 00 02 61 62"},
        {1, "\xC3\xA9", "00 04 00 E9 00 00"},
        {1, "", "00 02 00 00"},
        {1, "\xF0\x9F\x8E\xB5", "00 06 D8 3C DF B5 00 00"},
        {1, "\xE2\x82\xAC", "00 04 20 AC 00 00"},
        {3, "ab", ""},
        {-1, "ab", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.encoding) + " " + c.text);
        EncodedStream out(c.encoding);
        out << c.text;
        EXPECT_EQ(c.bytes, hex(out.bytes()));
        std::string back = "unchanged";
        out >> back;
        // An encoding outside 0 to 2 writes nothing, and the read leaves the target alone without
        // throwing.
        EXPECT_EQ(c.encoding >= 0 && c.encoding <= 2 ? c.text : "unchanged", back);
    }
}

TEST(ZolStream, Utf16Conversions)
{
    // Cases that replace or drop something cannot be turned back, so they are checked in one
    // direction only.
    enum Way { kBoth, kTo16, kTo8 };
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
        Way way;
    };
    // U+1F3B5 less 0x10000 is 0xF3B5; its upper ten bits 0x3C give D83C and its lower ten bits
    // 0x3B5 give DFB5. Some literals are split because a hex escape would otherwise swallow a
    // following letter such as A, and the zero character needs an explicit length because it would
    // end the text.
    const Case cases[] = {
        {"U+20AC", "\xE2\x82\xAC", u"\x20AC", kBoth},
        {"U+E000, private use", "\xEE\x80\x80", u"\xE000", kBoth},
        {"U+FF21, full-width A", "\xEF\xBC\xA1", u"\xFF21", kBoth},
        {"U+FFFD", "\xEF\xBF\xBD", u"\xFFFD", kBoth},
        {"private use between letters", "a\xEE\x80\x81z", u"a\xE001z", kBoth},
        {"U+10000, a pair", "\xF0\x90\x80\x80", u"\xD800\xDC00", kBoth},
        {"U+1F3B5, a pair", "\xF0\x9F\x8E\xB5", u"\xD83C\xDFB5", kBoth},
        {"U+FEFF in UTF-8 is a character", "\xEF\xBB\xBF", u"\xFEFF", kTo16},
        {"byte-order marks in UTF-16 carry no text", "AB", u"\xFEFF" u"A\xFFFE" u"B", kTo8},
        {"a lone low surrogate", "?", u"\xDC00", kTo8},
        {"a high surrogate stays pending over other text", "A\xF0\x90\x80\x80", u"\xD800" u"A\xDC00", kTo8},
        {"a high surrogate at the end adds nothing", "", u"\xD800", kTo8},
        {"U+D800 written in UTF-8", "\xED\xA0\x80", u"?", kTo16},
        {"U+DFFF written in UTF-8", "\xED\xBF\xBF", u"?", kTo16},
        {"overlong forms pass", std::string("\xC0\x80", 2), std::u16string(u"\0", 1), kTo16},
        {"a cut sequence", "\xC3" "A", u"?A", kTo16},
        {"a stray continuation byte", "\x80", u"?", kTo16},
        {"no UTF-8 lead byte", "\xFF", u"?", kTo16},
        {"the end inside a sequence", "\xE2\x82", u"?", kTo16},
        {"a new lead drops the old one silently", "\xE2\xC3\xA9", u"\xE9", kTo16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.way != kTo8) {
            EXPECT_EQ(c.utf16, utf8ToUtf16(c.utf8));
        }
        if (c.way != kTo16) {
            EXPECT_EQ(c.utf8, utf16ToUtf8(c.utf16));
        }
    }
    // Every character of the Basic Multilingual Plane outside the surrogates
    // and the byte-order marks survives both ways.
    for (std::uint32_t c = 1; c <= 0xFFFF; ++c) {
        // Surrogates are no characters on their own, and both byte-order marks vanish on the way
        // to UTF-8, so neither group can come back.
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF || c == 0xFFFE)
            continue;
        const std::u16string unit(1, static_cast<char16_t>(c));
        ASSERT_EQ(unit, utf8ToUtf16(utf16ToUtf8(unit))) << std::hex << c;
    }
}

TEST(ZolStream, ReadFailures)
{
    using Read = std::function<void(ZolStream&)>;
    const Read readULong = [](ZolStream& s) { s.readULong(); };
    const Read readString = [](ZolStream& s) {
        std::string t;
        s.readString(t);
    };
    // A skip past the end must surface as a read error by the time of the read, with the skipped
    // bytes counted in the offset.
    const Read skipThenRead = [](ZolStream& s) {
        s.skip(10);
        s.readUByte();
    };
    const Read readBlock = [](ZolStream& s) {
        ZolBlock b;
        s.readBlock(b);
    };
    const Read readBigBlock = [](ZolStream& s) {
        ZolBigBlock b;
        s.readBigBlock(b);
    };
    const Read readLine = [](ZolStream& s) {
        std::string line;
        s.readLine(line, '\n');
    };
    // The offset is where the data ran out, not where the failed read began: three of four bytes
    // were there, so it is 3.
    EXPECT_EQ("Stream read error at offset 3", readFailure({1, 2, 3}, readULong));
    EXPECT_EQ("Stream read error at offset 10", readFailure({1, 2, 3}, skipThenRead));
    // The length says 9 but only three bytes follow, so the data ends at 2 + 3 = 5.
    EXPECT_EQ("Stream read error at offset 5", readFailure({0, 9, 1, 2, 3}, readBlock));
    EXPECT_EQ("Stream read error at offset 3", readFailure({'a', 'b', 'c'}, readLine));
    // Lengths far beyond the data fail like a short read, without allocating them.
    EXPECT_EQ("Stream read error at offset 6", readFailure({0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}, readString));
    EXPECT_EQ("Stream read error at offset 4", readFailure({0xFF, 0xFF, 0xFF, 0xFF}, readBigBlock));
    // Encoding 1: the terminator must be 0, and a length below 2 is no length.
    EXPECT_EQ("Stream read error", readFailure({0, 4, 0, 0xE9, 0, 1}, readString, 1));
    // A length of 0 has no room for the terminator. Like the bad terminator above, this is a fault
    // in the content, so the message has no offset.
    EXPECT_EQ("Stream read error", readFailure({0, 0, 0, 0}, readString, 1));
    EXPECT_EQ("Stream read error", readFailure({0, 1, 0, 0}, readString, 1));
    EXPECT_EQ("Stream read error at offset 4", readFailure({0xFF, 0xFF, 0, 0}, readString, 1));
}

TEST(ZolStream, FailedReadsLeaveTheTargetAsItWas)
{
    ZolMemoryStream s(100);
    // The length promises five bytes and two are there; the block must still hold its 9 and no
    // part of the new data.
    kx9test::load(s, {0, 5, 1, 2});
    ZolBlock block{9};
    EXPECT_THROW(s.readBlock(block), ZolStreamReadException);
    EXPECT_EQ("09", hex(bytesOf(block)));
}

TEST(ZolStream, LengthsFromAnUnboundedSourceGrowWithTheData)
{
    // The source cannot say that only three bytes follow the length 0xFFFFFFF0, so the reader has
    // to ask in pieces of at most 64 KiB instead of making room for the whole length at once.
    UnboundedStream s({0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3});
    ZolBigBlock block;
    EXPECT_THROW(s.readBigBlock(block), ZolStreamReadException);
    EXPECT_LE(s.largestRead, 64u * 1024u);

    UnboundedStream ok({0, 0, 0, 3, 1, 2, 3});
    ok.readBigBlock(block);
    EXPECT_EQ("01 02 03", hex(bytesOf(block)));
}

TEST(ZolStream, OversizedLengthsAreNotWritten)
{
    ZolMemoryStream s(100);
    EXPECT_THROW(s.writeBlock(ZolBlock(65536, 1)), ZolStreamWriteException);
    // The size is checked before the length goes out; a length without its data would put later
    // reads out of step.
    EXPECT_TRUE(s.bytes().empty());
    s.writeBlock(ZolBlock(65535, 1));
    EXPECT_EQ(65537u, s.size());

    EncodedStream utf16(1);
    // 32767 characters take 65534 bytes and the terminator makes 65536, one more than the two-byte
    // length can say. With one character less the total is 65534, which is FF FE.
    EXPECT_THROW(utf16 << std::string(32767, 'x'), ZolStreamWriteException);
    EXPECT_TRUE(utf16.bytes().empty());
    utf16 << std::string(32766, 'x');
    EXPECT_EQ("FF FE", hex(Bytes(utf16.data(), utf16.data() + 2)));
    std::string back;
    utf16 >> back;
    EXPECT_EQ(std::string(32766, 'x'), back);
}

TEST(ZolStream, ReadLine)
{
    ZolMemoryStream s(100);
    const std::string line = "subr \"\\\\Preset\\x\" 1\n";
    ASSERT_EQ(20u, line.size());
    s.writeRaw(line.data(), line.size());
    s.writeRaw("rest", 4);
    std::string got = "old";
    s.readLine(got, '\n');
    // The end character stays part of the line, and the old text is replaced.
    EXPECT_EQ(line, got);
    // What is left is "rest", which has no line feed, so the line cannot be completed.
    EXPECT_THROW(s.readLine(got, '\n'), ZolStreamReadException);
}

TEST(ZolStream, MemoryStreamDefaultsAndSkip)
{
    ZolMemoryStream s(100);
    EXPECT_EQ(9, s.property(0));
    EXPECT_EQ(0, s.property(1));
    EXPECT_EQ(-1, s.property(7));
    kx9test::load(s, {1, 2, 3, 4});
    s.skip(2);
    EXPECT_EQ(3, s.readUByte());
    // Flushing must not throw away bytes that are still unread.
    s.flush();
    EXPECT_EQ(4, s.readUByte());
}

TEST(ZolStream, InterleavedWritesAndReadsAcrossGrowth)
{
    // Typed values move through direct windows into the buffer; writes that
    // grow it and reads that follow must still meet byte for byte.
    ZolMemoryStream s(1);
    // The fixed seed makes each run repeat the same sequence, so a failure can be reproduced.
    std::mt19937 rng(1);
    // Holds the kind and the counter of each item not yet read, oldest first. The contents are
    // worked out again from the counter when the item is read.
    std::deque<std::pair<int, std::uint64_t>> pending;
    for (std::uint64_t i = 0; i < 20000; ++i) {
        const unsigned action = rng() % 5;
        // Three of five draws write, and an empty queue forces a write, so unread data tends to
        // pile up and the buffer has to grow while reads go on.
        if (action < 3 || pending.empty()) {
            const int kind = static_cast<int>(rng() % 3);
            if (kind == 0)
                s.writeUByte(static_cast<unsigned char>(i));
            else if (kind == 1)
                s.writeULong64(i * 0x9E3779B97F4A7C15ull);
            else
                s.writeBlock(ZolBlock(i % 7, static_cast<unsigned char>(i)));
            pending.emplace_back(kind, i);
        } else {
            // This takes a copy, which must stay valid after the entry is removed on the next
            // line.
            const auto [kind, v] = pending.front();
            pending.pop_front();
            if (kind == 0) {
                ASSERT_EQ(static_cast<unsigned char>(v), s.readUByte());
            } else if (kind == 1) {
                ASSERT_EQ(v * 0x9E3779B97F4A7C15ull, s.readULong64());
            } else {
                ZolBlock b;
                s.readBlock(b);
                // The length v % 7 runs from 0 to 6, so empty blocks are covered too.
                ASSERT_TRUE(b == ZolBlock(v % 7, static_cast<unsigned char>(v)));
            }
        }
    }
    // The unread bytes must match the queue: 1 for a byte, 8 for a 64-bit number, and 2 for the
    // length plus the contents for a block, so an item with counter 9 and kind 2 counts 2 + 2 = 4.
    EXPECT_EQ(s.size() - s.readPosition(), [&] {
        std::size_t n = 0;
        for (const auto& [kind, v] : pending)
            n += kind == 0 ? 1 : kind == 1 ? 8 : 2 + v % 7;
        return n;
    }());
}
