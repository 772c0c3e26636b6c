#pragma once

// The library table of the wizard's Manage Tunings page: one row per library
// row key with its type ("SPK" or "AMP"), brand and series, state and planned
// action, read from the library (TuningLibrary) whenever a row's cell is
// built. The wizard screen refills it after every scan of the library, calls
// update on each of its ticks, and calls refreshRows after it has changed a
// row's planned action.
//
// Threads: main thread only.

#include "widgets/KX9Table.h"
#include "widgets/TableColumns.h"
#include "widgets/TableDataSource.h"
#include "widgets/TuningNames.h"
#include "widgets/TuningsCell.h"
#include "widgets/TuningsDefinitionBase.h"

#include "framework/CCNode.h"

#include <string>

class TuningsTable : public cocos2d::CCNode {
public:
    using Table = KX9Table<TuningsCell, TuningsDefinitionBase>;

    // Autoreleased; null when it cannot be built.
    static TuningsTable* create(const cocos2d::CCSize& size);

    // Appends the row of a library key; the first one also adds the header row.
    void addTuning(const std::string& key);
    // No rows, no selection; the header row stays.
    void clearRows();
    // The selected row's key; throws AC2Exception "Invalid call to KX9Table
    // (no selection active)" when none is selected.
    std::string selectedName() const;
    // Queues every row for redrawing, so that the next update reads the
    // library again.
    void refreshRows();
    // Once per tick of the owner.
    void update(float dt) override;

    Table* table() const { return table_; }
    TableDataSource& rows() { return rows_; }
    bool headerAdded() const { return headerAdded_; }

private:
    TuningsTable() = default;
    bool init(const cocos2d::CCSize& size);

    Table* table_ = nullptr;
    TableColumns columns_;
    TableDataSource rows_;
    cocos2d::CCSize size_;
    bool headerAdded_ = false;
};
