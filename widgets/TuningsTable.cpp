#include "widgets/TuningsTable.h"

#include "widgets/ChooserLayout.h"

#include <memory>

USING_NS_CC;

TuningsTable* TuningsTable::create(const CCSize& size)
{
    auto* tunings = new TuningsTable();
    if (!tunings->init(size)) {
        delete tunings;
        return nullptr;
    }
    tunings->autorelease();
    return tunings;
}

bool TuningsTable::init(const CCSize& size)
{
    size_ = size;
    const auto w = static_cast<float>(static_cast<int>(size.width));
    const int h = static_cast<int>(size.height);
    // Type, Brand / Series, State, Action.
    columns_ = TableColumns{w * 0.15f, w * 0.35f, w * 0.25f, w * 0.25f};
    table_ = chooser::addTable<Table>(this, &rows_, columns_, h);
    return table_ && CCNode::init();
}

void TuningsTable::addTuning(const std::string& key)
{
    if (!headerAdded_) {
        table_->addHeaderRow(TuningsDefinitionBase(), chooser::kHeaderHeight, kTableHeaderColor,
                             kTableHeaderTextColor);
        headerAdded_ = true;
    }
    rows_.addDefinition(std::make_unique<TuningsDefinitionBase>(key));
    rows_.setNeedsReload(true);
}

void TuningsTable::clearRows()
{
    rows_.clearRows();
}

std::string TuningsTable::selectedName() const
{
    return rows_.selectedTuningsDefinition().name;
}

void TuningsTable::refreshRows()
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        DefinitionBase& row = rows_.definitionAt(i);
        row.DefinitionBase::operator=(row); // an assignment queues the row for redrawing
    }
}

void TuningsTable::update(float dt)
{
    table_->update(dt);
}
