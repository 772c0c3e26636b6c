/*
 * Checks that a file stream puts a property header ahead of its data, that the reading side takes
 * the header in on opening, and how both sides fail on bad headers, missing paths, the wrong
 * direction and a full device. The tests either write through an output stream and open the same
 * path for input, or place hand-built bytes in a temporary folder and open those. Output streams
 * sit in inner scopes so that their destructors have closed the file before its bytes are read
 * back.
 */
#include "Bytes.h"
#include "TempDir.h"

#include "device/AC2Exception.h"
#include "device/ZolFileInputStream.h"
#include "device/ZolFileOutputStream.h"
#include "device/ZolValue.h"

#include <gtest/gtest.h>

using namespace AC2;
using kx9test::Bytes;
using kx9test::hex;

namespace {

// Lays each word out as four bytes, highest first, as the stream header stores them: header({1,
// 10}) gives 00 00 00 01 00 00 00 0A. The words are a marker, the number of pairs, then key and
// value in turn.
Bytes header(std::initializer_list<std::uint32_t> words)
{
    Bytes out;
    for (const std::uint32_t w : words) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(w >> shift));
    }
    return out;
}

} // namespace

TEST(StreamFile, HeaderIsWrittenInKeyOrderWithVersion9)
{
    kx9test::TempDir dir;
    {
        // The keys go in as 10, 1, 0 and come out as 0, 1, 10. The 4 given for key 0 is replaced
        // by 9, the version the stream really writes.
        ZolFileOutputStream out(dir.file("p"), ZolStreamProperties{{10, 2}, {1, 2}, {0, 4}});
        out << std::string("ab");
        out.flush();
    }
    EXPECT_EQ("00 00 00 01 00 00 00 03 00 00 00 00 00 00 00 09 00 00 00 01 00 00 00 02 00 00 00 0A 00 00 00 02 "
              "00 00 00 02 61 62",
              hex(dir.read("p")));
}

TEST(StreamFile, RoundTripWithTheStoredEncoding)
{
    kx9test::TempDir dir;
    {
        ZolFileOutputStream out(dir.file("p"), ZolStreamProperties{{1, 1}, {10, 3}});
        EXPECT_EQ(1, out.property(1));
        EXPECT_EQ(9, out.property(0));
        out << std::string("\xC3\xA9t\xC3\xA9") << ZolValue(5) << ZolValue(std::string("x"));
    }
    ZolFileInputStream in(dir.file("p"));
    EXPECT_EQ(1, in.property(1));
    EXPECT_EQ(3, in.property(10));
    EXPECT_EQ(-1, in.property(7));
    std::string text;
    ZolValue a, b;
    in >> text >> a >> b;
    EXPECT_EQ("\xC3\xA9t\xC3\xA9", text);
    EXPECT_EQ("5", a.toText());
    EXPECT_EQ("x", b.toText());
    // Nothing may be left after the three values, which shows that the reads consumed exactly the
    // bytes written.
    EXPECT_THROW(in.readUByte(), ZolStreamReadException);
}

TEST(StreamFile, HeaderChecks)
{
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message; // nullptr: accepted
    };
    // {1, 2, 0, 12, 0, 9} names key 0 twice, and 9 replaces 12 before the version is judged. A
    // header cut short counts as a read error, not as a wrong version, even when a good version
    // came before the cut.
    const Case cases[] = {
        {"version 10", header({1, 1, 0, 10}), "Incompatible stream version"},
        {"version -1", header({1, 1, 0, 0xFFFFFFFF}), "Incompatible stream version"},
        {"no version", header({1, 1, 1, 0}), "Incompatible stream version"},
        {"marker 0", header({0}), "Incompatible stream version"},
        {"version 5", header({1, 1, 0, 5}), nullptr},
        {"version 0", header({1, 1, 0, 0}), nullptr},
        {"later pair wins", header({1, 2, 0, 12, 0, 9}), nullptr},
        {"empty file", {}, "Stream read error"},
        {"cut count", header({1}), "Stream read error"},
        {"cut pairs", header({1, 3, 0, 9}), "Stream read error"},
        {"huge count", header({1, 0xFFFFFFFF, 0, 9}), "Stream read error"},
    };
    kx9test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("h", c.bytes);
        try {
            ZolFileInputStream in(dir.file("h"));
            // Reached only when the constructor accepted the header, so a case that expects a
            // message fails here.
            EXPECT_EQ(nullptr, c.message);
        } catch (const AC2Exception& e) {
            ASSERT_NE(nullptr, c.message);
            EXPECT_STREQ(c.message, e.what());
        }
    }
}

TEST(StreamFile, StoredMinusOneReadsAsNotSet)
{
    kx9test::TempDir dir;
    // The three pairs are 0=9, 1=-1 and 7=-1. A stored -1 gives the same answer as a missing key:
    // 0 for key 1, -1 for key 7.
    dir.write("h", header({1, 3, 0, 9, 1, 0xFFFFFFFF, 7, 0xFFFFFFFF}));
    ZolFileInputStream in(dir.file("h"));
    EXPECT_EQ(0, in.property(1));
    EXPECT_EQ(-1, in.property(7));
    EXPECT_EQ(9, in.property(0));
}

TEST(StreamFile, HostileLengthsFailWithoutAllocating)
{
    kx9test::TempDir dir;
    Bytes bytes = header({1, 1, 0, 9});
    // The length FF FF FF F0 has only two bytes behind it. The read must fail and leave the target
    // at its old value 1.
    const Bytes big = {0x0C, 0xFF, 0xFF, 0xFF, 0xF0, 1, 2};
    bytes.insert(bytes.end(), big.begin(), big.end());
    dir.write("h", bytes);
    ZolFileInputStream in(dir.file("h"));
    ZolValue v(1);
    EXPECT_THROW(in >> v, ZolStreamReadException);
    EXPECT_EQ("1", v.toText());
}

TEST(StreamFile, OpenFailuresAndWrongDirection)
{
    kx9test::TempDir dir;
    const std::string missing = dir.file("missing/p");

    // Capturing has to start before the constructor runs, because the reason is printed to
    // standard output and the exception follows.
    testing::internal::CaptureStdout();
    EXPECT_THROW(ZolFileInputStream{missing}, ZolStreamReadException);
    EXPECT_EQ("Can't open file for input " + missing + " No such file or directory\n",
              testing::internal::GetCapturedStdout());

    testing::internal::CaptureStdout();
    EXPECT_THROW(ZolFileOutputStream(missing, ZolStreamProperties{}), ZolStreamWriteException);
    EXPECT_EQ("Can't open file for output " + missing + " No such file or directory\n",
              testing::internal::GetCapturedStdout());

    {
        ZolFileOutputStream out(dir.file("p"), ZolStreamProperties{});
        unsigned char b;
        EXPECT_THROW(out.readRaw(&b, 1), ZolStreamReadException);
        out.close();
        EXPECT_THROW(out.writeUByte(1), ZolStreamWriteException);
        // A second close, and the destructor after it, must pass without an exception.
        out.close();
    }
    ZolFileInputStream in(dir.file("p"));
    EXPECT_THROW(in.writeUByte(1), ZolStreamWriteException);
}

TEST(StreamFile, FlushFailureIsAWriteError)
{
    // /dev/full accepts the open and fails every write that reaches it.
    {
        ZolFileOutputStream out("/dev/full", ZolStreamProperties{});
        // These 100 bytes fit in the buffer, so the write itself succeeds and the full device
        // shows only at the flush.
        out.writeRaw(std::string(100, 'x').data(), 100);
        EXPECT_THROW(out.flush(), ZolStreamWriteException);
    }
    // Closing writes out what is still buffered; its failure is only reported.
    testing::internal::CaptureStdout();
    {
        // Nothing is written here, yet the header is waiting in the buffer and fails on closing.
        ZolFileOutputStream out("/dev/full", ZolStreamProperties{});
    }
    EXPECT_EQ("Can't close file No space left on device\n", testing::internal::GetCapturedStdout());
}
