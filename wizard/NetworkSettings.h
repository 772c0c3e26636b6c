#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

// How the program reaches the cloud store: an optional HTTP proxy with optional
// credentials, and whether the test containers are used. Kept in the
// user-defaults store under the field names; loaded once per process, at the
// first instance() call, and written back whole by save().
//
// The firmware worker reads the settings while the GUI thread may change them,
// so the values are copied out and written back under a lock instead of being
// touched in place.
class NetworkSettings {
public:
    // The longest text a setting may hold. A longer one in the store is no
    // address, port or name anybody typed: it is ignored when loaded, with a
    // line on the standard error stream, and the setting reads as empty.
    static constexpr std::size_t kMaxTextLength = 255;

    struct Values {
        bool ProxyEnable = false;
        std::string ProxyIP; // host as typed, handed on unchanged
        std::string ProxyPort; // as typed; made a number only for a transfer
        bool ProxyAuthentication = false;
        std::string ProxyUser;
        std::string ProxyPassword; // stored as plain text like the others
        bool TestMode = false;
    };

    // The proxy options an HTTP transfer sets on its handle; an absent one is
    // not set at all. Transfers to the unit never use a proxy.
    struct ProxyOptions {
        std::optional<std::string> proxy;         // CURLOPT_PROXY
        std::optional<long> proxyPort;            // CURLOPT_PROXYPORT
        std::optional<std::string> proxyUserName; // CURLOPT_PROXYUSERNAME
        std::optional<std::string> proxyPassword; // CURLOPT_PROXYPASSWORD
    };

    // The one record, made and loaded on first use (from any thread); never destroyed.
    static NetworkSettings& instance();

    // Reads the seven keys; a missing key reads as false or empty, and so does
    // a text longer than kMaxTextLength.
    NetworkSettings();
    NetworkSettings(const NetworkSettings&) = delete;
    NetworkSettings& operator=(const NetworkSettings&) = delete;

    Values values() const;
    // Whether a text fits a setting (at most kMaxTextLength bytes).
    static bool fits(const std::string& text) { return text.size() <= kMaxTextLength; }
    // Takes the values and writes all seven keys, changed or not.
    void save(const Values& values);

    // No proxy unless ProxyEnable; then host and port (the leading decimal
    // integer of ProxyPort, 0 without one), and the credentials only when
    // ProxyAuthentication is on as well.
    static ProxyOptions proxyOptions(const Values& values);
    ProxyOptions proxyOptions() const { return proxyOptions(values()); }

    // A cloud container's name, with "-test" appended in test mode. Read each
    // time an address is built, so a change applies to the next transfer.
    static std::string cloudContainer(const std::string& name, bool testMode);
    std::string cloudContainer(const std::string& name) const { return cloudContainer(name, values().TestMode); }

private:
    mutable std::mutex mutex_;
    Values values_;
};
