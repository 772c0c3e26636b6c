#pragma once

#include "wizard/LibraryFolders.h"
#include "wizard/TuningEntry.h"
#include "wizard/TuningFile.h"

#include <array>
#include <map>
#include <string>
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

    // Groups every file with a copy on the computer into the row of its brand and
    // series (amplifier data: from the file name; speaker tunings: from the
    // file's XML) and gives each row its state and action.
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
    static void setRowStateAndAction(const std::string& key, TuningEntry& row);

    std::string writableRoot_;
    std::string resourceRoot_;
    std::array<std::string, LibraryFolders::kSlotCount> listings_;
    FileMap files_;
    RowMap rows_; // points into files_; always emptied before files_ changes
};
