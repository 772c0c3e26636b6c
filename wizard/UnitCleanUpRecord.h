#pragma once

#include <string>
#include <vector>

// The files on a unit that an upload may have left cut under a name the unit
// reads, and that are not proven deleted yet: kept in a file of the settings
// folder, so that the next upload into the same folder of the same unit
// deletes them first, also after the program was ended mid-upload (or could
// not reach the unit for its clean-up).
//
// A folder is named by its URL ("ftp://" + the unit's address [+ ":" + port]
// + "/" + folder + "/"), which names the unit with it. The file holds one line
// per name: the folder's URL, a tab, the name, the line's end. It is replaced
// as a whole (AC2::AtomicFileWriter), so a change is in it completely or not
// at all. A line that does not read as such a URL and a plain file name (no
// "/", no control character, not "." or ".."), or that lacks its end, is
// passed over: a broken file costs
// its broken lines, and nothing but an exact name recorded for that folder is
// ever handed out.
//
// Threads: any. Every change reads and replaces the file under an exclusive
// lock (flock on "<file>.lock" beside it), so threads and program instances
// never lose each other's changes.
class UnitCleanUpRecord {
public:
    static const char kFileName[];

    // The record in the settings folder (a path ending in "/").
    static UnitCleanUpRecord in(const std::string& settingsFolder);
    explicit UnitCleanUpRecord(std::string path);

    const std::string& path() const { return path_; }

    // The names recorded for the folder, in the order recorded.
    std::vector<std::string> names(const std::string& folderUrl) const;
    // Records the names for the folder (those already there stay once). False
    // when the record cannot be written, or a URL or name is not one it keeps.
    bool add(const std::string& folderUrl, const std::vector<std::string>& names) const;
    // Forgets the names for the folder; names not recorded change nothing.
    // False when the record cannot be written.
    bool remove(const std::string& folderUrl, const std::vector<std::string>& names) const;

    static bool isFolderUrl(const std::string& text);
    static bool isPlainName(const std::string& text);

private:
    struct Entry {
        std::string folderUrl;
        std::string name;
    };
    std::vector<Entry> read() const;
    // Writes the entries as the whole record (none: the file goes).
    bool write(const std::vector<Entry>& entries) const;

    std::string path_;
};
