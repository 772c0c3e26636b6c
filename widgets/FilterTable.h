#pragma once

// The brand filter of a wizard page: a one-column list of brands under the
// header "Brand" and the title "Filter by:". The wizard screen fills it, calls
// update on each of its ticks and reads the selected brand.
//
// Threads: main thread only.

#include "widgets/FilterCell.h"
#include "widgets/FilterDefinitionBase.h"
#include "widgets/KX9Table.h"
#include "widgets/TableColumns.h"
#include "widgets/TableDataSource.h"

#include "framework/CCNode.h"

#include <string>

class FilterTable : public cocos2d::CCNode {
public:
    using Table = KX9Table<FilterCell, FilterDefinitionBase>;

    // Autoreleased; null when it cannot be built.
    static FilterTable* create(const cocos2d::CCSize& size);

    // Appends a brand; the first one also adds the header row and the title.
    void addBrand(const std::string& name);
    // No rows, no selection; the header and the title stay.
    void clearRows();
    // The selected brand; throws AC2Exception "Invalid call to KX9Table (no
    // selection active)" when none is selected.
    std::string selectedName() const;
    // Selects the first row of the same name; true when a flag changed. The
    // table does not scroll.
    bool selectDefinition(const FilterDefinitionBase& row);
    // Once per tick of the owner.
    void update(float dt) override;

    Table* table() const { return table_; }
    TableDataSource& rows() { return rows_; }
    bool headerAdded() const { return headerAdded_; }

private:
    FilterTable() = default;
    bool init(const cocos2d::CCSize& size);

    Table* table_ = nullptr;
    TableColumns columns_;
    TableDataSource rows_;
    cocos2d::CCSize size_;
    bool headerAdded_ = false;
};
