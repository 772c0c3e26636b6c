#pragma once

// The cell functions of a table whose rows show one text per column in the
// shared layout (see CellLabels.h) over the shared row decoration. A cell
// class derives from LabelledCell<itself> and supplies
//   static std::vector<std::string> texts(const DefinitionBase& row);
// the texts of its columns in order, converting the row to its row class by
// reference (std::bad_cast for a row of another class).
//
// Threads: main thread only.

#include "widgets/CellBase.h"
#include "widgets/CellLabels.h"
#include "widgets/TableRowDecoration.h"

#include "framework/CCObject.h"

template <class Cell>
class LabelledCell : public CellBase {
public:
    // A new autoreleased cell.
    static Cell* create()
    {
        return cocos2d::ccCreate<Cell>([](Cell* cell) { return cell->init(); });
    }

    // Labels for a fresh node, then the row decoration.
    static void populate(cocos2d::CCNode* node, const DefinitionBase& row, const cocos2d::CCSize& size,
                         cocos2d::ccColor3B rowColour, cocos2d::ccColor3B textColour,
                         cocos2d::ccColor3B rowBackground, const TableColumns& columns, float inset)
    {
        addCellLabels(node, Cell::texts(row), textColour, columns, inset);
        decorateTableRow(node, row, size, rowColour, textColour, rowBackground, columns);
    }

    // New texts and colours for a reused node.
    static void refresh(cocos2d::CCNode* node, const DefinitionBase& row, const cocos2d::CCSize& size,
                        cocos2d::ccColor3B rowColour, cocos2d::ccColor3B textColour,
                        cocos2d::ccColor3B rowBackground, const TableColumns& columns, float)
    {
        refreshCellLabels(node, Cell::texts(row), textColour);
        updateTableRow(node, row, size, rowColour, textColour, rowBackground, columns);
    }
};
