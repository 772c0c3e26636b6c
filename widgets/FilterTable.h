#pragma once

// The brand filter of a wizard page: a one-column list of brands under the
// header "Brand" and the title "Filter by:". The wizard screen fills it, calls
// update on each of its ticks and reads the selected brand.
//
// Threads: main thread only.

#include "widgets/ChooserNode.h"
#include "widgets/FilterCell.h"
#include "widgets/FilterDefinitionBase.h"

#include <string>

class FilterTable : public ChooserNode<FilterTable, FilterCell, FilterDefinitionBase> {
public:
    // Appends a brand; the first one also adds the header row and the title.
    void addBrand(const std::string& name);
    // The selected brand; throws AC2Exception "Invalid call to KX9Table (no
    // selection active)" when none is selected.
    std::string selectedName() const;
    // Selects the first row of the same name; true when a flag changed. The
    // table does not scroll.
    bool selectDefinition(const FilterDefinitionBase& row);

private:
    friend ChooserNode;
    FilterTable() = default;
    bool initWithSize(const cocos2d::CCSize& size);
};
