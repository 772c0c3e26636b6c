/*
 * Builds a row's background once and later only recolours it. The two functions share no state but
 * the child tags: updateTableRow finds by tag what decorateTableRow added, so the separators keep
 * their place and colour.
 */
#include "widgets/TableRowDecoration.h"

#include "widgets/Line.h"
#include "widgets/Rect.h"
#include "widgets/TableColumns.h"

#include "framework/CCLayerColor.h"

USING_NS_CC;

void decorateTableRow(CCNode* node, const DefinitionBase&, const CCSize& size, ccColor3B rowColour, ccColor3B,
                      ccColor3B, const TableColumns& columns)
{
    const float w = size.width;
    const float h = size.height;
    if (CCLayerColor* layer = CCLayerColor::create(ccc4(0, 0, 0, 255), w, h)) {
        layer->setColor(rowColour);
        node->addChild(layer, -3, kTableRowLayerTag);
    }
    if (Rect* rect = Rect::create(CCPoint(2, 1), CCPoint(w - 1, h - 1), ccc4FFromccc3B(rowColour)))
        node->addChild(rect, -2, kTableRowRectTag);
    // Starts at 1 because column 0 has no inner edge on its left; three columns give two lines,
    // tagged 10101 and 10102.
    for (std::size_t i = 1; i < columns.count(); ++i) {
        const auto x = static_cast<float>(columns.offset(i));
        if (Line* line = Line::create(CCPoint(x, 0), CCPoint(x, h), ccc4f(1, 1, 1, 1)))
            node->addChild(line, -1, kTableRowSeparatorTag + static_cast<int>(i));
    }
}

void updateTableRow(CCNode* node, const DefinitionBase&, const CCSize&, ccColor3B rowColour, ccColor3B, ccColor3B,
                    const TableColumns&)
{
    // The cast also gives null for an absent child, so a cell without this layer is left as it is.
    if (auto* layer = dynamic_cast<CCLayerColor*>(node->getChildByTag(kTableRowLayerTag)))
        layer->setColor(rowColour);
    if (auto* rect = dynamic_cast<Rect*>(node->getChildByTag(kTableRowRectTag)))
        rect->setColour(ccc4FFromccc3B(rowColour));
}
