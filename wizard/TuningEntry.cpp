/*
 * Derives a row's kind from its files, and the actions it accepts from its state alone.
 */
#include "wizard/TuningEntry.h"

#include <algorithm>
#include <utility>

TuningEntry::TuningEntry() = default;

TuningEntry::TuningEntry(std::string brand, std::string series)
    : brand(std::move(brand)), series(std::move(series))
{
}

bool TuningEntry::isAmplifierData() const
{
    return std::all_of(files.begin(), files.end(), [](const TuningFile* file) {
        return file->kind == FileRecord::kAmplifierData;
    });
}

bool TuningEntry::takesAction(int code) const
{
    switch (state) {
    case kStateHasUpdate:
    case kStateBrokenOnUnit:
        // The range test relies on the action codes being consecutive: 0, 1 and 2 pass, while -1
        // and 3 are refused.
        return code >= kActionNoChange && code <= kActionLoad;
    case kStateLoaded:
        return code == kActionNoChange || code == kActionRemove;
    case kStateNotLoaded:
        return code == kActionNoChange || code == kActionLoad;
    default:
        return code == kActionNoChange;
    }
}
