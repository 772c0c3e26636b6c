#pragma once

// The rows of one table with its selection, its mark and a needs-reload
// flag. The source owns its rows. Callers change rows and flags only; the
// table that shows the source brings the screen up to date at its next
// update: a full reload when needsReload is set, otherwise a rebuild of each
// row whose redraw flag is set.
//
// At most one row is selected and, if one is, the selected index is its
// index; the same holds for the mark. setSelectedIndex and
// resetSelectedIndex store an index without touching any flag.
//
// Index errors throw AC2Exception with the texts below; a typed accessor
// given a row of another class throws std::bad_cast.
//
// A KX9TableView builds and sizes its cells itself and asks the source only
// for the number of rows; the two cell operations of the framework's data
// source therefore throw.
//
// Threads: main thread only.

#include "framework/CCTableViewDataSource.h"

#include <cstddef>
#include <memory>
#include <vector>

class DefinitionBase;
class DeviceDefinition;
class EquipmentDefinitionBase;
class FilterDefinitionBase;
class PresetDefinition;
class PresetDefinitionBase;
class TuningsDefinitionBase;

class TableDataSource : public cocos2d::extension::CCTableViewDataSource {
public:
    static constexpr const char* kInvalidIndex = "Invalid index supplied to KX9Table";
    static constexpr const char* kNoSelection = "Invalid call to KX9Table (no selection active)";
    static constexpr const char* kSelectionOutOfRange = "KX9Table has invalid index";

    TableDataSource() = default;
    TableDataSource(const TableDataSource&) = delete;
    TableDataSource& operator=(const TableDataSource&) = delete;
    ~TableDataSource() override;

    // --- The framework's data source ------------------------------------
    cocos2d::CCSize tableCellSizeForIndex(cocos2d::extension::CCTableView* table, unsigned int idx) override;
    cocos2d::extension::CCTableViewCell* tableCellAtIndex(cocos2d::extension::CCTableView* table,
                                                          unsigned int idx) override;
    unsigned int numberOfCellsInTableView(cocos2d::extension::CCTableView* table) override;

    // --- Rows --------------------------------------------------------------
    void addDefinition(std::unique_ptr<DefinitionBase> row);
    // Before the first row; the selected and marked rows stay selected and marked.
    void prependDefinition(std::unique_ptr<DefinitionBase> row);
    std::size_t size() const { return rows_.size(); }
    // No rows, no selection, no mark; needs a reload.
    void clearRows();

    DefinitionBase& definitionAt(std::size_t index) const;
    // For the view, which asks only for indices below size().
    DefinitionBase& definitionAtUnchecked(std::size_t index) const { return *rows_[index]; }

    void setNeedsReload(bool needsReload) { needsReload_ = needsReload; }
    bool needsReload() const { return needsReload_; }

    // --- Selection and mark ------------------------------------------------
    bool hasSelection() const { return selectedIndex_ != -1; }
    // Throws kNoSelection without a selection and kSelectionOutOfRange when
    // the stored index is not below the row count.
    int selectedIndex() const;
    void setSelectedIndex(int index) { selectedIndex_ = index; }
    void resetSelectedIndex() { selectedIndex_ = -1; }
    int markedIndex() const { return markedIndex_; }

    // Makes row `index` the only selected (marked) row; every row whose flag
    // changes is queued for redrawing. An index out of range (-1 too)
    // changes nothing. True when some flag changed.
    bool select(int index);
    bool mark(int index);
    // Every selected row loses the flag and is queued for redrawing.
    void clearSelection();

    // --- Typed rows ----------------------------------------------------------
    EquipmentDefinitionBase& equipmentDefinitionAt(std::size_t index) const;
    FilterDefinitionBase& filterDefinitionAt(std::size_t index) const;
    PresetDefinition& presetDefinitionAt(std::size_t index) const;
    DeviceDefinition& deviceDefinitionAt(std::size_t index) const;

    EquipmentDefinitionBase& selectedEquipmentDefinition() const;
    FilterDefinitionBase& selectedFilterDefinition() const;
    TuningsDefinitionBase& selectedTuningsDefinition() const;
    PresetDefinition& selectedPresetDefinition() const;
    PresetDefinitionBase& selectedPresetDefinitionBase() const;
    DeviceDefinition& selectedDeviceDefinition() const;

    // Select (or, with mark, mark) the first row equal to the given one.
    // False when no row is equal or when no flag changed.
    bool selectOrMarkEquipmentDefinition(const EquipmentDefinitionBase& row, bool mark);
    bool selectOrMarkFilterDefinition(const FilterDefinitionBase& row, bool mark);
    bool selectOrMarkPresetDefinition(const PresetDefinitionBase& row, bool mark);
    bool selectEquipmentDefinition(const EquipmentDefinitionBase& row);
    bool selectFilterDefinition(const FilterDefinitionBase& row);
    bool selectPresetDefinition(const PresetDefinitionBase& row);

    // Take the new rows. When they equal the old ones (same count, rows equal
    // index by index) the new rows are dropped and false is returned.
    // Otherwise the old rows are dropped, the selection moves to the first
    // new row with the selected row's address (units) or name (presets), or
    // is cleared when there is none, a reload is needed and true is returned.
    // The marked index stays.
    bool replaceDeviceDefinitions(std::vector<std::unique_ptr<DeviceDefinition>> rows);
    bool replaceAllPresetDefinitions(std::vector<std::unique_ptr<PresetDefinitionBase>> rows);
    // Assigns `row` to the unit row at `index` when their names differ
    // (which queues it for redrawing); the caller keeps `row`. Throws
    // kInvalidIndex for an index out of range.
    bool replacePresetDefinitionAt(std::size_t index, const PresetDefinition& row);

private:
    template <class Row>
    Row& rowAs(std::size_t index) const;
    template <class Row>
    bool selectOrMarkAs(const Row& row, bool mark);
    template <class Row, class Equal, class SameRow>
    bool replaceAll(std::vector<std::unique_ptr<Row>> rows, Equal equal, SameRow sameRow);
    bool setFlag(bool DefinitionBase::*flag, int& flaggedIndex, int index);

    std::vector<std::unique_ptr<DefinitionBase>> rows_;
    bool needsReload_ = true;
    int selectedIndex_ = -1;
    int markedIndex_ = -1;
};
