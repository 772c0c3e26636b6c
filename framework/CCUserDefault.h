#pragma once

// Small persistent settings: one XML file ("UserDefault.xml") in the writable
// folder. Every set writes the whole file through a temporary file and a
// rename, because the program never flushes and has no orderly shutdown.
//
// Threads: every member is safe to call from any thread (the firmware worker
// reads settings while the GUI thread may write them).

#include "framework/CCPlatformMacros.h"

#include <map>
#include <mutex>
#include <string>

NS_CC_BEGIN

class CCUserDefault {
public:
    // The store of the current writable folder. If the writable folder has
    // changed since the last call, the store reloads from the new folder.
    static CCUserDefault* sharedUserDefault();
    // Drops the shared instance; the next call reads the file again (tests
    // use it to stand for a restart). No other thread may hold the pointer.
    static void purgeSharedUserDefault();

    // A missing key, or a stored value that is neither "true" nor "false",
    // reads as the default.
    bool getBoolForKey(const char* key, bool defaultValue = false);
    std::string getStringForKey(const char* key, const std::string& defaultValue = std::string());

    void setBoolForKey(const char* key, bool value);
    void setStringForKey(const char* key, const std::string& value);

    // Writes are already through; kept for callers written that way.
    void flush() {}

    std::string getXMLFilePath() const;

    static const char* fileName() { return "UserDefault.xml"; }

private:
    CCUserDefault() = default;

    void loadLocked(const std::string& path);
    void setValue(const char* key, const std::string& value);
    bool saveLocked() const;

    mutable std::mutex mutex_;
    std::string path_;
    std::map<std::string, std::string> values_;
};

NS_CC_END
