#pragma once

// The background every table row shares: a colour layer of the row's size
// (tag 10001, z -3), a rectangle inset by a point or two (tag 10002, z -2),
// both in the row colour, and a separator line at each inner column edge
// (tag 10100 + column, z -1). Cell functions build it on a fresh cell with
// decorateTableRow and recolour it on a reused one with updateTableRow.
// The text colour and the row background are accepted so that both match
// the cell functions' arguments; neither paints anything.
//
// Threads: main thread only.

#include "framework/CCGeometry.h"
#include "framework/ccTypes.h"

namespace cocos2d {
class CCNode;
}
class DefinitionBase;
class TableColumns;

enum {
    kTableRowLayerTag = 10001,
    kTableRowRectTag = 10002,
    kTableRowSeparatorTag = 10100, // + the column whose left edge it marks
};

void decorateTableRow(cocos2d::CCNode* node, const DefinitionBase& row, const cocos2d::CCSize& size,
                      cocos2d::ccColor3B rowColour, cocos2d::ccColor3B textColour, cocos2d::ccColor3B rowBackground,
                      const TableColumns& columns);
void updateTableRow(cocos2d::CCNode* node, const DefinitionBase& row, const cocos2d::CCSize& size,
                    cocos2d::ccColor3B rowColour, cocos2d::ccColor3B textColour, cocos2d::ccColor3B rowBackground,
                    const TableColumns& columns);
