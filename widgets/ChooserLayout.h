#pragma once

// The layout the wizard screen's list nodes share (equipment chooser, brand
// filter, tunings table): rows of 35 points with a text inset of 20, as many
// rows as fit in the node's height less one for the header, the table's top
// centre half the height above the node's origin, selected rows in the shared
// selected colour with black text.
//
// Threads: main thread only.

#include "widgets/KX9Colours.h"
#include "widgets/TableColumns.h"
#include "widgets/TableDataSource.h"

#include "framework/CCNode.h"

namespace chooser {

constexpr float kRowHeight = 35.f;
constexpr float kInset = 20.f;
constexpr float kHeaderHeight = 35.f;

// The table of a list node of height h (whole points), added to the node.
template <class Table>
Table* addTable(cocos2d::CCNode* node, TableDataSource* source, const TableColumns& columns, int h)
{
    const int visibleRows = h / static_cast<int>(kRowHeight) - 1;
    Table* table = Table::create(cocos2d::CCPoint(0.f, static_cast<float>(h) * 0.5f), source, kRowHeight,
                                 visibleRows, columns, kInset);
    if (!table)
        return nullptr;
    node->addChild(table);
    table->setSelectedColour(kSelectedRowColor);
    table->setSelectedTextColour(cocos2d::ccBLACK);
    return table;
}

} // namespace chooser
