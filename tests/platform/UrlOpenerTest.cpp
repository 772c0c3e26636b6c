// Opening an address in the desktop's browser: the real spawn of "xdg-open",
// found through PATH, is tried with a stand-in script that records its
// arguments, so that no browser starts; and the handler that tests install
// in place of it.

#include "platform/UrlOpener.h"

#include "tests/device/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Platform::UrlOpener;

namespace {

// PATH holds only a folder of the test's own while the object lives.
class OwnPath {
public:
    explicit OwnPath(const std::string& folder) : old_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", folder.c_str(), 1);
    }
    ~OwnPath() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

// The lines of a file once it has them all (the child writes it).
std::vector<std::string> waitForLines(const std::string& file, std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < deadline) {
        lines.clear();
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.size() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
}

class UrlOpenerTest : public ::testing::Test {
protected:
    UrlOpenerTest()
    {
        // The stand-in writes its argument count, then each argument, then "done".
        const std::string script = dir.file("bin/xdg-open");
        std::filesystem::create_directories(dir.file("bin"));
        std::ofstream(script) << "#!/bin/sh\n"
                              << "out='" << dir.file("arguments") << "'\n"
                              << "printf '%s\\n' \"$#\" \"$@\" > \"$out.tmp\"\n"
                              << "echo done >> \"$out.tmp\"\n"
                              << "/bin/mv \"$out.tmp\" \"$out\"\n";
        chmod(script.c_str(), 0755);
    }
    ~UrlOpenerTest() override { UrlOpener::setHandler(nullptr); }

    kx9test::TempDir dir;
};

TEST_F(UrlOpenerTest, TheAddressReachesXdgOpenAsOneUninterpretedArgument)
{
    OwnPath path(dir.file("bin"));
    // Shell syntax in the address must stay text: no command runs, no file appears.
    const std::string address = "https://example.invalid/demo?a=1&b=$(/usr/bin/touch " + dir.file("ran") + ");x y";
    ASSERT_TRUE(UrlOpener::openWithSystem(address));
    const std::vector<std::string> lines = waitForLines(dir.file("arguments"), 3);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("1", lines[0]);
    EXPECT_EQ(address, lines[1]);
    EXPECT_EQ("done", lines[2]);
    EXPECT_FALSE(std::filesystem::exists(dir.file("ran")));
}

TEST_F(UrlOpenerTest, WithoutXdgOpenOrWithAnOptionLikeAddressNothingStarts)
{
    OwnPath path(dir.file("bin"));
    EXPECT_FALSE(UrlOpener::openWithSystem(""));
    EXPECT_FALSE(UrlOpener::openWithSystem("--help"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(dir.file("arguments")));

    OwnPath empty(dir.file("nothing-here"));
    EXPECT_FALSE(UrlOpener::openWithSystem("https://example.invalid/"));
}

TEST_F(UrlOpenerTest, AnInstalledHandlerTakesTheAddressesUntilRemoved)
{
    OwnPath path(dir.file("bin"));
    std::vector<std::string> opened;
    UrlOpener::setHandler([&](const std::string& address) {
        opened.push_back(address);
        return false; // as if no browser were there
    });
    EXPECT_FALSE(UrlOpener::open("https://example.invalid/one"));
    EXPECT_EQ(std::vector<std::string>{"https://example.invalid/one"}, opened);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(dir.file("arguments"))); // xdg-open was not started

    UrlOpener::setHandler(nullptr); // the system's again
    EXPECT_TRUE(UrlOpener::open("https://example.invalid/two"));
    const std::vector<std::string> lines = waitForLines(dir.file("arguments"), 3);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("https://example.invalid/two", lines[1]);
    EXPECT_EQ(1u, opened.size());
}

} // namespace
