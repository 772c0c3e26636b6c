/*
 * Supplies a table with the rows of a drop-down list, reading values and their labels through
 * pointers to collections held elsewhere. Initialisation checks those pointers and measures the
 * cell image once. After that the table asks for the row count, the row size and a cell for an
 * index. Building a cell fetches its text through rowText() and either refills a recycled cell or
 * assembles a new one.
 */
#include "widgets/KX9ComboBoxTableViewLayer.h"

#include "widgets/Utf8Text.h"

#include "framework/cocos-ext.h"

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

const char* const kRowFontName = "Arial";
constexpr int kCellBackgroundZ = 100;
constexpr int kCellLabelZ = 101;
constexpr float kLabelIndent = 5.f;

} // namespace

KX9ComboBoxTableViewLayer* KX9ComboBoxTableViewLayer::create(KX9ComboBox* owner, const std::vector<std::string>* items,
                                                             const std::map<std::string, std::string>* labels,
                                                             const char* cellBackground, float inset, float fontSize,
                                                             const char* fontFile, const CCSize& cellSize)
{
    (void)owner;  // the rows need only the owner's collections
    return ccCreate<KX9ComboBoxTableViewLayer>([&](KX9ComboBoxTableViewLayer* layer) {
        return layer->initWithItems(items, labels, cellBackground, inset, fontSize, fontFile, cellSize);
    });
}

bool KX9ComboBoxTableViewLayer::initWithItems(const std::vector<std::string>* items,
                                              const std::map<std::string, std::string>* labels,
                                              const char* cellBackground, float inset, float fontSize,
                                              const char* fontFile, const CCSize& cellSize)
{
    // The other methods dereference both pointers unchecked, so this test is what keeps a null out
    // of them.
    if (!items || !labels)
        return false;
    m_items = items;
    m_labels = labels;
    m_cellBackground = cellBackground ? cellBackground : "";
    m_inset = inset;
    m_fontSize = fontSize;
    m_fontFile = fontFile ? fontFile : "";
    m_cellSize = cellSize;
    if (!CCLayer::init())
        return false;
    ignoreAnchorPointForPosition(false);
    CCSize image;
    // With no texture the size stays 0 by 0 and the initialisation still succeeds.
    if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(m_cellBackground.c_str()))
        image = texture->getContentSize();
    m_cellRect = CCRect(0.f, 0.f, image.width, image.height);
    // The stretchable middle of the nine-slice: a 40 by 30 image with an inset of 10 gives (10,
    // 10, 20, 10). Its size is positive only while the inset is under half of the image's width
    // and height.
    m_cellCapInsets = CCRect(inset, inset, image.width - 2.f * inset, image.height - 2.f * inset);
    return true;
}

CCSize KX9ComboBoxTableViewLayer::cellSizeForTable(CCTableView* table)
{
    (void)table;
    return CCSize(m_cellSize.width - 4.f, m_cellSize.height);
}

unsigned int KX9ComboBoxTableViewLayer::numberOfCellsInTableView(CCTableView* table)
{
    (void)table;
    return static_cast<unsigned int>(m_items->size());
}

std::string KX9ComboBoxTableViewLayer::rowText(unsigned int idx) const
{
    // An index past the end gives an empty text instead of an out-of-range read.
    if (idx >= m_items->size())
        return std::string();
    const std::string& value = (*m_items)[idx];
    const auto label = m_labels->find(value);
    // An entry of the unit's list, however long: no more than a row can ever show.
    return Utf8Text::bounded(label != m_labels->end() ? label->second : value);
}

CCTableViewCell* KX9ComboBoxTableViewLayer::tableCellAtIndex(CCTableView* table, unsigned int idx)
{
    const std::string text = rowText(idx);
    // A recycled cell was built further down by an earlier call, so its background and font
    // already fit and just the text changes. The label may be a bitmap-font or a TrueType one,
    // hence the cast to the protocol both share.
    if (CCTableViewCell* cell = table->dequeueCell()) {
        if (auto* label = dynamic_cast<CCLabelProtocol*>(cell->getChildByTag(kCellLabelTag)))
            label->setString(text.c_str());
        return cell;
    }
    CCTableViewCell* cell = CCTableViewCell::create();
    if (CCScale9Sprite* background =
            CCScale9Sprite::create(m_cellBackground.c_str(), m_cellRect, m_cellCapInsets)) {
        background->setContentSize(cellSizeForTable(table));
        background->setAnchorPoint(CCPointZero);
        background->setPosition(CCPointZero);
        cell->addChild(background, kCellBackgroundZ);
    }
    CCNode* label = nullptr;
    // The font size counts for TrueType rows only; a bitmap font is drawn at its own size.
    if (!m_fontFile.empty())
        label = CCLabelBMFont::create(text.c_str(), m_fontFile.c_str());
    else
        label = CCLabelTTF::create(text.c_str(), kRowFontName, m_fontSize);
    if (label) {
        label->setAnchorPoint(CCPoint(0.f, 0.5f));
        label->setPosition(CCPoint(kLabelIndent, m_cellSize.height / 2.f));
        cell->addChild(label, kCellLabelZ, kCellLabelTag);
    }
    cell->setContentSize(m_cellSize);
    return cell;
}
