#pragma once

// A stand-in for the preset screen's cell, so that the table template can be
// shown with preset rows: the name and, for a unit row, the slot with "*"
// when the row is marked. Every populate and refresh is logged as
// "populate <name>" / "refresh <name>".

#include "widgets/LabelledCell.h"
#include "widgets/PresetDefinition.h"

#include <string>
#include <vector>

namespace kx9test {

class TablePresetCell : public LabelledCell<TablePresetCell> {
public:
    static std::vector<std::string> texts(const DefinitionBase& row)
    {
        const auto& preset = dynamic_cast<const PresetDefinitionBase&>(row);
        std::vector<std::string> out{preset.name};
        if (const auto* unitRow = dynamic_cast<const PresetDefinition*>(&preset))
            out.push_back(unitRow->slot + (row.isMarked() ? "*" : ""));
        return out;
    }

    static void populate(cocos2d::CCNode* node, const DefinitionBase& row, const cocos2d::CCSize& size,
                         cocos2d::ccColor3B rowColour, cocos2d::ccColor3B textColour,
                         cocos2d::ccColor3B rowBackground, const TableColumns& columns, float inset)
    {
        log().push_back("populate " + name(row));
        LabelledCell::populate(node, row, size, rowColour, textColour, rowBackground, columns, inset);
    }
    static void refresh(cocos2d::CCNode* node, const DefinitionBase& row, const cocos2d::CCSize& size,
                        cocos2d::ccColor3B rowColour, cocos2d::ccColor3B textColour,
                        cocos2d::ccColor3B rowBackground, const TableColumns& columns, float inset)
    {
        log().push_back("refresh " + name(row));
        LabelledCell::refresh(node, row, size, rowColour, textColour, rowBackground, columns, inset);
    }

    static std::vector<std::string>& log()
    {
        static std::vector<std::string> calls;
        return calls;
    }

private:
    static std::string name(const DefinitionBase& row) { return dynamic_cast<const PresetDefinitionBase&>(row).name; }
};

} // namespace kx9test
