/*
 * Fills a one-column brand list and passes selection on to its rows.
 */
#include "widgets/FilterTable.h"

#include <memory>

USING_NS_CC;

bool FilterTable::initWithSize(const CCSize& size)
{
    // The fraction is cut off: a width of 300.7 gives a column of 300.
    return initTable(size, TableColumns{static_cast<float>(static_cast<int>(size.width))});
}

void FilterTable::addBrand(const std::string& name)
{
    // The title hangs on the header's first insertion, so later brands do not add it again.
    if (addHeaderOnce(FilterDefinitionBase("Brand"), 35.f))
        table_->addTitle("Filter by:", 10.f);
    rows_.addDefinition(std::make_unique<FilterDefinitionBase>(name));
    rows_.setNeedsReload(true);
}

std::string FilterTable::selectedName() const
{
    return rows_.selectedFilterDefinition().name;
}

bool FilterTable::selectDefinition(const FilterDefinitionBase& row)
{
    return rows_.selectFilterDefinition(row);
}
