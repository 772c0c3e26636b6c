/*
 * Loads the settings from the user-defaults store into one record and serves later reads from that
 * record, so the store is read only in the constructor. save() replaces the record and writes the
 * store under the same mutex, which keeps two saves from mixing their fields. The static functions
 * work only on their arguments, so a caller can take one copy from values() and derive everything
 * from it consistently.
 */
#include "wizard/NetworkSettings.h"

#include "framework/CCUserDefault.h"

#include <cstdio>
#include <cstdlib>

namespace {

// These keys tie the program to settings already stored: after renaming one, the old value is no
// longer found and the setting reads as its default.
const char kProxyEnable[] = "ProxyEnable";
const char kProxyIP[] = "ProxyIP";
const char kProxyPort[] = "ProxyPort";
const char kProxyAuthentication[] = "ProxyAuthentication";
const char kProxyUser[] = "ProxyUser";
const char kProxyPassword[] = "ProxyPassword";
const char kTestMode[] = "TestMode";
const char kTestSuffix[] = "-test";

// Blanks and a sign, then decimal digits up to the first other character;
// 0 without digits. Out-of-range values stop at the limits of long.
long leadingInteger(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// A stored text, or the empty default when it is longer than a setting may be.
std::string boundedText(cocos2d::CCUserDefault* store, const char* key)
{
    std::string text = store->getStringForKey(key, "");
    if (NetworkSettings::fits(text))
        return text;
    // Only the key and the length are printed, never the text, which may be the proxy password.
    std::fprintf(stderr, "NetworkSettings: \"%s\" holds %zu bytes, more than %zu; it is ignored\n", key,
                 text.size(), NetworkSettings::kMaxTextLength);
    return std::string();
}

} // namespace

NetworkSettings& NetworkSettings::instance()
{
    // Deliberately leaked: the firmware worker may read it while the process ends.
    static NetworkSettings* const settings = new NetworkSettings();
    return *settings;
}

NetworkSettings::NetworkSettings()
{
    cocos2d::CCUserDefault* const store = cocos2d::CCUserDefault::sharedUserDefault();
    values_.ProxyEnable = store->getBoolForKey(kProxyEnable, false);
    values_.ProxyIP = boundedText(store, kProxyIP);
    values_.ProxyPort = boundedText(store, kProxyPort);
    values_.ProxyAuthentication = store->getBoolForKey(kProxyAuthentication, false);
    values_.ProxyUser = boundedText(store, kProxyUser);
    values_.ProxyPassword = boundedText(store, kProxyPassword);
    values_.TestMode = store->getBoolForKey(kTestMode, false);
}

NetworkSettings::Values NetworkSettings::values() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // The copy is complete before the lock is released, so a caller never sees half of a save.
    return values_;
}

void NetworkSettings::save(const Values& values)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    values_ = values;
    cocos2d::CCUserDefault* const store = cocos2d::CCUserDefault::sharedUserDefault();
    store->setBoolForKey(kProxyEnable, values_.ProxyEnable);
    store->setStringForKey(kProxyIP, values_.ProxyIP);
    store->setStringForKey(kProxyPort, values_.ProxyPort);
    store->setBoolForKey(kProxyAuthentication, values_.ProxyAuthentication);
    store->setStringForKey(kProxyUser, values_.ProxyUser);
    store->setStringForKey(kProxyPassword, values_.ProxyPassword);
    store->setBoolForKey(kTestMode, values_.TestMode);
}

NetworkSettings::ProxyOptions NetworkSettings::proxyOptions(const Values& values)
{
    ProxyOptions options;
    if (!values.ProxyEnable)
        return options;
    options.proxy = values.ProxyIP;
    // The port is set whenever the proxy is, even without digits: "8080" gives 8080, "80a" gives
    // 80 and "abc" gives 0. No check against the range of valid ports is made here.
    options.proxyPort = leadingInteger(values.ProxyPort);
    if (values.ProxyAuthentication) {
        options.proxyUserName = values.ProxyUser;
        options.proxyPassword = values.ProxyPassword;
    }
    return options;
}

std::string NetworkSettings::cloudContainer(const std::string& name, bool testMode)
{
    return testMode ? name + kTestSuffix : name;
}
