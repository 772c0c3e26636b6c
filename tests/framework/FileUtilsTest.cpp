/*
 * Checks how CCFileUtils turns names into full paths, reads files and picks the writable folder,
 * using real files in a temporary directory. The fixture builds a small Resources tree and points
 * the shared instance at it. Tests then add files with put() and compare results with paths built
 * from root(). The shared instance is global state, so it is purged before and after each test.
 * The writable path tests also change process environment variables, which EnvGuard puts back.
 */
#include "framework/CCFileUtils.h"

#include "device/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

USING_NS_CC;
namespace fs = std::filesystem;

namespace {

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    // Keeps the name pointer itself, so the name must outlive the guard; string literals do.
    explicit EnvGuard(const char* name) : name_(name)
    {
        // The value is copied because a later setenv can invalidate the pointer that getenv
        // returned.
        if (const char* v = std::getenv(name))
            old_ = v;
    }
    ~EnvGuard()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after another change.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    // Empty when the variable was unset, which differs from being set to an empty string; the
    // destructor needs to tell the two apart.
    std::optional<std::string> old_;
};

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Purging first drops any root or search paths that an earlier user of the shared instance
        // left behind.
        CCFileUtils::purgeFileUtils();
        files = CCFileUtils::sharedFileUtils();
        fs::create_directories(dir.file("Resources/medium/PanelXML/tablet"));
        fs::create_directories(dir.file("Resources/data"));
        files->setResourceRoot(dir.file("Resources"));
        // The order matters: medium is searched before data.
        files->setSearchPaths({"medium", "data"});
    }
    void TearDown() override { CCFileUtils::purgeFileUtils(); }

    void put(const std::string& relative, const std::string& content)
    {
        // Parent folders are made here, so a test can name a nested path without preparing it.
        fs::create_directories(fs::path(dir.file(relative)).parent_path());
        dir.write(relative, std::vector<unsigned char>(content.begin(), content.end()));
    }

    // The expected form of the root: normalised as text only, without following symbolic links,
    // with forward slashes and one slash at the end.
    std::string root() const { return fs::path(dir.file("Resources")).lexically_normal().generic_string() + "/"; }

    kx9test::TempDir dir;
    CCFileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderThenTheRootItself)
{
    // The two copies have the same name in both search folders, so the result shows which folder
    // wins.
    put("Resources/medium/both.png", "m");
    put("Resources/data/both.png", "d");
    put("Resources/data/onlydata.xml", "d");
    put("Resources/rootonly.txt", "r");
    put("Resources/medium/PanelXML/tablet/404.xml", "<x/>");

    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"both.png", root() + "medium/both.png"},
        {"onlydata.xml", root() + "data/onlydata.xml"},
        {"rootonly.txt", root() + "rootonly.txt"},
        {"PanelXML/tablet/404.xml", root() + "medium/PanelXML/tablet/404.xml"},
        {"missing.png", root() + "missing.png"},
    };
    for (const auto& c : cases) {
        // A name found nowhere still gives a path, root plus name, so a returned path is no proof
        // that the file exists.
        const std::string full = files->fullPathForFilename(c.name);
        EXPECT_EQ(full, c.expected) << c.name;
        EXPECT_EQ(full.front(), '/') << c.name;
    }
    // Search paths given for one look-up, before any are set, resolve alike.
    files->setSearchPaths({});
    for (const auto& c : cases)
        EXPECT_EQ(files->fullPathForFilename(c.name, {"medium", "data/"}), c.expected) << c.name;
    // With no search paths only the root is considered. The copies in medium and data are not
    // found, and the result is the plain root path.
    EXPECT_EQ(files->fullPathForFilename("both.png"), root() + "both.png");
}

TEST_F(FileUtilsTest, AbsolutePathsPassThroughAndRelativeRootsBecomeAbsolute)
{
    EXPECT_EQ(files->fullPathForFilename("/etc/hostname"), "/etc/hostname");
    EXPECT_EQ(files->fullPathForFilename("/no/such/file"), "/no/such/file");

    const fs::path cwd = fs::current_path();
    // The working directory is moved only while the root is set. It is back in place before the
    // root is read, so the check passes only if the relative path was resolved at the time of
    // setting.
    fs::current_path(dir.file(""));
    files->setResourceRoot("Resources");
    fs::current_path(cwd);
    EXPECT_EQ(files->getResourceRoot(), root());
}

TEST_F(FileUtilsTest, TheResourceRootFindsThePanelFolderByCuttingThreeTimes)
{
    // The wizard finds the factory folders this way: the panel file's full path
    // cut back three times at "/" must be the folder that holds PanelXML.
    put("Resources/medium/PanelXML/tablet/404.xml", "<x/>");
    std::string path = files->fullPathForFilename("PanelXML/tablet/404.xml");
    // Each round drops one part: medium/PanelXML/tablet/404.xml becomes medium/PanelXML/tablet,
    // then medium/PanelXML, then medium.
    for (int i = 0; i < 3; ++i)
        path = path.substr(0, path.rfind('/'));
    EXPECT_EQ(path, root() + "medium");
}

TEST_F(FileUtilsTest, DefaultResourceRootIsNextToTheExecutable)
{
    files->setResourceRoot("");
    // On Linux this link names the running program's own file, whatever the working directory is.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(files->getResourceRoot(), (exe.parent_path() / "Resources").generic_string() + "/");
}

TEST_F(FileUtilsTest, GetFileDataReadsWholeFilesAndGivesNullForMissingOnes)
{
    // The explicit length of 6 keeps the bytes after the embedded zero. The carriage return and
    // line feed would show any newline translation.
    std::string binary("a\0b\r\n\xff", 6);
    put("Resources/data/blob.bin", binary);
    put("Resources/medium/empty.txt", "");

    // A value no case expects, so a size that was not written would be noticed.
    unsigned long size = 99;
    // The caller owns the returned array and must free it with delete[], which this unique_ptr
    // type does.
    std::unique_ptr<unsigned char[]> data(files->getFileData("blob.bin", "rb", &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), size), binary);

    // The same file through its full path and with text mode.
    data.reset(files->getFileData(files->fullPathForFilename("blob.bin").c_str(), "r", &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 6u);

    data.reset(files->getFileData("empty.txt", "r", &size));
    // An empty file gives a non-null buffer with size 0, which sets it apart from a missing one.
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);

    // The last name, data, is an existing folder under the root: a directory counts as missing
    // too.
    for (const char* missing : {"missing.png", "/no/such/file", "", "data"}) {
        size = 99;
        data.reset(files->getFileData(missing, "r", &size));
        EXPECT_EQ(data, nullptr) << missing;
        EXPECT_EQ(size, 0u) << missing;
    }
    size = 99;
    EXPECT_EQ(files->getFileData(nullptr, "r", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(FileUtilsTest, WritablePathFollowsXdgDataHomeAndIsCreated)
{
    EnvGuard xdg("XDG_DATA_HOME");
    // HOME now points into the temporary directory, so the fallback creates no folders in the real
    // home.
    EnvGuard home("HOME");

    setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
    std::string path = files->getWritablePath();
    EXPECT_EQ(path, dir.file("xdg") + "/kx9-control/");
    // Nothing in the test made this folder, so asking for the path is what creates it.
    EXPECT_TRUE(fs::is_directory(path));

    // Empty or relative XDG_DATA_HOME falls back to ~/.local/share.
    setenv("HOME", dir.file("home").c_str(), 1);
    for (const char* bad : {"", "relative/share"}) {
        setenv("XDG_DATA_HOME", bad, 1);
        path = files->getWritablePath();
        EXPECT_EQ(path, dir.file("home") + "/.local/share/kx9-control/") << bad;
        EXPECT_TRUE(fs::is_directory(path));
    }
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(files->getWritablePath(), dir.file("home") + "/.local/share/kx9-control/");
}

TEST_F(FileUtilsTest, WritablePathOverrideEndsInASlashAndCanBeCleared)
{
    EnvGuard xdg("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);

    files->setWritablePath(dir.file("portable"));
    EXPECT_EQ(files->getWritablePath(), dir.file("portable") + "/");
    EXPECT_TRUE(fs::is_directory(dir.file("portable")));

    // A slash already present is kept single, while the path above without one gained it.
    files->setWritablePath(dir.file("other") + "/");
    EXPECT_EQ(files->getWritablePath(), dir.file("other") + "/");

    files->setWritablePath("");
    EXPECT_EQ(files->getWritablePath(), dir.file("xdg") + "/kx9-control/");
}

} // namespace
