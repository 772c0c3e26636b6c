/*
 * Exercises the atomic file writer against real files in a temporary folder: content goes to a
 * temporary file beside the target, and only a commit puts it in the target's place. Most tests
 * therefore check two things after each step, the target's bytes and the complete list of names in
 * the folder, so that both a damaged target and a forgotten temporary file show up. The later
 * tests cover the naming of temporary files and the sweep that removes abandoned ones.
 */
#include "FileSizeLimit.h"
#include "TempDir.h"

#include "device/AC2Exception.h"
#include "device/AtomicFileWriter.h"
#include "device/ZolFileInputStream.h"
#include "device/ZolFileOutputStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using AC2::AtomicFileWriter;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Repeatable test bytes, told apart by the seed and stepping by 7 modulo 256: pattern(3, 9) is 9,
// 16, 23.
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
    // Null data is allowed with size 0 and makes an empty file; the list of names below shows that
    // the target still exists.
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
        // The target and the temporary file; the latter must be gone once the writer leaves this
        // scope.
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
        // 10 KiB lies between the old file's 1000 bytes and the new 64 KiB, so the write starts
        // but cannot finish.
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
        // Declared before the stream, so that on an exception the stream is destroyed first and
        // the writer cleans up after it.
        AtomicFileWriter file(target);
        AC2::ZolFileOutputStream out(file.temporaryPath(), AC2::ZolStreamProperties{});
        // 4096 strings of 16 characters are 65536 bytes of text, well past the limit of 10240
        // whatever the stream adds or buffers.
        for (int i = 0; i < 4096; ++i)
            out << std::string("0123456789abcdef");
        out.flush();
        out.close();
        // The stream has to throw before this point: if it hid the failure, the commit would put a
        // truncated file in place of the old one.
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
        // The stream writes through its own handle, so its bytes must be out and the file closed
        // before the commit moves it to the target.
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
    // Construction and writing succeed because the temporary file lies beside the folder, not in
    // it; only the commit meets the conflict.
    AtomicFileWriter file(dir.file("taken"));
    file.write("x", 1);
    EXPECT_THROW(file.commit(), fs::filesystem_error);
    EXPECT_TRUE(fs::is_directory(dir.file("taken/inner")));
    // A failed commit ends the writer's use. Its temporary file is already gone here, although the
    // object is still alive when the names are compared.
    EXPECT_THROW(file.write("x", 1), fs::filesystem_error);
    EXPECT_EQ(std::vector<std::string>{"taken"}, dir.names());
}

TEST(AtomicFileWriter, TemporaryNames)
{
    kx9test::TempDir dir;
    // A name near the file-name limit still gets a temporary file of legal length.
    const std::string longName(250, 'n');
    // Even with one-digit numbers, a dot, the 250 characters and a suffix such as ".kx9tmp-1-2-3"
    // would make 264, over the limit of 255, so the name has to be shortened.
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
    // Has the right suffix but lacks the leading dot.
    EXPECT_FALSE(AtomicFileWriter::isTemporaryName("Live.kx9tmp-1-2-3"));
    EXPECT_FALSE(AtomicFileWriter::isTemporaryName(""));
}

// What a writer that ended mid-write left (a temporary file nobody holds any
// more) goes; a write in progress and every other file stay.
TEST(AtomicFileWriter, LeftoversOfEndedWritesGoAndNothingElse)
{
    kx9test::TempDir dir;
    const std::string target = dir.file("image");
    dir.write("image", pattern(10, 1));
    const std::vector<std::string> leftovers = {".image.kx9tmp-4321-0-0", ".image.kx9tmp-77-12-3"};
    const std::vector<std::string> others = {
        "image",
        ".hidden",
        ".image.kx9tmp-4321-0",        // not a name this writer makes
        ".image.kx9tmp-4321-0-x",
        ".image.kx9tmp-",
        "image.kx9tmp-4321-0-0",
        ".image2.kx9tmp-4321-0-0",     // another target's
        ".image.kx9tmp-4321-0-0.keep",
    };
    for (const std::string& name : leftovers)
        dir.write(name, pattern(1000, 2));
    for (const std::string& name : others)
        dir.write(name, pattern(5, 3));
    // Its name fits the pattern exactly, so only the check of the file type can spare it.
    std::filesystem::create_directories(dir.file(".image.kx9tmp-1-1-1")); // a folder is no leftover either

    // This temporary file also belongs to the target and fits the pattern; it must survive because
    // its writer still holds it.
    AtomicFileWriter inProgress(target);
    inProgress.write(pattern(20, 4).data(), 20);
    EXPECT_EQ(leftovers.size(), AtomicFileWriter::removeLeftoversOf(target));

    std::vector<std::string> expected = others;
    expected.push_back(".image.kx9tmp-1-1-1");
    expected.push_back(fs::path(inProgress.temporaryPath()).filename().string());
    // The names are compared in order, and the temporary file's name is not known beforehand.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, dir.names());
    inProgress.commit();
    EXPECT_EQ(pattern(20, 4), dir.read("image"));

    // By the targets' names, over a folder.
    EXPECT_EQ(0u, AtomicFileWriter::removeLeftovers(dir.file(""), [](const std::string&) { return false; }));
    // The predicate receives the target's name taken out of the temporary one:
    // ".image2.kx9tmp-4321-0-0" is offered as "image2", the leftover that the sweep for "image"
    // had to spare.
    EXPECT_EQ(1u, AtomicFileWriter::removeLeftovers(dir.file(""), [](const std::string& name) {
        return name == "image2";
    }));
    EXPECT_FALSE(std::filesystem::exists(dir.file(".image2.kx9tmp-4321-0-0")));
    // A folder that does not exist counts as nothing to remove and does not throw, even with a
    // predicate that accepts every name.
    EXPECT_EQ(0u, AtomicFileWriter::removeLeftovers(dir.file("missing"), [](const std::string&) { return true; }));
}

} // namespace
