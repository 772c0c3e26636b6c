#pragma once

// Helpers of the table tests: the committed fonts and images as resources,
// and reading back what a row node (cell or header) shows.

#include "widgets/TableRowDecoration.h"

#include "framework/cocos2d.h"

#include <string>
#include <vector>

namespace kx9test {

// Resources from the source tree's Resources folder while it lives.
struct CommittedResources {
    CommittedResources()
    {
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
    }
    ~CommittedResources() { cocos2d::CCFileUtils::purgeFileUtils(); }
    CommittedResources(const CommittedResources&) = delete;
    CommittedResources& operator=(const CommittedResources&) = delete;
};

inline cocos2d::CCLabelBMFont* cellLabel(cocos2d::CCNode* node, int column)
{
    return dynamic_cast<cocos2d::CCLabelBMFont*>(node->getChildByTag(column));
}

// The texts of columns 0 to count - 1 ("<none>" where a label is missing).
inline std::vector<std::string> cellTexts(cocos2d::CCNode* node, int count)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        cocos2d::CCLabelBMFont* label = cellLabel(node, i);
        texts.push_back(label ? label->getString() : "<none>");
    }
    return texts;
}

inline cocos2d::ccColor3B rowLayerColour(cocos2d::CCNode* node)
{
    return dynamic_cast<cocos2d::CCLayerColor*>(node->getChildByTag(kTableRowLayerTag))->getColor();
}

// The bitmap-font label among a table's own children (its title), or null.
inline cocos2d::CCLabelBMFont* titleOf(cocos2d::CCNode* table)
{
    cocos2d::CCLabelBMFont* title = nullptr;
    cocos2d::CCArray* children = table->getChildren();
    for (unsigned int i = 0; children && i < children->count(); ++i)
        if (auto* label = dynamic_cast<cocos2d::CCLabelBMFont*>(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i))))
            title = label;
    return title;
}

} // namespace kx9test
