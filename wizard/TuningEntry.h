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
    // The unit's newest copy of a file of the row fails the file format's
    // check and no whole copy of that version exists here, yet an older
    // whole copy does: what the unit holds is no use. "Update" puts the
    // older whole copy on the unit (where it lacks it) and then deletes the
    // broken copies; "Remove" deletes only the broken copies.
    static constexpr int kStateBrokenOnUnit = 4;
    // Every copy of the row's files on the computer and the unit fails the
    // file format's check, so nothing here can put it right (a whole copy in
    // the cloud can, at the update from the cloud): no state the table knows,
    // so it shows "?" and the page offers no action for the row.
    static constexpr int kStateUnreadable = 0;

    TuningEntry();
    TuningEntry(std::string brand, std::string series);

    // True when every file of the row is amplifier data, and for a row without files.
    bool isAmplifierData() const;
    // Whether the page offers the action for the row's state (the user's
    // mark may stand): no change always; remove where something is on the
    // unit; load or update where something is to put there.
    bool takesAction(int code) const;
    // "Brand Series", as the tunings table names the row.
    std::string label() const { return brand + " " + series; }

    int action = kActionNoChange;
    int state = 0;
    // The action the row was formed with: an action that differs is the
    // user's mark.
    int formedAction = kActionNoChange;
    std::string brand;
    std::string series;
    // Files of the library's file index; the index drops its rows before its files.
    std::vector<const TuningFile*> files;
};
