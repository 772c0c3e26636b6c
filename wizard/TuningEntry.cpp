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

std::string tuningStateName(int state)
{
    switch (state) {
    case TuningEntry::kStateHasUpdate:
        return "Has Update";
    case TuningEntry::kStateLoaded:
        return "Loaded";
    case TuningEntry::kStateNotLoaded:
        return "Not Loaded";
    default:
        return "?";
    }
}

std::string tuningActionName(int state, int action)
{
    static const char* const kTexts[3][3] = {
        {"No Change", "Will Remove", "Will Update"}, // has update
        {"No Change", "Will Remove", "No Change"},   // loaded
        {"No Change", "No Change", "Will Load"},     // not loaded
    };
    if (state < TuningEntry::kStateHasUpdate || state > TuningEntry::kStateNotLoaded ||
        action < TuningEntry::kActionNoChange || action > TuningEntry::kActionLoad)
        return "?";
    return kTexts[state - TuningEntry::kStateHasUpdate][action];
}
