#pragma once

#include "wizard/FileRecord.h"

#include <optional>
#include <vector>

// All known copies of one equipment data file (one base name): the newest whole
// copy on the computer, on the unit and in the cloud, the copies they
// superseded, and the copies that fail the file format's check.
class TuningFile {
public:
    // What a sync should do with the file.
    static constexpr int kStatusNone = 0;
    static constexpr int kStatusUnitOnly = 1;
    static constexpr int kStatusUnitNewer = 2;
    static constexpr int kStatusLocalOnly = 3;
    static constexpr int kStatusLocalNewer = 4;

    explicit TuningFile(int kind);

    int kind;
    int status = kStatusNone;
    std::optional<FileRecord> localRecord; // factory or local-folder copy
    std::optional<FileRecord> unitRecord;
    std::optional<FileRecord> cloudRecord;
    // Unit and local-folder copies that lost to a newer or earlier-listed copy,
    // and factory copies that a newer local-folder copy replaced; the sync
    // deletes them.
    std::vector<FileRecord> superseded;
    // Copies that would be the newest of their place but fail the file
    // format's check (LibraryIndex::setAsideBrokenCopies): they count as
    // absent, so a whole copy from elsewhere replaces them. Nothing deletes
    // them but the user's "Remove" (unit copies).
    std::vector<FileRecord> broken;

    // The broken copies on the unit newer than every whole copy of the file
    // (run after the broken copies were set aside): the unit holds a newest
    // version that no whole copy exists of. Empty for a file without a whole
    // copy at all.
    std::vector<const FileRecord*> brokenNewestOnUnit() const;
};
