#pragma once

#include "wizard/FileRecord.h"

#include <optional>
#include <vector>

// All known copies of one equipment data file (one base name): the newest on the
// computer, on the unit and in the cloud, and the copies they superseded.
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
    // The local copy that a push would upload fails the file format's check.
    bool localCopyUnreadable = false;
};
