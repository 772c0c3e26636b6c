#include "widgets/FilterTable.h"

#include "widgets/ChooserLayout.h"

#include <memory>

USING_NS_CC;

FilterTable* FilterTable::create(const CCSize& size)
{
    auto* filter = new FilterTable();
    if (!filter->init(size)) {
        delete filter;
        return nullptr;
    }
    filter->autorelease();
    return filter;
}

bool FilterTable::init(const CCSize& size)
{
    size_ = size;
    const int w = static_cast<int>(size.width);
    const int h = static_cast<int>(size.height);
    columns_ = TableColumns{static_cast<float>(w)};
    table_ = chooser::addTable<Table>(this, &rows_, columns_, h);
    return table_ && CCNode::init();
}

void FilterTable::addBrand(const std::string& name)
{
    if (!headerAdded_) {
        table_->addHeaderRow(FilterDefinitionBase("Brand"), chooser::kHeaderHeight, kTableHeaderColor,
                             kTableHeaderTextColor);
        headerAdded_ = true;
        table_->addTitle("Filter by:", 10.f);
    }
    rows_.addDefinition(std::make_unique<FilterDefinitionBase>(name));
    rows_.setNeedsReload(true);
}

void FilterTable::clearRows()
{
    rows_.clearRows();
}

std::string FilterTable::selectedName() const
{
    return rows_.selectedFilterDefinition().name;
}

bool FilterTable::selectDefinition(const FilterDefinitionBase& row)
{
    return rows_.selectFilterDefinition(row);
}

void FilterTable::update(float dt)
{
    table_->update(dt);
}
