/*
 * Checks how NetworkSettings loads its values from the user-defaults store, saves them back, and
 * derives proxy options and container names from them. Data goes from the store into a
 * NetworkSettings object when the object is built, and returns through save; purging the shared
 * store in between makes the next access read the file again. The fixture gives each test its own
 * writable folder and drops the shared store before and after, so no stored value reaches the next
 * test. The last test uses the process-wide instance, whose values stay as first loaded, so its
 * place in the order matters.
 */
#include "device/TempDir.h"

#include "framework/CCFileUtils.h"
#include "framework/CCUserDefault.h"
#include "wizard/LibraryFolders.h"
#include "wizard/NetworkSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

namespace {

using cocos2d::CCFileUtils;
using cocos2d::CCUserDefault;
using Values = NetworkSettings::Values;

// The keys as the store knows them, one for each field of Values. Presence has to be asked by key,
// because the loaded values cannot show it: a missing ProxyEnable and a stored false both load as
// false.
const char* const kKeys[] = {"ProxyEnable",   "ProxyIP",       "ProxyPort", "ProxyAuthentication",
                             "ProxyUser",     "ProxyPassword", "TestMode"};

// Every test starts from an empty user-defaults store in a fresh writable folder.
class NetworkSettingsTest : public ::testing::Test {
protected:
    // Both steps come before the test body first touches the store. The purge drops an instance
    // left from earlier, and the next sharedUserDefault call makes one that works under the path
    // set here.
    NetworkSettingsTest()
    {
        CCFileUtils::sharedFileUtils()->setWritablePath(dir_.file("writable"));
        CCUserDefault::purgeSharedUserDefault();
    }
    // The body runs before the member dir_ is destroyed, so the store is dropped and the path
    // taken back while the folder still exists.
    ~NetworkSettingsTest() override
    {
        CCUserDefault::purgeSharedUserDefault();
        CCFileUtils::sharedFileUtils()->setWritablePath("");
    }

    // A restart of the program: the store is read from its file again.
    static void restartStore() { CCUserDefault::purgeSharedUserDefault(); }

    // Tells a missing key from one stored empty: the default comes back just for a missing key,
    // and it is a text that no test stores. A stored empty ProxyIP gives "", which differs from
    // "(absent)", so it counts as held.
    static bool storeHolds(const char* key)
    {
        CCUserDefault* store = CCUserDefault::sharedUserDefault();
        const std::string absent = "(absent)";
        return store->getStringForKey(key, absent) != absent;
    }

    kx9test::TempDir dir_;
};

// Compares field by field. A field added to Values must be added here and to kKeys too, or the
// round-trip tests would pass without looking at it.
bool operator==(const Values& a, const Values& b)
{
    return a.ProxyEnable == b.ProxyEnable && a.ProxyIP == b.ProxyIP && a.ProxyPort == b.ProxyPort &&
           a.ProxyAuthentication == b.ProxyAuthentication && a.ProxyUser == b.ProxyUser &&
           a.ProxyPassword == b.ProxyPassword && a.TestMode == b.TestMode;
}

TEST_F(NetworkSettingsTest, EmptyStoreMeansNoProxyAndTheLiveContainers)
{
    const NetworkSettings settings;
    EXPECT_TRUE(settings.values() == Values());
    const NetworkSettings::ProxyOptions options = settings.proxyOptions();
    // Each operand asks whether the optional is set, not what it holds, so a port option of 0
    // would still fail here.
    EXPECT_FALSE(options.proxy || options.proxyPort || options.proxyUserName || options.proxyPassword);
    EXPECT_EQ("tl-speaker-tunings", settings.cloudContainer("tl-speaker-tunings"));
    for (const char* key : kKeys)
        EXPECT_FALSE(storeHolds(key)) << key; // reading writes nothing
}

TEST_F(NetworkSettingsTest, SaveWritesAllSevenKeysAndSurvivesARestart)
{
    NetworkSettings settings;
    Values changed = settings.values();
    changed.ProxyIP = "proxy.lan"; // one field changed, as the utilities screen does
    settings.save(changed);
    for (const char* key : kKeys)
        EXPECT_TRUE(storeHolds(key)) << key;
    // The default given is true, so false can come only from a stored value; a key that save had
    // left out would read as true.
    EXPECT_FALSE(CCUserDefault::sharedUserDefault()->getBoolForKey("ProxyEnable", true));

    Values all;
    all.ProxyEnable = true;
    all.ProxyIP = "10.1.2.3";
    // The blanks belong to the value and must come back unchanged. Making a number of the text is
    // left to proxyOptions.
    all.ProxyPort = " 3128 ";
    all.ProxyAuthentication = true;
    all.ProxyUser = "stage manager";
    // Markup characters, both kinds of quote and a letter of two UTF-8 bytes: each must survive
    // the escaping and encoding of the store's XML file.
    all.ProxyPassword = "p<&>\"' \xC3\xA4";
    all.TestMode = true;
    settings.save(all);
    EXPECT_TRUE(settings.values() == all);

    // The object settings stays in use across this purge, so its next save must reach the store
    // instance made afterwards, not the one dropped here.
    restartStore();
    const NetworkSettings reloaded;
    EXPECT_TRUE(reloaded.values() == all);

    // Back to the defaults: false and empty are stored, not dropped.
    settings.save(Values());
    restartStore();
    EXPECT_TRUE(NetworkSettings().values() == Values());
    for (const char* key : kKeys)
        EXPECT_TRUE(storeHolds(key)) << key;
}

// A stored text longer than a setting may be is no address, port or name
// anybody typed: it is ignored when loaded, with a diagnostic, and the setting
// reads as empty; the others load as stored. 255 bytes still fit.
TEST_F(NetworkSettingsTest, AStoredTextTooLongIsIgnoredWithADiagnostic)
{
    const std::string fits(NetworkSettings::kMaxTextLength, 'a');
    const std::string tooLong(NetworkSettings::kMaxTextLength + 1, 'b');
    // Pairs a store key with the member it loads into, so that one loop can write by key and check
    // by field.
    const struct {
        const char* key;
        std::string Values::*field;
    } texts[] = {{"ProxyIP", &Values::ProxyIP},
                 {"ProxyPort", &Values::ProxyPort},
                 {"ProxyUser", &Values::ProxyUser},
                 {"ProxyPassword", &Values::ProxyPassword}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.key);
        CCUserDefault* store = CCUserDefault::sharedUserDefault();
        // All four texts are written anew in each round, which also replaces the overlong text of
        // the round before. The other three sit exactly at the limit, so a check that is off by
        // one would empty them as well.
        for (const auto& other : texts)
            store->setStringForKey(other.key, other.key == t.key ? tooLong : fits);
        store->setBoolForKey("ProxyEnable", true);
        restartStore();
        // The capture surrounds the construction alone, because loading is the step that writes
        // the diagnostic.
        testing::internal::CaptureStderr();
        const NetworkSettings settings;
        const std::string diagnostic = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, diagnostic.find(t.key)) << diagnostic;
        const Values values = settings.values();
        for (const auto& other : texts)
            EXPECT_EQ(other.key == t.key ? std::string() : fits, values.*(other.field)) << other.key;
        EXPECT_TRUE(values.ProxyEnable);
    }
}

TEST_F(NetworkSettingsTest, ProxyRule)
{
    struct Case {
        const char* what;
        bool enable;
        const char* ip;
        const char* port;
        bool authentication;
        // Expected options; nullptr / -999 for an option that is not set.
        const char* proxy;
        long proxyPort;
        const char* user;
        const char* password;
    };
    // A marker outside the ports that the cases produce. Neither 0 nor -1 would do, since both
    // appear below as ports that are really set.
    const long kUnset = -999;
    // The port texts follow the rules of strtol: "  +8080/tcp" skips the blanks, takes the sign
    // and stops at the slash, giving 8080; a text without leading digits gives 0; a number too
    // large for long stays at LONG_MAX.
    const Case cases[] = {
        {"off", false, "10.0.0.1", "8080", false, nullptr, kUnset, nullptr, nullptr},
        {"authentication without enable", false, "10.0.0.1", "8080", true, nullptr, kUnset, nullptr, nullptr},
        {"on", true, "10.0.0.1", "8080", false, "10.0.0.1", 8080, nullptr, nullptr},
        {"on with credentials", true, "proxy.lan", "3128", true, "proxy.lan", 3128, "user", "secret"},
        {"empty port", true, "proxy.lan", "", false, "proxy.lan", 0, nullptr, nullptr},
        {"port not a number", true, "proxy.lan", "http", false, "proxy.lan", 0, nullptr, nullptr},
        {"leading blanks, sign, trailing text", true, "proxy.lan", "  +8080/tcp", false, "proxy.lan", 8080,
         nullptr, nullptr},
        {"negative port passed on", true, "proxy.lan", "-1", false, "proxy.lan", -1, nullptr, nullptr},
        {"huge port stays in range", true, "proxy.lan", "99999999999999999999999", false, "proxy.lan", LONG_MAX,
         nullptr, nullptr},
        {"empty host passed on", true, "", "80", false, "", 80, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Values values;
        values.ProxyEnable = c.enable;
        values.ProxyIP = c.ip;
        values.ProxyPort = c.port;
        values.ProxyAuthentication = c.authentication;
        // The credentials are filled in for each case, so when the options lack them, the two
        // flags are the reason and not an empty field.
        values.ProxyUser = "user";
        values.ProxyPassword = "secret";
        const NetworkSettings::ProxyOptions options = NetworkSettings::proxyOptions(values);
        // Presence is compared apart from content, because an empty host is still a set option: ""
        // must arrive as a value, not as nothing.
        EXPECT_EQ(c.proxy != nullptr, options.proxy.has_value());
        if (c.proxy) {
            EXPECT_EQ(c.proxy, *options.proxy);
        }
        EXPECT_EQ(c.proxyPort, options.proxyPort.value_or(kUnset));
        EXPECT_EQ(c.user != nullptr, options.proxyUserName.has_value());
        EXPECT_EQ(c.password != nullptr, options.proxyPassword.has_value());
        if (c.user) {
            EXPECT_EQ(c.user, *options.proxyUserName);
        }
        if (c.password) {
            EXPECT_EQ(c.password, *options.proxyPassword);
        }
    }
}

TEST_F(NetworkSettingsTest, TestModeSelectsTheTestContainers)
{
    NetworkSettings settings;
    Values values;
    // Going back to false shows that the suffix follows the latest save in the same object,
    // without a restart and in both directions.
    for (const bool testMode : {false, true, false}) {
        values.TestMode = testMode;
        settings.save(values);
        const std::string suffix = testMode ? "-test" : "";
        EXPECT_EQ("tl-kx9-update" + suffix, settings.cloudContainer("tl-kx9-update"));
        // The library's folder table is built from the flag each time it is consulted.
        const LibraryFolders folders("store.lan", settings.values().TestMode);
        EXPECT_EQ("http://store.lan/tl-speaker-tunings" + suffix + "/",
                  folders.folderFor(LibraryFolders::kSlotCloudSpeakers));
        EXPECT_EQ("http://store.lan/tl-amplifier-data" + suffix + "/",
                  folders.folderFor(LibraryFolders::kSlotCloudAmplifiers));
    }
}

// A worker reads the proxy settings while the GUI thread saves: every read is
// one whole set of values, never half of one save and half of another.
TEST_F(NetworkSettingsTest, WorkerReadsWholeSetsWhileTheGuiSaves)
{
    NetworkSettings settings;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> mixed{0};
    std::thread worker([&] {
        while (!stop.load()) {
            const NetworkSettings::ProxyOptions options = settings.proxyOptions();
            // Host and port of one save carry the same number, so "host7" belongs with 7, and
            // "host7" beside 8 would be a mix of two saves. Before the first save no option is
            // set; such a read is counted but cannot be mixed.
            if (options.proxy && options.proxyPort && *options.proxy != "host" + std::to_string(*options.proxyPort))
                ++mixed;
            ++reads;
        }
    });
    for (int i = 1; i <= 30; ++i) {
        Values values;
        values.ProxyEnable = true;
        values.ProxyIP = "host" + std::to_string(i);
        values.ProxyPort = std::to_string(i);
        settings.save(values);
    }
    // The thirty saves may be over before the worker has even started. Waiting for ten reads makes
    // sure that it looked at the settings at all.
    while (reads.load() < 10)
        std::this_thread::yield();
    // The flag must be set before the join, since the worker's loop has no other end.
    stop = true;
    worker.join();
    EXPECT_EQ(0, mixed.load());
}

// Kept last among the uses of the process-wide record: it is loaded once, at
// its first use, and a later change in the store is not seen until a restart.
TEST_F(NetworkSettingsTest, ProcessWideRecordIsLoadedOnce)
{
    // The store is filled before instance() is first called here; an earlier call in the same
    // process would already have fixed other values.
    CCUserDefault::sharedUserDefault()->setBoolForKey("ProxyEnable", true);
    CCUserDefault::sharedUserDefault()->setStringForKey("ProxyIP", "first.lan");
    NetworkSettings& settings = NetworkSettings::instance();
    EXPECT_EQ(&settings, &NetworkSettings::instance());
    EXPECT_TRUE(settings.values().ProxyEnable);
    EXPECT_EQ("first.lan", settings.values().ProxyIP);

    // Written straight into the store, past save, so the record has no way to learn of it.
    CCUserDefault::sharedUserDefault()->setStringForKey("ProxyIP", "changed.lan");
    EXPECT_EQ("first.lan", NetworkSettings::instance().values().ProxyIP);

    Values values = settings.values();
    values.ProxyPort = "8080";
    NetworkSettings::instance().save(values);
    EXPECT_EQ("8080", NetworkSettings::instance().values().ProxyPort);
    // save writes the whole set of values, not just the changed port. The host loaded at the start
    // therefore overwrites the "changed.lan" put into the store behind its back.
    EXPECT_EQ("first.lan", CCUserDefault::sharedUserDefault()->getStringForKey("ProxyIP"));
}

} // namespace
