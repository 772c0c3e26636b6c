/*
 * Selects a file's broken unit copies by comparing versions with its whole copies.
 */
#include "wizard/TuningFile.h"

#include "wizard/HdfFileName.h"

TuningFile::TuningFile(int kind) : kind(kind) {}

std::vector<const FileRecord*> TuningFile::brokenNewestOnUnit() const
{
    std::vector<const FileRecord*> copies;
    if (!localRecord && !unitRecord)
        return copies;
    for (const FileRecord& copy : broken) {
        if (copy.source != FileRecord::kSourceUnit)
            continue;
        // An absent whole copy sets no bar, and an equal version is not newer.
        const bool newerThanLocal = !localRecord || compareHdfVersions(copy.version, localRecord->version) > 0;
        const bool newerThanUnit = !unitRecord || compareHdfVersions(copy.version, unitRecord->version) > 0;
        // The pointer leads into broken and is valid only until that vector changes.
        if (newerThanLocal && newerThanUnit)
            copies.push_back(&copy);
    }
    return copies;
}
