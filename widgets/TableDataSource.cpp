/*
 * Owns a table's rows and keeps track of which one is selected and which one is marked. Each state
 * is held twice, as a flag on the row and as an index here, and the methods that select, mark or
 * insert in front keep the two in step. The typed accessors and searches all go through one
 * checked cast. Replacing the whole list first compares old and new, so that an unchanged list
 * leaves rows, selection and reload flag alone.
 */
#include "widgets/TableDataSource.h"

#include "widgets/DeviceDefinition.h"
#include "widgets/EquipmentDefinitionBase.h"
#include "widgets/FilterDefinitionBase.h"
#include "widgets/PresetDefinition.h"
#include "widgets/TuningsDefinitionBase.h"

#include "device/AC2Exception.h"

#include <utility>

USING_NS_CC;
USING_NS_CC_EXT;

TableDataSource::~TableDataSource() = default;

CCSize TableDataSource::tableCellSizeForIndex(CCTableView*, unsigned int)
{
    // Cell sizes and cells have to come from a derived class; only the row count is answered here.
    throw AC2::AC2Exception(
        "TableDataSource::tableCellSizeForIndex() called, not expected for true MVC specialisation");
}

CCTableViewCell* TableDataSource::tableCellAtIndex(CCTableView*, unsigned int)
{
    throw AC2::AC2Exception("TableDataSource::tableCellAtIndex() called, not expected for true MVC specialisation");
}

unsigned int TableDataSource::numberOfCellsInTableView(CCTableView*)
{
    return static_cast<unsigned int>(rows_.size());
}

// --- Rows ----------------------------------------------------------------------------

void TableDataSource::addDefinition(std::unique_ptr<DefinitionBase> row)
{
    rows_.push_back(std::move(row));
}

void TableDataSource::prependDefinition(std::unique_ptr<DefinitionBase> row)
{
    // Both indexes are tested before they are raised because -1 stands for no row and has to stay
    // -1; a selection at 2 becomes 3.
    rows_.insert(rows_.begin(), std::move(row));
    // The selected and marked rows move down one place with their flags.
    if (selectedIndex_ >= 0)
        ++selectedIndex_;
    if (markedIndex_ >= 0)
        ++markedIndex_;
}

void TableDataSource::clearRows()
{
    rows_.clear();
    // The flags went with the rows, so both indexes are reset too; otherwise they would point at
    // whichever rows are added next.
    selectedIndex_ = -1;
    markedIndex_ = -1;
    needsReload_ = true;
}

DefinitionBase& TableDataSource::definitionAt(std::size_t index) const
{
    if (index >= rows_.size())
        throw AC2::AC2Exception(kInvalidIndex);
    return *rows_[index];
}

// --- Selection and mark -------------------------------------------------------------

int TableDataSource::selectedIndex() const
{
    // Tested before the range, since -1 converted to unsigned would be reported as out of range
    // instead of as no selection.
    if (selectedIndex_ == -1)
        throw AC2::AC2Exception(kNoSelection);
    if (static_cast<unsigned int>(selectedIndex_) >= rows_.size())
        throw AC2::AC2Exception(kSelectionOutOfRange);
    return selectedIndex_;
}

bool TableDataSource::setFlag(bool DefinitionBase::*flag, int& flaggedIndex, int index)
{
    // Unsigned, so that -1 is out of range too.
    if (static_cast<unsigned int>(index) >= rows_.size())
        return false;
    bool changed = false;
    // Visits all rows, so that exactly one carries the flag afterwards. Going from row 1 to row 4
    // changes and queues just these two for redrawing; asking for row 4 again changes nothing and
    // returns false.
    for (std::size_t j = 0; j < rows_.size(); ++j) {
        DefinitionBase& row = *rows_[j];
        const bool wanted = j == static_cast<std::size_t>(index);
        if (row.*flag != wanted) {
            row.*flag = wanted;
            row.redraw = true;
            changed = true;
        }
    }
    flaggedIndex = index;
    return changed;
}

bool TableDataSource::select(int index)
{
    return setFlag(&DefinitionBase::selected, selectedIndex_, index);
}

bool TableDataSource::mark(int index)
{
    return setFlag(&DefinitionBase::marked, markedIndex_, index);
}

void TableDataSource::clearSelection()
{
    for (const auto& row : rows_) {
        if (row->selected) {
            row->selected = false;
            row->redraw = true;
        }
    }
    // The index is reset even if no row carried the flag. The mark is left as it is.
    selectedIndex_ = -1;
}

// --- Typed rows ------------------------------------------------------------------------

template <class Row>
Row& TableDataSource::rowAs(std::size_t index) const
{
    // A cast to a reference cannot give null: a row of another class throws std::bad_cast, and a
    // bad index has already thrown in definitionAt().
    return dynamic_cast<Row&>(definitionAt(index));
}

EquipmentDefinitionBase& TableDataSource::equipmentDefinitionAt(std::size_t index) const
{
    return rowAs<EquipmentDefinitionBase>(index);
}

FilterDefinitionBase& TableDataSource::filterDefinitionAt(std::size_t index) const
{
    return rowAs<FilterDefinitionBase>(index);
}

PresetDefinition& TableDataSource::presetDefinitionAt(std::size_t index) const
{
    return rowAs<PresetDefinition>(index);
}

DeviceDefinition& TableDataSource::deviceDefinitionAt(std::size_t index) const
{
    return rowAs<DeviceDefinition>(index);
}

EquipmentDefinitionBase& TableDataSource::selectedEquipmentDefinition() const
{
    return rowAs<EquipmentDefinitionBase>(static_cast<std::size_t>(selectedIndex()));
}

FilterDefinitionBase& TableDataSource::selectedFilterDefinition() const
{
    return rowAs<FilterDefinitionBase>(static_cast<std::size_t>(selectedIndex()));
}

TuningsDefinitionBase& TableDataSource::selectedTuningsDefinition() const
{
    return rowAs<TuningsDefinitionBase>(static_cast<std::size_t>(selectedIndex()));
}

PresetDefinition& TableDataSource::selectedPresetDefinition() const
{
    return rowAs<PresetDefinition>(static_cast<std::size_t>(selectedIndex()));
}

PresetDefinitionBase& TableDataSource::selectedPresetDefinitionBase() const
{
    return rowAs<PresetDefinitionBase>(static_cast<std::size_t>(selectedIndex()));
}

DeviceDefinition& TableDataSource::selectedDeviceDefinition() const
{
    return rowAs<DeviceDefinition>(static_cast<std::size_t>(selectedIndex()));
}

template <class Row>
bool TableDataSource::selectOrMarkAs(const Row& row, bool mark)
{
    // The first equal row wins. False means either that no row is equal or that the row found
    // already carried the flag, so callers cannot tell the two apart by the result.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rowAs<Row>(i) == row) {
            const int index = static_cast<int>(i);
            // The parameter hides the method of the same name, hence the explicit this.
            return mark ? this->mark(index) : select(index);
        }
    }
    return false;
}

bool TableDataSource::selectOrMarkEquipmentDefinition(const EquipmentDefinitionBase& row, bool mark)
{
    return selectOrMarkAs(row, mark);
}

bool TableDataSource::selectOrMarkFilterDefinition(const FilterDefinitionBase& row, bool mark)
{
    return selectOrMarkAs(row, mark);
}

bool TableDataSource::selectOrMarkPresetDefinition(const PresetDefinitionBase& row, bool mark)
{
    return selectOrMarkAs(row, mark);
}

bool TableDataSource::selectEquipmentDefinition(const EquipmentDefinitionBase& row)
{
    return selectOrMarkEquipmentDefinition(row, false);
}

bool TableDataSource::selectFilterDefinition(const FilterDefinitionBase& row)
{
    return selectOrMarkFilterDefinition(row, false);
}

bool TableDataSource::selectPresetDefinition(const PresetDefinitionBase& row)
{
    return selectOrMarkPresetDefinition(row, false);
}

// --- Replacing ---------------------------------------------------------------------------

template <class Row, class Equal, class SameRow>
bool TableDataSource::replaceAll(std::vector<std::unique_ptr<Row>> rows, Equal equal, SameRow sameRow)
{
    // Rows are compared place by place, so the same rows in another order count as a change. The
    // size test comes first and keeps the loop within both lists.
    bool changed = rows.size() != rows_.size();
    for (std::size_t i = 0; !changed && i < rows.size(); ++i)
        changed = !equal(*rows[i], rowAs<Row>(i));
    if (!changed)
        return false; // the new rows go with the argument

    // The new place of the selected row is looked up before the old rows are destroyed, since the
    // comparison still reads the old one. The first match is taken, and -1 means that the row is
    // gone.
    int follow = -1;
    if (hasSelection() && static_cast<unsigned int>(selectedIndex_) < rows_.size()) {
        const Row& selected = rowAs<Row>(static_cast<std::size_t>(selectedIndex_));
        for (std::size_t i = 0; i < rows.size() && follow == -1; ++i)
            if (sameRow(*rows[i], selected))
                follow = static_cast<int>(i);
    }

    rows_.clear();
    rows_.reserve(rows.size());
    for (auto& row : rows)
        rows_.push_back(std::move(row));
    // select() runs on the new rows, because the flag belongs to the row object and the old one no
    // longer exists. Without a match the index must not keep pointing into the new list.
    if (follow != -1)
        select(follow);
    else
        selectedIndex_ = -1;
    needsReload_ = true;
    return true;
}

bool TableDataSource::replaceDeviceDefinitions(std::vector<std::unique_ptr<DeviceDefinition>> rows)
{
    // Two different tests: a unit whose details changed makes the lists differ, yet it stays
    // selected as long as its address is the same.
    return replaceAll(
        std::move(rows), [](const DeviceDefinition& a, const DeviceDefinition& b) { return a == b; },
        [](const DeviceDefinition& a, const DeviceDefinition& b) { return a.sameAddress(b); });
}

bool TableDataSource::replaceAllPresetDefinitions(std::vector<std::unique_ptr<PresetDefinitionBase>> rows)
{
    const auto sameName = [](const PresetDefinitionBase& a, const PresetDefinitionBase& b) { return a == b; };
    // The name serves for both tests. With "a" selected, replacing "a", "b" by "b", "a" is a
    // change, and the selection moves from 0 to 1.
    return replaceAll(std::move(rows), sameName, sameName);
}

bool TableDataSource::replacePresetDefinitionAt(std::size_t index, const PresetDefinition& row)
{
    PresetDefinition& current = presetDefinitionAt(index);
    // Equality is by name alone, so a row of the same name with another slot is left untouched and
    // gives false.
    if (current == row)
        return false;
    // Assigning into the existing row keeps its selected and marked flags and queues only this row
    // for redrawing, so the table needs no reload.
    current = row;
    return true;
}
