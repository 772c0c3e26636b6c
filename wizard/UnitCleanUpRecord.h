#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The files on a unit that an upload may have left cut under a name the unit
// reads, and that are not proven deleted yet: kept in a file of the settings
// folder, so that the next upload into the same folder of the same unit
// deletes them first, also after the program was ended mid-upload (or could
// not reach the unit for its clean-up).
//
// An address alone names no unit (units of one model share a factory
// address, and addresses are handed out again), and a name alone names no
// copy (the unit's own console may have stored the slot again since). So an
// entry holds, beside the folder's URL ("ftp://" + the unit's address [+ ":"
// + port] + "/" + folder + "/") and the name, what the unit said it was at
// login (its name and software version, unitAt) and what the cut copy can
// be: at most as long as the upload, and written, by the unit's own clock,
// within a window of time that began when the upload's temporary copy was
// written (its time as the unit reports it) and ended, as far as the program
// knows, when the store ended. A copy is deleted only while it still fits all
// of that (holdsCutCopy); whatever does not fit is never deleted but by the
// user.
//
// The file holds one line per entry: URL, name, unit, largest size, first and
// last second of the window (seconds since the epoch; -1 where unknown), tab
// between them, the line's end. It is replaced as a whole
// (AC2::AtomicFileWriter), so a change is in it completely or not at all. A
// line that does not read as such an entry (a URL, a plain file name: no
// "/", no control character, not "." or ".."), or that lacks its end, is
// passed over: a broken file costs its broken lines, and nothing but an exact
// name recorded for that folder is ever handed out.
//
// Threads: any. Every change reads and replaces the file under an exclusive
// lock (flock on "<file>.lock" beside it), so threads and program instances
// never lose each other's changes. The lock is waited for only up to the
// record's bound; with a bound of zero (the GUI thread's) it is only tried:
// a record another holder keeps locked reads as empty and takes no change.
class UnitCleanUpRecord {
public:
    static const char kFileName[];
    // How long a record off the GUI thread waits for the lock by default.
    static constexpr std::chrono::milliseconds kLockWait{2000};

    struct Entry {
        std::string folderUrl;
        std::string name;
        std::string unit;               // unitAt() of the unit at the upload's time; empty: not known
        std::uint64_t largest = 0;      // the cut copy is at most this long
        std::int64_t writtenFrom = -1;  // the unit's time (s) the copy was written at the earliest; -1: not known
        std::int64_t writtenUntil = -1; // at the latest; -1: not known (the program ended mid-store)
    };

    // What names the unit at the address beyond its address: the name and
    // software version it reported when the user logged in to it, when it is
    // the unit logged in to; empty otherwise.
    static std::string unitAt(const std::string& address);
    // Whether the copy the unit now shows under the entry's name (its size
    // and time, where the unit gives them) can be the cut copy of the entry,
    // on the unit of that name.
    static bool holdsCutCopy(const Entry& entry, const std::string& unit, std::optional<std::uint64_t> size,
                             std::optional<std::int64_t> writtenAt);

    // The record in the settings folder (a path ending in "/").
    static UnitCleanUpRecord in(const std::string& settingsFolder,
                                std::chrono::milliseconds lockWait = kLockWait);
    explicit UnitCleanUpRecord(std::string path, std::chrono::milliseconds lockWait = kLockWait);

    const std::string& path() const { return path_; }

    // The entries recorded for the folder, in the order recorded; none when
    // the lock cannot be had.
    std::vector<Entry> entries(const std::string& folderUrl) const;
    // Their names.
    std::vector<std::string> names(const std::string& folderUrl) const;
    // Records the entries, each in place of one of the same folder and name.
    // False when the record cannot be written (or its lock had), or a URL or
    // name is not one it keeps.
    bool add(const std::vector<Entry>& entries) const;
    // Forgets the names for the folder; names not recorded change nothing.
    // False when the record cannot be written.
    bool remove(const std::string& folderUrl, const std::vector<std::string>& names) const;

    static bool isFolderUrl(const std::string& text);
    static bool isPlainName(const std::string& text);

private:
    std::vector<Entry> read() const;
    // Writes the entries as the whole record (none: the file goes).
    bool write(const std::vector<Entry>& entries) const;

    std::string path_;
    std::chrono::milliseconds lockWait_;
};
