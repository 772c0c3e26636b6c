/*
 * Lays out a row's texts as one label per column and later rewrites them in place. The column
 * index used as tag links the two passes, so a reused cell keeps its labels' positions and widths
 * and takes only new text and colour.
 */
#include "widgets/CellLabels.h"

#include "widgets/TableColumns.h"
#include "widgets/Utf8Text.h"

#include "framework/CCLabelBMFont.h"

USING_NS_CC;

namespace {

const char* const kCellFont = "Fonts/HelMid15pt.fnt";
// The labels' vertical centre, whatever the row height.
const float kLabelY = 17.f;

} // namespace

void addCellLabels(CCNode* node, const std::vector<std::string>& texts, ccColor3B textColour,
                   const TableColumns& columns, float inset)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A column 100 wide with inset 5 gives a label 90 wide.
        CCLabelBMFont* label = CCLabelBMFont::create(Utf8Text::bounded(texts[i]).c_str(), kCellFont,
                                                     columns.width(i) - 2.f * inset, kCCTextAlignmentLeft);
        if (!label)
            continue;
        label->setAnchorPoint(CCPoint(0.f, 0.5f));
        label->setPosition(CCPoint(static_cast<float>(columns.offset(i)) + inset, kLabelY));
        label->setColor(textColour);
        node->addChild(label, 0, static_cast<int>(i));
    }
}

void refreshCellLabels(CCNode* node, const std::vector<std::string>& texts, ccColor3B textColour)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A label left out at creation has no child with its tag; the null cast skips it and later
        // columns keep theirs.
        if (auto* label = dynamic_cast<CCLabelBMFont*>(node->getChildByTag(static_cast<int>(i)))) {
            label->setString(Utf8Text::bounded(texts[i]).c_str());
            label->setColor(textColour);
        }
    }
}
