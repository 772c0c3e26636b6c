#include "widgets/TuningsTable.h"

#include <memory>

USING_NS_CC;

bool TuningsTable::initWithSize(const CCSize& size)
{
    const auto w = static_cast<float>(static_cast<int>(size.width));
    // Type, Brand / Series, State, Action.
    return initTable(size, TableColumns{w * 0.15f, w * 0.35f, w * 0.25f, w * 0.25f});
}

void TuningsTable::addTuning(const std::string& key)
{
    addHeaderOnce(TuningsDefinitionBase(), 35.f); // an empty key shows the column titles
    rows_.addDefinition(std::make_unique<TuningsDefinitionBase>(key));
    rows_.setNeedsReload(true);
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
