#pragma once

// The cells of the preset screen's two tables. A unit row (PresetDefinition)
// shows its slot in the first column, followed by "*" while the row is
// marked (the slot the unit runs), and the preset's name in the second; a
// file row (PresetDefinitionBase) shows the file's name in its one column.
// Names longer than the name column holds (a tenth of its width, in whole
// characters) are cut and end in "...". The labels are centred vertically in
// the row, whatever its height, so the taller header rows use them too.
// A marked row is painted in the table's marked colour, the selected row in
// its selected colour, also when it is the marked one.
//
// Threads: main thread only.

#include "widgets/CellBase.h"

#include "framework/CCGeometry.h"
#include "framework/ccTypes.h"

#include <cstddef>
#include <string>

namespace cocos2d {
class CCNode;
}
class DefinitionBase;
class TableColumns;

class PresetCell : public CellBase {
public:
    enum { kSlotLabelTag = 2001, kNameLabelTag = 2002 };

    static PresetCell* create();

    static void populate(cocos2d::CCNode* node, const DefinitionBase& row, const cocos2d::CCSize& size,
                         cocos2d::ccColor3B rowColour, cocos2d::ccColor3B textColour,
                         cocos2d::ccColor3B rowBackground, const TableColumns& columns, float inset);
    static void refresh(cocos2d::CCNode* node, const DefinitionBase& row, const cocos2d::CCSize& size,
                        cocos2d::ccColor3B rowColour, cocos2d::ccColor3B textColour,
                        cocos2d::ccColor3B rowBackground, const TableColumns& columns, float inset);

    // The name as a column of that width shows it: at most width / 10 whole
    // characters (UTF-8 sequences are never split), "..." after a cut.
    static std::string shownName(const std::string& name, float columnWidth);
    // The slot text of a unit row, "*" appended while it is marked; empty
    // for a file row.
    static std::string shownSlot(const DefinitionBase& row);
};
