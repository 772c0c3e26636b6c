#pragma once

// The labels of a table row, one per column, as every cell class lays them
// out: "Fonts/HelMid15pt.fnt", left-aligned and as wide as the column less
// twice the inset, anchored at their left middle at (column offset + inset,
// 17) whatever the row height, tagged with the column index. A text (a name
// from the unit or a file) keeps at most Utf8Text::kLongestShownText characters.
//
// Threads: main thread only.

#include "framework/ccTypes.h"

#include <string>
#include <vector>

namespace cocos2d {
class CCNode;
}
class TableColumns;

// One label per text, in columns 0, 1, 2, ...; a font that cannot be loaded
// leaves its label out.
void addCellLabels(cocos2d::CCNode* node, const std::vector<std::string>& texts, cocos2d::ccColor3B textColour,
                   const TableColumns& columns, float inset);
// The labels tagged 0, 1, 2, ... that exist get their text and the colour.
void refreshCellLabels(cocos2d::CCNode* node, const std::vector<std::string>& texts, cocos2d::ccColor3B textColour);
