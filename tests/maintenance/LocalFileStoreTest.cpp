/*
 * Checks the functions that keep data files in named folders below one path prefix: building
 * paths, cleaning names, reading, writing, removing, copying and listing files, and finding a free
 * name. Each fixture test points the framework's shared writable path at its own temporary folder,
 * so the calls need no root argument. The helpers put files down and read them back with plain
 * streams, apart from the functions being checked. After a refusal the tests look again at the
 * files or at the buffer's counters to show that they did not change. The last test hands a
 * LocalFileStore its root directly.
 */
#include "device/FileSizeLimit.h"
#include "device/TempDir.h"

#include "device/AC2Exception.h"
#include "framework/CCFileUtils.h"
#include "maintenance/LocalFileStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

class LocalFiles : public ::testing::Test {
protected:
    // The store lives under the framework's writable path, pointed at a fresh folder.
    LocalFiles() : root_(fs::path(dir_.file("")).string())
    {
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(root_ + "data/");
    }
    // The path sits in a shared object that outlives the fixture, so it is reset here; otherwise
    // later tests in the same process would still point at this test's folder.
    ~LocalFiles() override { cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(""); }

    std::string inStore(const std::string& relative) const { return root_ + "data/" + relative; }
    void put(const std::string& relative, const Bytes& bytes) const
    {
        // An output stream does not create folders, so without this step the write below would
        // silently produce no file.
        fs::create_directories(fs::path(inStore(relative)).parent_path());
        std::ofstream out(inStore(relative), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes contents(const std::string& relative) const
    {
        std::ifstream in(inStore(relative), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> sortedNames(const std::string& folder) const { return dir_.names("data/" + folder); }
    // The bytes must fit the buffer's 100000, as the copy does not check. Only count is set:
    // remaining and cursor keep their initial 0, so a test that needs other values sets them
    // itself.
    static std::unique_ptr<PresetTransferBuffer> bufferHolding(const Bytes& bytes)
    {
        auto buffer = std::make_unique<PresetTransferBuffer>();
        std::copy(bytes.begin(), bytes.end(), buffer->data.begin());
        buffer->count = static_cast<std::int32_t>(bytes.size());
        return buffer;
    }
    static Bytes pattern(std::size_t size)
    {
        Bytes bytes(size);
        // The cast keeps the low eight bits: 7, 38, 69 and so on, with index 8 giving 255 and
        // index 9 giving 286 - 256 = 30. A shorter pattern is the beginning of a longer one, so
        // comparisons must cover the length as well as the bytes.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(i * 31 + 7);
        return bytes;
    }

    // Must stay declared before root_, whose initialiser calls dir_.file(); members are built in
    // the order of declaration.
    kx9test::TempDir dir_;
    std::string root_;
};

// Turns the outcome of a call into text that can be compared. A call that throws nothing gives "",
// so a test expecting a message also fails when the error does not come.
template <class Call>
std::string errorOf(Call call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(LocalFiles, PathsAndFolders)
{
    // The writable path is a prefix as it is; the folder appears on first use.
    EXPECT_EQ(inStore(""), writablePath());
    // Only the folder is made, not the file: the path for "Live" comes back although no such file
    // exists.
    EXPECT_EQ(inStore("Presets/Live"), makeDataPath("Live", presetsFolder));
    EXPECT_TRUE(fs::is_directory(inStore("Presets")));
    EXPECT_EQ(inStore("PresetsTemp/"), makeDataPath("", presetsTempFolder));
    EXPECT_TRUE(fs::is_directory(inStore("PresetsTemp")));

    const PresetTransferBuffer fresh;
    EXPECT_EQ(0u, fresh.cursor);
    EXPECT_EQ(0, fresh.count);
    EXPECT_EQ(0, fresh.remaining);
    EXPECT_TRUE(std::all_of(fresh.data.begin(), fresh.data.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(100000u, fresh.data.size());
}

TEST_F(LocalFiles, SanitiseName)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a<b>:c", "abc"},
        {"Live", "Live"},
        {"My:Show", "MyShow"},
        {"<>:\"/\\|?*", ""},
        {"a/b\\c|d?e*f\"g", "abcdefg"},
        {"../..", "...."},
        {"Stage 1 (main) - v2.1 [A]", "Stage 1 (main) - v2.1 [A]"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"", ""},
    };
    for (const auto& [name, clean] : cases)
        EXPECT_EQ(clean, sanitiseName(name)) << name;
}

TEST_F(LocalFiles, WriteAndReadWholeFiles)
{
    const Bytes data = pattern(1234);
    // The name is cleaned on the way to the disk, which is why the file is listed, and read again
    // below, as "abc".
    writeFile("a<b>:c", *bufferHolding(data), presetsFolder);
    EXPECT_EQ(std::vector<std::string>{"abc"}, sortedNames("Presets"));
    EXPECT_EQ(data, contents("Presets/abc"));

    auto back = std::make_unique<PresetTransferBuffer>();
    back->cursor = 17; // not the reader's business
    readFile("abc", *back, presetsFolder);
    EXPECT_EQ(1234, back->count);
    EXPECT_EQ(1234, back->remaining);
    EXPECT_EQ(17u, back->cursor);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back->data.begin()));

    // Count 0 makes an empty file; a shorter file replaces a longer one whole.
    writeFile("abc", PresetTransferBuffer(), presetsFolder);
    EXPECT_TRUE(contents("Presets/abc").empty());
    EXPECT_EQ(std::vector<std::string>{"abc"}, sortedNames("Presets"));
}

TEST_F(LocalFiles, ReadLimitIsOneHundredThousandBytes)
{
    // Exactly 100000 bytes fill the buffer and are accepted; one byte more is refused. Both files
    // are made with put() because writeFile() itself refuses a count above the limit.
    put("Presets/full", pattern(100000));
    put("Presets/over", pattern(100001));
    auto buffer = std::make_unique<PresetTransferBuffer>();
    readFile("full", *buffer, presetsFolder);
    EXPECT_EQ(100000, buffer->count);
    EXPECT_EQ(100000, buffer->remaining);
    EXPECT_EQ(pattern(100000), Bytes(buffer->data.begin(), buffer->data.end()));

    // Refused, read nothing, counters as they were.
    auto small = bufferHolding({1, 2, 3});
    // Set apart from count (3) so that a reader that resets either counter, or copies one into the
    // other, is noticed.
    small->remaining = 2;
    EXPECT_EQ("Filing system file too big", errorOf([&] { readFile("over", *small, presetsFolder); }));
    EXPECT_EQ(3, small->count);
    EXPECT_EQ(2, small->remaining);
    // The file starts with 7 and has 100 at index 3, so even a partial read would change one of
    // these two bytes.
    EXPECT_EQ(1, small->data[0]);
    EXPECT_EQ(0, small->data[3]);

    // Opening a folder for reading can succeed on Linux and fail only at the first read, so a
    // folder is tried as well as a missing file.
    fs::create_directories(inStore("Presets/folder"));
    for (const char* name : {"missing", "folder"}) {
        EXPECT_EQ("Filing system error opening file", errorOf([&] { readFile(name, *small, presetsFolder); }))
            << name;
        EXPECT_EQ(3, small->count);
        EXPECT_EQ(2, small->remaining);
    }
}

TEST_F(LocalFiles, WriteRefusalsAndFailuresKeepTheOldFile)
{
    put("Presets/Live", pattern(500));
    const auto big = bufferHolding(pattern(90000));

    // A disk that fills up half-way through the write.
    {
        // The limit of 8192 bytes is far below the 90000 to be written, so the failure comes after
        // part of the data is out. The enclosing block ends the limit before the checks and the
        // later writes.
        const kx9test::FileSizeLimit full(8 * 1024);
        EXPECT_EQ("Filing system error creating file", errorOf([&] { writeFile("Live", *big, presetsFolder); }));
    }
    EXPECT_EQ(pattern(500), contents("Presets/Live"));
    EXPECT_EQ(std::vector<std::string>{"Live"}, sortedNames("Presets"));

    // Names that leave no file name, or that name the folder itself.
    for (const char* name : {"", "<>", ".", "..", "?..", "/"}) {
        // The test for a usable name has to follow the cleaning: "<>" and "/" become empty, and
        // "?.." becomes "..".
        EXPECT_EQ("Filing system error creating file", errorOf([&] { writeFile(name, *big, presetsFolder); }))
            << name;
    }
    // A folder in the way of the file.
    fs::create_directories(inStore("Presets/Busy/inner"));
    EXPECT_EQ("Filing system error creating file", errorOf([&] { writeFile("Busy", *big, presetsFolder); }));
    // A count the buffer cannot hold.
    auto wrong = bufferHolding({1});
    // One more than the buffer's size; the -1 below covers the other end, where a conversion to an
    // unsigned size would give a huge length.
    wrong->count = 100001;
    EXPECT_EQ("Filing system error creating file", errorOf([&] { writeFile("x", *wrong, presetsFolder); }));
    wrong->count = -1;
    EXPECT_EQ("Filing system error creating file", errorOf([&] { writeFile("x", *wrong, presetsFolder); }));

    EXPECT_EQ(pattern(500), contents("Presets/Live"));
    // Neither "x" nor a temporary file from the failed attempts may be left beside the two
    // original entries.
    EXPECT_EQ((std::vector<std::string>{"Busy", "Live"}), sortedNames("Presets"));
}

TEST_F(LocalFiles, RemoveFileRemovesOneFileAtMost)
{
    put("Presets/Live", {1});
    put("Presets/Show", {2});
    put("Presets/sub/inner", {3});
    put("Other", {4});

    removeFile("Live", presetsFolder);
    removeFile("Live", presetsFolder); // gone already: no error
    EXPECT_EQ((std::vector<std::string>{"Show", "sub"}), sortedNames("Presets"));

    // Never the whole folder, its parent or anything outside it.
    const std::string refused[] = {"", ".", "..", "<>", "<.>", "sub/inner", "../Other", "..\\Other", "/",
                                   std::string("Show\0x", 6)};
    // Separators are rejected here, not dropped: "sub/inner" cleaned to "subinner" would merely be
    // a missing file and raise no error. The last name has six characters with a zero byte after
    // "Show"; cut at that byte, it would delete the real file "Show".
    for (const std::string& name : refused) {
        EXPECT_THROW(removeFile(name, presetsFolder), fs::filesystem_error) << name;
    }
    EXPECT_EQ((std::vector<std::string>{"Show", "sub"}), sortedNames("Presets"));
    EXPECT_EQ(Bytes{3}, contents("Presets/sub/inner"));
    EXPECT_EQ(Bytes{4}, contents("Other"));

    // Clearing the whole folder takes its own call.
    put("PresetsTemp/copy", {5});
    removeFolder(presetsTempFolder);
    EXPECT_FALSE(fs::exists(inStore("PresetsTemp")));
    removeFolder(presetsTempFolder); // missing: made by the path building and removed again
    EXPECT_FALSE(fs::exists(inStore("PresetsTemp")));
    // Only a direct subfolder may be removed. "../data" leads back to the store's own root, and
    // "Presets/sub" lies one level too deep.
    for (const char* folder : {"", ".", "..", "Presets/sub", "../data"})
        EXPECT_THROW(removeFolder(folder), fs::filesystem_error) << folder;
    EXPECT_EQ((std::vector<std::string>{"Show", "sub"}), sortedNames("Presets"));
}

TEST_F(LocalFiles, CopyFile)
{
    put("Presets/a<b", pattern(40)); // the source name is taken as it is
    // Longer than the 40 bytes copied over it, so any remainder of the old file would show in the
    // comparison.
    put("Presets/Copy", pattern(99));
    copyFile("a<b", "Co:py", presetsFolder, presetsFolder);
    EXPECT_EQ(pattern(40), contents("Presets/Copy"));

    copyFile("Copy", "Copy", presetsFolder, presetsTempFolder);
    EXPECT_EQ(pattern(40), contents("PresetsTemp/Copy"));

    // A missing source or no destination name: the destination stays as it was.
    EXPECT_THROW(copyFile("missing", "Copy", presetsFolder, presetsFolder), fs::filesystem_error);
    // The destination cleans to "..", which is no file name.
    EXPECT_THROW(copyFile("Copy", "<..>", presetsFolder, presetsFolder), fs::filesystem_error);
    EXPECT_EQ(pattern(40), contents("Presets/Copy"));
    EXPECT_EQ((std::vector<std::string>{"Copy", "a<b"}), sortedNames("Presets"));
}

TEST_F(LocalFiles, ListFolderFiles)
{
    // The entry already present shows that names are appended to the vector, so a caller that
    // wants a fresh list must clear it first, as is done below.
    std::vector<std::string> names = {"kept"};
    listFolderFiles(names, presetsFolder); // missing: created, nothing added
    EXPECT_EQ(std::vector<std::string>{"kept"}, names);
    EXPECT_TRUE(fs::is_directory(inStore("Presets")));

    put("Presets/Live", {1});
    put("Presets/Show 02", {2});
    put("Presets/sub/inner", {3});
    put("Presets/.Live.kx9tmp-12-0-0", {4}); // left by an interrupted write
    put("elsewhere/Target", {5});
    // A link counts as what it points to: the link to a file is listed, the link to a folder is
    // left out.
    fs::create_symlink(inStore("elsewhere/Target"), inStore("Presets/Linked"));
    fs::create_symlink(inStore("elsewhere"), inStore("Presets/LinkedFolder"));
    names.clear();
    listFolderFiles(names, presetsFolder);
    // The order of a directory listing is not defined, so it is sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Linked", "Live", "Show 02"}), names);
    EXPECT_TRUE(fileExists("Linked", presetsFolder));
    // A folder counts as existing too, although the listing omits it; the name is taken either
    // way.
    EXPECT_TRUE(fileExists("sub", presetsFolder));
    EXPECT_FALSE(fileExists("Target", presetsFolder));
}

TEST_F(LocalFiles, UniqueName)
{
    // The result differs from the given name even when that name is free. A name of more than
    // three characters ending in white space and two digits counts on from that number; others get
    // " 02". Taken numbers are skipped: "Live" with 02 and 03 present gives "Live 04". A tab
    // before the digits becomes a space, and 99 goes on to 100.
    struct Case {
        std::string name;
        std::vector<std::string> existing;
        std::string unique;
    };
    const Case cases[] = {
        {"Live", {}, "Live 02"},
        {"Live", {"Live 02"}, "Live 03"},
        {"Live", {"Live", "Live 02", "Live 03"}, "Live 04"},
        {"Live 02", {"Live 02"}, "Live 03"},
        {"Live 99", {}, "Live 100"},
        {"Live 99", {"Live 100", "Live 101"}, "Live 102"},
        {"Live 00", {}, "Live 01"},
        {"Live 7", {}, "Live 7 02"},
        {" 05", {}, " 05 02"},  // three characters are not more than three
        {"x 05", {}, "x 06"},
        {"Live\t05", {}, "Live 06"},
        {"Live 1a", {}, "Live 1a 02"},
        {"", {}, " 02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, or files of the case before would count as taken
        // names.
        removeFolder(presetsFolder);
        for (const std::string& name : c.existing)
            put("Presets/" + name, {1});
        EXPECT_EQ(c.unique, uniqueName(c.name, presetsFolder));
    }
}

} // namespace

// Any root works as a prefix; missing parents of the folder are made on first use.
TEST(LocalFileStoreRoot, MissingParentsAreCreated)
{
    kx9test::TempDir dir;
    // The root ends in "c-" without a slash, so it joins the folder's name to give "c-Presets"
    // inside a/b, neither of which exists yet.
    const LocalFileStore store(dir.file("a/b/") + "c-");
    EXPECT_EQ(dir.file("a/b/c-Presets/x"), store.makeDataPath("x", presetsFolder));
    EXPECT_TRUE(fs::is_directory(dir.file("a/b/c-Presets")));
}
