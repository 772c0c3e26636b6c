#pragma once

// The library table of the wizard's Manage Tunings page: one row per library
// row key with its type ("SPK" or "AMP"), brand and series, state and planned
// action, read from the library (TuningLibrary) whenever a row's cell is
// built. The wizard screen refills it after every scan of the library, calls
// update on each of its ticks, and calls refreshRows after it has changed a
// row's planned action.
//
// Threads: main thread only.

#include "widgets/ChooserNode.h"
#include "widgets/TuningNames.h"
#include "widgets/TuningsCell.h"
#include "widgets/TuningsDefinitionBase.h"

#include <string>

class TuningsTable : public ChooserNode<TuningsTable, TuningsCell, TuningsDefinitionBase> {
public:
    // Appends the row of a library key; the first one also adds the header row.
    void addTuning(const std::string& key);
    // The selected row's key; throws AC2Exception "Invalid call to KX9Table
    // (no selection active)" when none is selected.
    std::string selectedName() const;
    // Queues every row for redrawing, so that the next update reads the
    // library again.
    void refreshRows();

private:
    friend ChooserNode;
    TuningsTable() = default;
    bool initWithSize(const cocos2d::CCSize& size);
};
