#pragma once

// Finding resources and the per-user writable folder.
//
// Threads: every member is safe to call from any thread (the firmware worker
// reads files and the writable path while the GUI thread runs). The search
// paths and roots are normally set once on the main thread at start-up.

#include "framework/CCPlatformMacros.h"

#include <mutex>
#include <string>
#include <vector>

NS_CC_BEGIN

class CCFileUtils {
public:
    static CCFileUtils* sharedFileUtils();
    // Drops the shared instance (tests; the next call builds a fresh one).
    static void purgeFileUtils();

    // Folders below the resource root tried in order, e.g. {"medium", "data"}.
    // An absolute entry is used as it stands.
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;

    // The folder the search paths hang from; defaults to "Resources/" next to
    // the executable. Always ends in "/".
    void setResourceRoot(const std::string& root);
    std::string getResourceRoot() const;

    // Absolute paths pass through. Otherwise each search path + name, then
    // the name under the resource root; the first existing file wins. When
    // nothing exists, the name under the resource root is returned (reading it
    // then fails like any missing file).
    std::string fullPathForFilename(const char* fileName) const;
    // The same, with these search paths in place of the ones set: for a file
    // wanted before the search paths are set (read ahead at start-up) under
    // the full path it will have once they are.
    std::string fullPathForFilename(const char* fileName, const std::vector<std::string>& searchPaths) const;

    // Reads a whole file (relative names go through fullPathForFilename).
    // Returns a buffer from new[] that the caller delete[]s, with its length
    // in *size; a missing or unreadable file gives null and *size = 0.
    // The mode is accepted for the callers' sake: files are always read as bytes.
    unsigned char* getFileData(const char* fileName, const char* mode, unsigned long* size) const;

    bool isFileExist(const std::string& fullPath) const;

    // $XDG_DATA_HOME/kx9-control/ (or ~/.local/share/kx9-control/), created on
    // first use, ending in "/".
    std::string getWritablePath() const;
    // Replaces the writable folder (tests, portable installs); "" restores the default.
    void setWritablePath(const std::string& path);

private:
    CCFileUtils();

    static std::string defaultResourceRoot();
    static std::string defaultWritablePath();
    std::string resolveLocked(const std::string& name, const std::vector<std::string>& searchPaths) const;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string resourceRoot_;
    std::string writableOverride_;
    mutable std::string createdWritable_;
};

NS_CC_END
