#pragma once

#include "wizard/LibraryFolders.h"
#include "wizard/TuningEntry.h"
#include "wizard/TuningFile.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The equipment library's index: from listings of file names alone (unit, factory
// "Manifest", local folder, cloud "Manifest") it tells which copies are one file,
// which copy is newest, what a sync must fetch or push, and forms the rows the
// Manage Tunings page shows. Main thread only.
class LibraryIndex {
public:
    // Which statuses a marking pass may set.
    enum class StatusRule {
        Full,    // fetch (1, 2) and push (3, 4)
        PushOnly // only push (3, 4); used after the computer was brought up to date
    };

    // A file is known by its kind and base name: a speaker tuning and an
    // amplifier-data file may share a base name and are still two files.
    // Ordered by base name first, so walks go in base-name order.
    struct FileKey {
        std::string baseName;
        int kind = 0;
        bool operator<(const FileKey& other) const
        {
            return baseName != other.baseName ? baseName < other.baseName : kind < other.kind;
        }
        bool operator==(const FileKey& other) const { return baseName == other.baseName && kind == other.kind; }
    };
    using FileMap = std::map<FileKey, TuningFile>;
    using RowMap = std::map<std::string, TuningEntry>; // by rowKey(brand, series)

    LibraryIndex() = default;
    // Rows point at the files of their own index: a copy would point into the
    // original. Moving keeps the map nodes, and with them the pointers, valid.
    LibraryIndex(const LibraryIndex&) = delete;
    LibraryIndex& operator=(const LibraryIndex&) = delete;
    LibraryIndex(LibraryIndex&&) = default;
    LibraryIndex& operator=(LibraryIndex&&) = default;

    // The folders under which the factory files (resource root) and the
    // downloaded files (writable root) lie; a missing trailing '/' is added.
    void setRoots(std::string writableRoot, std::string resourceRoot);
    const std::string& writableRoot() const { return writableRoot_; }
    const std::string& resourceRoot() const { return resourceRoot_; }

    // Listing texts, one per slot of LibraryFolders; a slot outside the table is
    // ignored.
    void setListing(int slot, std::string text);
    const std::string& listing(int slot) const;
    void clearListings();

    // Drops every row and file and indexes the unit, factory and local listings
    // again. Of two copies in one place the higher version wins; at equal versions
    // the copy listed first stays.
    void rebuildFileIndex();

    // Adds the cloud listings to the files of the last rebuild.
    void indexCloudFiles();

    // A file without a whole copy on the computer or the unit keeps status 0:
    // there is nothing to fetch or push.
    void markFileStatuses(StatusRule rule);

    // What a scan learned of the unit's copies by downloading them: whole
    // (the copy passed the file format's check) or unreadable (it arrived as
    // the unit announced it and failed the check). Kept across rebuilds until
    // a scan starts.
    void noteUnitCopy(int kind, const std::string& name, bool whole);
    bool unitCopyProvenWhole(int kind, const std::string& name) const;
    bool unitCopyUnreadable(int kind, const std::string& name) const;
    bool unitCopyChecked(int kind, const std::string& name) const;
    // A scan starts: what the last one learned is forgotten (the unit's files
    // may have changed since), but the copies it found unreadable stay
    // suspect when the scan is of the same unit (sameUnit), so that the scan
    // checks them again rather than take them for whole.
    void startUnitCopyNotes(bool sameUnit);
    bool unitCopySuspect(int kind, const std::string& name) const;

    // A copy that fails the file format's check counts as absent (run after
    // a rebuild): when the newest copy on the computer fails it (each is read
    // and checked), or the newest on the unit was found unreadable in this
    // scan, it moves to the file's broken copies and the next newest copy of
    // the same place, if any, takes its place. The statuses and rows then
    // plan what they would without it, so a whole copy from elsewhere
    // replaces it: the unit's at the scan, the computer's through the row's
    // Load or Update, the cloud's at the update from the cloud.
    void setAsideBrokenCopies();
    // Where a copy on the computer lies: factory copies under the resource
    // root, the others under the writable root.
    std::string localPath(const FileRecord& local) const;
    // Whether the file at path is a whole equipment file of that name (it
    // can be read and passes the file format's check).
    static bool isWholeFile(const std::string& path, const std::string& name);

    // Groups every file with a copy on the computer into the row of its brand and
    // series (amplifier data: from the file name; speaker tunings: from the
    // file's XML) and gives each row its state and action. A file whose
    // copies on the computer and the unit all fail the check joins its row
    // too (labelled from its broken copy) but counts for nothing; a row of
    // such files only shows kStateUnreadable and plans no change.
    void formRows();

    void clearRows();

    // The key of a row: brand + "." + series, with every "." and "\\" inside
    // either name escaped by a "\\", so that no two products share a row
    // whatever characters their names hold.
    static std::string rowKey(const std::string& brand, const std::string& series);

    const FileMap& files() const { return files_; }
    // The page writes a row's action.
    RowMap& tuningEntries() { return rows_; }
    const RowMap& tuningEntries() const { return rows_; }

    // The equipment file names of a listing text, in order. Lines end at "\n";
    // with stripCarriageReturns every CR is removed from a line first (the unit's
    // FTP name lists end their lines with CR LF). Other lines are ignored.
    static std::vector<std::string> equipmentNames(const std::string& listing,
                                                   bool stripCarriageReturns);

    // What interrupted uploads left in the unit's listings: names that are
    // UnitFileUpload's temporary names of equipment files, with their kind.
    std::vector<std::pair<int, std::string>> leftoverUploads() const;

    static const std::string kCustomRowKey; // "Custom.Custom"

private:
    void addRecord(FileRecord record);
    void addCloudRecord(FileRecord record);
    // The copy a file's row is named after; none for a file on the unit only.
    static const FileRecord* labelledBy(const TuningFile& file);
    bool labelFor(const FileRecord& local, std::string& brand, std::string& series) const;
    bool isBroken(const FileRecord& record) const;
    void setAsideBroken(TuningFile& file, std::optional<FileRecord>& place, bool onUnit) const;
    void setRowStateAndAction(const std::string& key, TuningEntry& row) const;

    std::string writableRoot_;
    std::string resourceRoot_;
    std::array<std::string, LibraryFolders::kSlotCount> listings_;
    FileMap files_;
    RowMap rows_; // points into files_; always emptied before files_ changes
    std::map<std::pair<int, std::string>, bool> unitCopyNotes_; // (kind, full name) -> whole
    std::set<std::pair<int, std::string>> unitCopySuspects_;     // found unreadable by the last scan
};
