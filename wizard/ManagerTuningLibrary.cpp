/*
 * Answers a lookup by searching the manager's rows with find, which leaves the map unchanged, and
 * gives nullopt for a key that has no row.
 */
#include "wizard/ManagerTuningLibrary.h"

#include "wizard/FTPFileManager.h"

std::optional<TuningLibrary::Row> ManagerTuningLibrary::row(const std::string& key) const
{
    const LibraryIndex::RowMap& rows = manager_.tuningEntries();
    const auto it = rows.find(key);
    if (it == rows.end())
        return std::nullopt;
    const TuningEntry& entry = it->second;
    Row row;
    row.action = entry.action;
    row.state = entry.state;
    row.brand = entry.brand;
    row.series = entry.series;
    row.amplifierData = entry.isAmplifierData();
    return row;
}
