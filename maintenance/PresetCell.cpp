/*
 * Fills a table row's node with labels and later brings them up to date. populate adds the labels
 * under fixed tags; refresh finds them by those tags and changes only their text and colour, so it
 * needs a node that populate has filled. Both take the texts from shownName and shownSlot and the
 * background from shownBackground, so new and reused rows look alike.
 */
#include "maintenance/PresetCell.h"

#include "widgets/PresetDefinition.h"
#include "widgets/TableColumns.h"
#include "widgets/TableRowDecoration.h"
#include "widgets/UnitValue.h"
#include "widgets/Utf8Text.h"

#include "framework/CCLabelBMFont.h"
#include "framework/CCObject.h"

USING_NS_CC;

namespace {

const char* const kCellFont = "Fonts/HelMid15pt.fnt";

bool isUnitRow(const DefinitionBase& row) { return dynamic_cast<const PresetDefinition*>(&row) != nullptr; }

void addLabel(CCNode* node, const std::string& text, int tag, std::size_t column, const CCSize& size,
              ccColor3B textColour, const TableColumns& columns, float inset)
{
    // The inset comes off both sides: a column 54 wide with an inset of 10 leaves 34 for the text.
    CCLabelBMFont* label =
        CCLabelBMFont::create(text.c_str(), kCellFont, columns.width(column) - 2.f * inset, kCCTextAlignmentLeft);
    if (label == nullptr)
        return;
    label->setAnchorPoint(CCPoint(0.f, 0.5f));
    label->setPosition(CCPoint(static_cast<float>(columns.offset(column)) + inset, size.height / 2.f));
    label->setColor(textColour);
    node->addChild(label, 0, tag);
}

void setLabel(CCNode* node, int tag, const std::string& text, ccColor3B textColour)
{
    // A label that is not there, because its creation failed, is passed over.
    if (auto* label = dynamic_cast<CCLabelBMFont*>(node->getChildByTag(tag))) {
        label->setString(text.c_str());
        label->setColor(textColour);
    }
}

// The last column: index 1 of two, 0 of one. The test for zero keeps the unsigned subtraction from
// wrapping to a huge index.
std::size_t nameColumn(const TableColumns& columns) { return columns.count() == 0 ? 0 : columns.count() - 1; }

// The running slot shows in the marked colour; the selected row in the
// selected colour, also when it is the running slot (its "*" still says so),
// because the selection is what Store, Recall and the transfers act on.
ccColor3B shownBackground(const DefinitionBase& row, ccColor3B rowColour, ccColor3B rowBackground)
{
    return row.isSelected() ? rowColour : rowBackground;
}

} // namespace

PresetCell* PresetCell::create()
{
    return ccCreate<PresetCell>([](PresetCell* cell) { return cell->init(); });
}

std::string PresetCell::shownName(const std::string& name, float columnWidth)
{
    // Whole characters: the column's width divided by 10.
    const auto limit = static_cast<std::size_t>(UnitValue::toInt(columnWidth / 10.f, 0).value_or(0));
    // A width of 300 gives a limit of 30; one that toInt yields no value for gives 0.
    return Utf8Text::shortened(name, limit);
}

std::string PresetCell::shownSlot(const DefinitionBase& row)
{
    const auto* unitRow = dynamic_cast<const PresetDefinition*>(&row);
    if (unitRow == nullptr)
        return std::string();
    return unitRow->slot + (row.isMarked() ? "*" : "");
}

void PresetCell::populate(CCNode* node, const DefinitionBase& row, const CCSize& size, ccColor3B rowColour,
                          ccColor3B textColour, ccColor3B rowBackground, const TableColumns& columns, float inset)
{
    // A row of another kind throws std::bad_cast here, before the node is touched.
    const auto& preset = dynamic_cast<const PresetDefinitionBase&>(row);
    const std::size_t column = nameColumn(columns);
    addLabel(node, shownName(preset.name, columns.width(column)), kNameLabelTag, column, size, textColour, columns,
             inset);
    // Needs two columns: with one, slot and name would both lie in column 0.
    if (isUnitRow(row))
        addLabel(node, shownSlot(row), kSlotLabelTag, 0, size, textColour, columns, inset);
    const ccColor3B background = shownBackground(row, rowColour, rowBackground);
    decorateTableRow(node, row, size, background, textColour, background, columns);
}

void PresetCell::refresh(CCNode* node, const DefinitionBase& row, const CCSize& size, ccColor3B rowColour,
                         ccColor3B textColour, ccColor3B rowBackground, const TableColumns& columns, float)
{
    const auto& preset = dynamic_cast<const PresetDefinitionBase&>(row);
    setLabel(node, kNameLabelTag, shownName(preset.name, columns.width(nameColumn(columns))), textColour);
    // A node populated for a file row has no slot label and gets none here, so a node must stay
    // with one kind of row.
    if (isUnitRow(row))
        setLabel(node, kSlotLabelTag, shownSlot(row), textColour);
    const ccColor3B background = shownBackground(row, rowColour, rowBackground);
    updateTableRow(node, row, size, background, textColour, background, columns);
}
