#include "FileSizeLimit.h"
#include "TempDir.h"

#include "device/AC2Exception.h"
#include "device/AtomicFileWriter.h"
#include "device/ZolFileInputStream.h"
#include "device/ZolFileOutputStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using AC2::AtomicFileWriter;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes pattern(std::size_t size, unsigned char seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
    return bytes;
}

TEST(AtomicFileWriter, CreatesAndReplacesWholeFiles)
{
    kx9test::TempDir dir;
    const std::string target = dir.file("preset");
    AtomicFileWriter::replace(target, pattern(10, 1).data(), 10);
    EXPECT_EQ(pattern(10, 1), dir.read("preset"));

    // A shorter file replaces a longer one entirely: nothing of the old tail stays.
    AtomicFileWriter::replace(target, pattern(3, 9).data(), 3);
    EXPECT_EQ(pattern(3, 9), dir.read("preset"));
    AtomicFileWriter::replace(target, nullptr, 0);
    EXPECT_TRUE(dir.read("preset").empty());
    EXPECT_EQ(std::vector<std::string>{"preset"}, dir.names());
}

TEST(AtomicFileWriter, OldFileStaysUntilTheNewOneIsComplete)
{
    kx9test::TempDir dir;
    const std::string target = dir.file("preset");
    dir.write("preset", pattern(100, 3));
    {
        AtomicFileWriter file(target);
        file.write(pattern(50, 4).data(), 50);
        EXPECT_EQ(pattern(100, 3), dir.read("preset")); // readers still see the old file
        EXPECT_EQ(2u, dir.names().size());
        // Dropped without commit, as when the writer throws half-way.
    }
    EXPECT_EQ(pattern(100, 3), dir.read("preset"));
    EXPECT_EQ(std::vector<std::string>{"preset"}, dir.names());
}

TEST(AtomicFileWriter, WriteThatFailsHalfWayKeepsTheOldFile)
{
    kx9test::TempDir dir;
    const std::string target = dir.file("preset");
    dir.write("preset", pattern(1000, 5));
    const Bytes big = pattern(64 * 1024, 6);
    try {
        const kx9test::FileSizeLimit full(10 * 1024);
        AtomicFileWriter::replace(target, big.data(), big.size());
        ADD_FAILURE() << "the write past the limit did not fail";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(std::errc::file_too_large, e.code());
    }
    EXPECT_EQ(pattern(1000, 5), dir.read("preset"));
    EXPECT_EQ(std::vector<std::string>{"preset"}, dir.names());

    // The same through a stream file that writes into the temporary path by name.
    try {
        const kx9test::FileSizeLimit full(10 * 1024);
        AtomicFileWriter file(target);
        AC2::ZolFileOutputStream out(file.temporaryPath(), AC2::ZolStreamProperties{});
        for (int i = 0; i < 4096; ++i)
            out << std::string("0123456789abcdef");
        out.flush();
        out.close();
        file.commit();
        ADD_FAILURE() << "the stream write past the limit did not fail";
    } catch (const AC2::ZolStreamWriteException&) {
    }
    EXPECT_EQ(pattern(1000, 5), dir.read("preset"));
    EXPECT_EQ(std::vector<std::string>{"preset"}, dir.names());
}

TEST(AtomicFileWriter, StreamFileWrittenByName)
{
    kx9test::TempDir dir;
    const std::string target = dir.file("p");
    dir.write("p", pattern(7, 1));
    {
        AtomicFileWriter file(target);
        AC2::ZolFileOutputStream out(file.temporaryPath(), AC2::ZolStreamProperties{{10, 2}});
        out << std::string("name");
        out.flush();
        out.close();
        file.commit();
    }
    AC2::ZolFileInputStream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ("name", text);
    EXPECT_EQ(2, in.property(10));
    EXPECT_EQ(std::vector<std::string>{"p"}, dir.names());
}

TEST(AtomicFileWriter, FailuresLeaveNothingBehind)
{
    kx9test::TempDir dir;
    // No folder to put the temporary file in.
    EXPECT_THROW(AtomicFileWriter(dir.file("missing/preset")), fs::filesystem_error);

    // The target is a folder with content: the rename fails, the folder stays.
    fs::create_directories(dir.file("taken/inner"));
    AtomicFileWriter file(dir.file("taken"));
    file.write("x", 1);
    EXPECT_THROW(file.commit(), fs::filesystem_error);
    EXPECT_TRUE(fs::is_directory(dir.file("taken/inner")));
    EXPECT_THROW(file.write("x", 1), fs::filesystem_error);
    EXPECT_EQ(std::vector<std::string>{"taken"}, dir.names());
}

TEST(AtomicFileWriter, TemporaryNames)
{
    kx9test::TempDir dir;
    // A name near the file-name limit still gets a temporary file of legal length.
    const std::string longName(250, 'n');
    AtomicFileWriter file(dir.file(longName));
    const std::string temporary = fs::path(file.temporaryPath()).filename().string();
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_TRUE(AtomicFileWriter::isTemporaryName(temporary));
    file.write("ok", 2);
    file.commit();
    EXPECT_EQ(Bytes({'o', 'k'}), dir.read(longName));

    EXPECT_FALSE(AtomicFileWriter::isTemporaryName(longName));
    EXPECT_FALSE(AtomicFileWriter::isTemporaryName("Live 02"));
    EXPECT_FALSE(AtomicFileWriter::isTemporaryName(".hidden"));
    EXPECT_FALSE(AtomicFileWriter::isTemporaryName("Live.kx9tmp-1-2-3"));
    EXPECT_FALSE(AtomicFileWriter::isTemporaryName(""));
}

} // namespace
