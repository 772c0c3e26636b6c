#pragma once

// The tunings table's view of the equipment library: the rows of the library
// manager (FTPFileManager::tuningEntries), read by key without adding any.
// The manager installs one over itself when it is made (setTuningLibrary),
// since the table sits in a layer below the manager's.
//
// Threads: main thread only, like the manager.

#include "widgets/TuningLibrary.h"

class FTPFileManager;

class ManagerTuningLibrary : public TuningLibrary {
public:
    explicit ManagerTuningLibrary(FTPFileManager& manager) : manager_(manager) {}

    std::optional<Row> row(const std::string& key) const override;

private:
    FTPFileManager& manager_;
};
