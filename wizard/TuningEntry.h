#pragma once

#include "wizard/TuningFile.h"

// The texts of a row's state and action (tuningStateName, tuningActionName)
// are the tunings table's.
#include "widgets/TuningNames.h"

#include <string>
#include <vector>

// One row of the equipment library: all files of one brand and series, keyed
// brand + "." + series.
class TuningEntry {
public:
    static constexpr int kActionNoChange = 0;
    static constexpr int kActionRemove = 1;
    static constexpr int kActionLoad = 2; // load or update on the unit

    static constexpr int kStateHasUpdate = 1;
    static constexpr int kStateLoaded = 2;
    static constexpr int kStateNotLoaded = 3;
    // Every copy of the row's files on the computer and the unit fails the
    // file format's check, so nothing here can put it right (a whole copy in
    // the cloud can, at the update from the cloud): no state the table knows,
    // so it shows "?" and the page offers no action for the row.
    static constexpr int kStateUnreadable = 0;

    TuningEntry();
    TuningEntry(std::string brand, std::string series);

    // True when every file of the row is amplifier data, and for a row without files.
    bool isAmplifierData() const;

    int action = kActionNoChange;
    int state = 0;
    std::string brand;
    std::string series;
    // Files of the library's file index; the index drops its rows before its files.
    std::vector<const TuningFile*> files;
};
