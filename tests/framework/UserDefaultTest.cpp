/*
 * Checks that the key/value store keeps its settings in UserDefault.xml under the writable folder.
 * The fixture points the file utilities at a temporary folder and drops the shared store before
 * and after a test, because both singletons outlive a single test. Tests write through the store,
 * then inspect the file directly or purge and fetch the store again to see what a new process
 * would load. Damaged files, failed writes, a changed folder and concurrent reads are covered as
 * well.
 */
#include "framework/CCFileUtils.h"
#include "framework/CCUserDefault.h"

#include "device/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>


USING_NS_CC;
namespace fs = std::filesystem;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCUserDefault::purgeSharedUserDefault();
        CCFileUtils::sharedFileUtils()->setWritablePath(dir.file("writable"));
    }
    void TearDown() override
    {
        CCUserDefault::purgeSharedUserDefault();
        CCFileUtils::sharedFileUtils()->setWritablePath("");
    }

    // A new process would start with no store in memory.
    CCUserDefault* restart()
    {
        // The purge ends the use of pointers fetched earlier, so callers that go on using the
        // store take the returned one.
        CCUserDefault::purgeSharedUserDefault();
        return CCUserDefault::sharedUserDefault();
    }

    std::string settingsFile() const { return dir.file("writable") + "/UserDefault.xml"; }

    kx9test::TempDir dir;
};

TEST_F(UserDefaultTest, MissingKeysReadAsTheDefaults)
{
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    EXPECT_FALSE(store->getBoolForKey("checkOnstart"));
    EXPECT_TRUE(store->getBoolForKey("checkOnstart", true));
    EXPECT_EQ(store->getStringForKey("ProxyIP"), "");
    EXPECT_EQ(store->getStringForKey("ProxyIP", "fallback"), "fallback");
    // Reading creates no file.
    EXPECT_FALSE(fs::exists(settingsFile()));
}

TEST_F(UserDefaultTest, EverySetReachesTheDiskAndSurvivesARestart)
{
    // The empty string must stay distinct from a missing key, which is why the read below passes
    // "missing" as its default. The other values would change if the file trimmed spaces, skipped
    // escaping or cut long text.
    const std::string values[] = {
        "",
        "192.168.0.10",
        "  leading and trailing  ",
        "<&>\"' markup",
        "two\nlines\ttab",
        "Grüße ☃ 日本",
        std::string(5000, 'x'),
    };
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    store->setBoolForKey("checkOnstart", true);
    store->setBoolForKey("ProxyEnable", false);
    int i = 0;
    for (const auto& v : values)
        store->setStringForKey(("text" + std::to_string(i++)).c_str(), v);

    // No flush and no orderly end: the file already holds everything.
    store = restart();
    EXPECT_TRUE(store->getBoolForKey("checkOnstart"));
    // The default is the opposite of the stored value, so a lost entry would fail here instead of
    // passing by chance.
    EXPECT_FALSE(store->getBoolForKey("ProxyEnable", true));
    i = 0;
    for (const auto& v : values) {
        const std::string key = "text" + std::to_string(i++);
        EXPECT_EQ(store->getStringForKey(key.c_str(), "missing"), v) << key;
    }

    // Overwrite, then restart again.
    store->setBoolForKey("checkOnstart", false);
    store->setStringForKey("text1", "10.0.0.1");
    store = restart();
    EXPECT_FALSE(store->getBoolForKey("checkOnstart", true));
    EXPECT_EQ(store->getStringForKey("text1"), "10.0.0.1");

    // The rename left no temporary file behind.
    EXPECT_FALSE(fs::exists(settingsFile() + ".tmp"));
}

TEST_F(UserDefaultTest, TheFileIsPlainXmlAnotherToolCanRead)
{
    CCUserDefault::sharedUserDefault()->setStringForKey("ProxyPort", "3128");
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(settingsFile().c_str()), tinyxml2::XML_SUCCESS);
    const auto* entry = doc.FirstChildElement("userDefaultRoot")->FirstChildElement("entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->Attribute("key"), "ProxyPort");
    EXPECT_STREQ(entry->GetText(), "3128");
}

TEST_F(UserDefaultTest, ABrokenFileIsKeptAsideAndReadsAsEmpty)
{
    // The first case has a complete entry for "a" before the cut, so reading "default" below
    // proves that nothing is salvaged from a partly valid file. The last passes its length, 10,
    // because a plain C string would end at the leading NUL.
    const std::string cases[] = {
        "<userDefaultRoot><entry key=\"a\">1</entry>",  // cut short
        "<otherRoot/>",                                 // not ours
        std::string("\0\x01\x02garbage", 10),
    };
    for (const auto& content : cases) {
        // Starting from an empty folder keeps files set aside by the previous case out of the
        // count.
        fs::remove_all(dir.file("writable"));
        fs::create_directories(dir.file("writable"));
        {
            std::ofstream out(settingsFile(), std::ios::binary);
            out << content;
        }
        CCUserDefault* store = restart();
        EXPECT_EQ(store->getStringForKey("a", "default"), "default");
        store->setBoolForKey("checkOnstart", true);

        // The unreadable bytes are still on disk beside the new file.
        int asideCount = 0;
        for (const auto& f : fs::directory_iterator(dir.file("writable"))) {
            // rfind with position 0 matches only at the start of the name, so whatever follows the
            // prefix is left open.
            if (f.path().filename().string().rfind("UserDefault.xml.broken-", 0) == 0) {
                ++asideCount;
                std::ifstream in(f.path(), std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
            }
        }
        EXPECT_EQ(asideCount, 1);
        EXPECT_TRUE(restart()->getBoolForKey("checkOnstart"));
    }
}

TEST_F(UserDefaultTest, AFailedWriteKeepsTheOldFileAndTheNewValueForThisRun)
{
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    store->setStringForKey("kept", "before");
    // A folder where the temporary file goes makes the write fail, even for root.
    fs::create_directories(settingsFile() + ".tmp");
    // Memory takes the new value although the file cannot, so the two differ until the restart
    // below.
    store->setStringForKey("kept", "after");
    EXPECT_EQ(store->getStringForKey("kept"), "after");
    fs::remove(settingsFile() + ".tmp");
    EXPECT_EQ(restart()->getStringForKey("kept"), "before");
}

TEST_F(UserDefaultTest, ChangingTheWritableFolderSwitchesTheStore)
{
    CCUserDefault::sharedUserDefault()->setStringForKey("where", "first");
    // No purge here: the next sharedUserDefault() call has to notice the new path by itself, so
    // the store is fetched again for each access.
    CCFileUtils::sharedFileUtils()->setWritablePath(dir.file("second"));
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getStringForKey("where"), "");
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getXMLFilePath(), dir.file("second") + "/UserDefault.xml");
    CCFileUtils::sharedFileUtils()->setWritablePath(dir.file("writable"));
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getStringForKey("where"), "first");
}

TEST_F(UserDefaultTest, AWorkerThreadReadsWhileTheMainThreadWrites)
{
    CCUserDefault::sharedUserDefault()->setStringForKey("ProxyIP", "a");
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::thread worker([&] {
        while (!stop.load()) {
            const std::string v = CCUserDefault::sharedUserDefault()->getStringForKey("ProxyIP");
            // "a" is stored before the thread starts, so even an empty result counts as a bad
            // read.
            if (v != "a" && v != "b")
                ++badReads;
            CCUserDefault::sharedUserDefault()->getBoolForKey("TestMode");
            CCFileUtils::sharedFileUtils()->getWritablePath();
        }
    });
    for (int i = 0; i < 200; ++i) {
        CCUserDefault::sharedUserDefault()->setStringForKey("ProxyIP", i % 2 ? "a" : "b");
        CCUserDefault::sharedUserDefault()->setBoolForKey("TestMode", i % 2 == 0);
    }
    stop = true;
    // The worker must have ended before restart() purges the store it reads from. The last pass
    // has i = 199, which is odd, so "a" is the final value.
    worker.join();
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(restart()->getStringForKey("ProxyIP"), "a");
}

} // namespace
