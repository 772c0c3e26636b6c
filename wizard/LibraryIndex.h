#pragma once

#include "wizard/LibraryFolders.h"
#include "wizard/TuningEntry.h"
#include "wizard/TuningFile.h"

#include <array>
#include <map>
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
    using RowMap = std::map<std::string, TuningEntry>; // by brand + "." + series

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

    void markFileStatuses(StatusRule rule);

    // What a scan learned of the unit's copies by downloading them: whole
    // (the copy passed the file format's check) or unreadable (it arrived as
    // the unit announced it and failed the check). Kept across rebuilds until
    // cleared; a scan clears them at its start.
    void noteUnitCopy(int kind, const std::string& name, bool whole);
    bool unitCopyProvenWhole(int kind, const std::string& name) const;
    bool unitCopyUnreadable(int kind, const std::string& name) const;
    void clearUnitCopyNotes();

    // Reads the local copy of every file that a push would upload (statuses 3
    // and 4) and marks those that fail the file format's check: such a copy
    // is never sent.
    void checkLocalCopiesToPush();
    // Where a copy on the computer lies: factory copies under the resource
    // root, the others under the writable root.
    std::string localPath(const FileRecord& local) const;
    // Whether the file at path is a whole equipment file of that name (it
    // can be read and passes the file format's check).
    static bool isWholeFile(const std::string& path, const std::string& name);

    // Groups every file with a copy on the computer into the row of its brand and
    // series (amplifier data: from the file name; speaker tunings: from the
    // file's XML) and gives each row its state and action. A row with a copy
    // that cannot be read (noted unit copy, checked local copy) shows no
    // state but kStateUnreadable and plans no change.
    void formRows();

    void clearRows();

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
    bool labelFor(const TuningFile& file, std::string& brand, std::string& series) const;
    bool hasUnreadableCopy(const TuningFile& file) const;
    void setRowStateAndAction(const std::string& key, TuningEntry& row) const;

    std::string writableRoot_;
    std::string resourceRoot_;
    std::array<std::string, LibraryFolders::kSlotCount> listings_;
    FileMap files_;
    RowMap rows_; // points into files_; always emptied before files_ changes
    std::map<std::pair<int, std::string>, bool> unitCopyNotes_; // (kind, full name) -> whole
};
