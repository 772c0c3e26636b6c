/*
 * Builds a drop-down box from a background, an arrow, a label and a hidden table, then runs it by
 * touch. A touch on the background toggles the list; a tapped row comes back from the table
 * through tableCellTouched, which updates label and index, passes the value to setValue and
 * schedules the closing. Label text, selected index and stored value are separate state: showValue
 * changes only the text, setSelectedIndex only the index. The box is the table's delegate, so it
 * has to detach itself before it dies.
 */
#include "widgets/KX9ComboBox.h"

#include "widgets/KX9ComboBoxTableViewLayer.h"
#include "widgets/KX9ScrollView.h"

#include "framework/cocos-ext.h"

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

const char* const kLabelFontName = "Arial";
// Used for the box's own TrueType label; the fontSize argument goes to the list's cells instead.
constexpr float kLabelFontSize = 20.f;
constexpr float kLabelIndent = 5.f;
// Seconds the list stays up after a tap, so the chosen row is still seen for a moment.
constexpr float kCloseDelay = 0.05f;
constexpr int kOpenZOrder = 150;
constexpr int kTableZ = 10;
constexpr int kListZ = 3;
constexpr GLubyte kEnabledOpacity = 255;
constexpr GLubyte kDisabledOpacity = 100;

// The node's content rectangle in world coordinates, the space touch locations are compared in.
// For a rotated node it is the upright rectangle around it, so it can be larger than the picture.
CCRect worldBox(CCNode* node)
{
    const CCSize& size = node->getContentSize();
    return CCRectApplyAffineTransform(CCRect(0.f, 0.f, size.width, size.height), node->nodeToWorldTransform());
}

} // namespace

KX9ComboBox* KX9ComboBox::create(const std::vector<std::string>& items, const std::map<std::string, std::string>& labels,
                                 int selectedIndex, const CCSize& size, const char* mainBackground,
                                 const char* dropDownButton, const char* dropDownButtonPressed,
                                 const char* cellBackground, const char* listBackground, float fontSize, float inset,
                                 int openDirection, const char* fontFile)
{
    return ccCreate<KX9ComboBox>([&](KX9ComboBox* box) {
        return box->initWithItems(items, labels, selectedIndex, size, mainBackground, dropDownButton,
                                  dropDownButtonPressed, cellBackground, listBackground, fontSize, inset,
                                  openDirection, fontFile);
    });
}

KX9ComboBox::KX9ComboBox() = default;

KX9ComboBox::~KX9ComboBox()
{
    // The table may outlive the box in the autorelease pool: it must not
    // call a delegate or a data source that is gone.
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setDataSource(nullptr);
    }
    // Only the retained parts are released. The arrow and the list background belong to the box as
    // children. After a failed init some of these are still null, which the macro skips.
    CC_SAFE_RELEASE(m_label);
    CC_SAFE_RELEASE(m_mainBackground);
    CC_SAFE_RELEASE(m_tableView);
    CC_SAFE_RELEASE(m_listLayer);
}

bool KX9ComboBox::initWithItems(const std::vector<std::string>& items, const std::map<std::string, std::string>& labels,
                                int selectedIndex, const CCSize& size, const char* mainBackground,
                                const char* dropDownButton, const char* dropDownButtonPressed,
                                const char* cellBackground, const char* listBackground, float fontSize, float inset,
                                int openDirection, const char* fontFile)
{
    (void)dropDownButtonPressed;
    m_inset = inset;
    m_fontSize = fontSize;
    m_items = items;
    m_labels = labels;
    const int count = static_cast<int>(m_items.size());
    // With 3 items an index of 5 becomes 2. With no items the result is -1, which the range check
    // below turns into an empty label.
    m_selectedIndex = selectedIndex < count ? selectedIndex : count - 1;
    // A negative index would read before the first item.
    if (m_selectedIndex < 0 && count > 0)
        m_selectedIndex = 0;
    if (!CCLayer::init())
        return false;

    const float w = size.width;
    const float h = size.height;

    // The first text is the item's display label, or the item itself when the map has no entry for
    // it. Neither m_value nor setValue is involved, so the initial choice is shown but not
    // reported.
    std::string text;
    if (m_selectedIndex >= 0 && m_selectedIndex < count) {
        text = m_items[static_cast<std::size_t>(m_selectedIndex)];
        const auto label = m_labels.find(text);
        if (label != m_labels.end())
            text = label->second;
    }
    if (fontFile)
        m_label = CCLabelBMFont::create(text.c_str(), fontFile);
    else
        m_label = CCLabelTTF::create(text.c_str(), kLabelFontName, kLabelFontSize);
    if (!m_label)
        return false;
    // The factories return autoreleased objects; the retain keeps the member valid and is matched
    // in the destructor.
    m_label->retain();

    m_mainBackground = CCScale9Sprite::create(mainBackground);
    if (m_mainBackground) {
        m_mainBackground->retain();
        m_mainBackground->setPreferredSize(CCSize(w, h));
        m_mainBackground->setPosition(CCPoint(w / 2.f, h / 2.f));
        addChild(m_mainBackground, 0);
    }

    // Stays 0 when the arrow picture cannot be loaded, which leaves the text the full width.
    float buttonWidth = 0.f;
    m_dropDownButton = CCScale9Sprite::create(dropDownButton);
    if (m_dropDownButton) {
        buttonWidth = m_dropDownButton->getOriginalSize().width;
        m_dropDownButton->setAnchorPoint(CCPoint(1.f, 0.5f));
        // The anchor is the arrow's right edge, placed half an arrow width inside the box: with w
        // 200 and an arrow of 30 it covers 155 to 185.
        m_dropDownButton->setPosition(CCPoint(w - buttonWidth / 2.f, h / 2.f));
        addChild(m_dropDownButton, 1);
    }

    const CCSize textSize(w - buttonWidth, h);
    KX9ScrollView* textView = KX9ScrollView::create(textSize, nullptr);
    if (!textView)
        return false;
    // The label never scrolls: an empty container would let a drag push it
    // out of sight.
    textView->getContainer()->setContentSize(textSize);
    m_label->setAnchorPoint(CCPoint(0.f, 0.5f));
    m_label->setPosition(CCPoint(kLabelIndent, h / 2.f));
    textView->addChild(m_label, 1);

    // The list layer gets the addresses of the members, not of the parameters, which may be gone
    // once this call returns.
    m_listLayer =
        KX9ComboBoxTableViewLayer::create(this, &m_items, &m_labels, cellBackground, inset, fontSize, fontFile, size);
    if (!m_listLayer)
        return false;
    m_listLayer->retain();

    // The height counts display labels, not items: 4 labels at h 40 give a table of 162 and,
    // further down, a background of 164.
    const float rows = static_cast<float>(m_labels.size());
    m_tableView = CCTableView::create(m_listLayer, CCSize(w, rows * h + 2.f));
    if (!m_tableView)
        return false;
    m_tableView->retain();
    m_tableView->setDelegate(this);
    m_tableView->setBounceable(false);
    m_tableView->setVerticalFillOrder(kCCTableViewFillTopDown);
    m_tableView->setPosition(CCPoint(2.f, 0.f));
    // The data source, delegate and fill order are in place before the rows are built.
    m_tableView->reloadData();

    // Stays 0 by 0 when the picture cannot be loaded.
    CCSize listImage;
    if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(listBackground ? listBackground : ""))
        listImage = texture->getContentSize();
    m_listBackground = CCScale9Sprite::create(
        listBackground ? listBackground : "", CCRect(0.f, 0.f, listImage.width, listImage.height),
        CCRect(inset, inset, listImage.width - inset, listImage.height - inset));
    if (!m_listBackground) {
        // Without its picture the list still needs a node to hang from.
        m_listBackground = CCScale9Sprite::create();
        if (!m_listBackground)
            return false;
    }
    m_listBackground->setContentSize(CCSize(w, rows * h + 4.f));
    m_listBackground->addChild(m_tableView, kTableZ);
    // Opening down puts the list's top-left corner at the box's lower-left corner, so it hangs
    // below. Any other value puts its lower-left corner at height h, so it stands on the box.
    if (openDirection == kOpenDown) {
        m_listBackground->setAnchorPoint(CCPoint(0.f, 1.f));
        m_listBackground->setPosition(CCPointZero);
    } else {
        m_listBackground->setAnchorPoint(CCPointZero);
        m_listBackground->setPosition(CCPoint(0.f, h));
    }
    // Both flags are cleared, because hiding the parent leaves the table's own isVisible true.
    // setOpen switches the two together for the same reason.
    m_listBackground->setVisible(false);
    m_tableView->setVisible(false);

    addChild(textView, 1);
    addChild(m_listBackground, kListZ);
    // CCLayer::init gives the layer the window's size; the box's own size is needed where worldBox
    // measures the box itself.
    setContentSize(size);
    setTouchPriority(1);
    setTouchEnabled(true);
    return true;
}

// --- Look ------------------------------------------------------------------------

void KX9ComboBox::setLabelText(const std::string& text)
{
    // The label is a bitmap-font or a TrueType one, held as a plain node; both take text through
    // CCLabelProtocol.
    if (auto* label = dynamic_cast<CCLabelProtocol*>(m_label))
        label->setString(text.c_str());
}

std::string KX9ComboBox::getLabelText() const
{
    const auto* label = dynamic_cast<const CCLabelProtocol*>(m_label);
    return label ? label->getString() : std::string();
}

void KX9ComboBox::showValue(const std::string& value)
{
    const auto label = m_labels.find(value);
    setLabelText(label != m_labels.end() ? label->second : value);
}

void KX9ComboBox::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setTouchEnabled(enabled);
    const GLubyte opacity = enabled ? kEnabledOpacity : kDisabledOpacity;
    if (m_mainBackground)
        m_mainBackground->setOpacity(opacity);
    if (m_dropDownButton)
        m_dropDownButton->setOpacity(opacity);
    // Only the text changes: value and index survive disabling. Enabling does not bring the text
    // back, so the caller shows a value again.
    if (!enabled)
        showValue("");
}

// --- List ------------------------------------------------------------------------

bool KX9ComboBox::isOpen() const
{
    return m_listBackground && m_listBackground->isVisible();
}

void KX9ComboBox::setOpen(bool open)
{
    // Before a successful init there is no list to switch.
    if (!m_listBackground || !m_tableView)
        return;
    m_listBackground->setVisible(open);
    m_tableView->setVisible(open);
    // The box's own z order is read at each opening and given to list and table on closing; before
    // the first opening it is 0. While open, both sit at 150, which ranks them among their
    // siblings only, not against nodes outside the box.
    if (open)
        m_savedZOrder = getZOrder();
    const int z = open ? kOpenZOrder : m_savedZOrder;
    m_listBackground->setZOrder(z);
    m_tableView->setZOrder(z);
}

// A callback without arguments, as CCCallFunc needs.
void KX9ComboBox::closeList()
{
    setOpen(false);
}

// --- Touches ---------------------------------------------------------------------

void KX9ComboBox::registerWithTouchDispatcher()
{
    // Lower numbers are served first, so the table at 0 sees a touch before the box does. The last
    // argument makes the box swallow the touches it claims.
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 1, true);
}

bool KX9ComboBox::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!m_enabled)
        return false;
    // The box is tested before the list, so a touch where both meet toggles. Returning false lets
    // the touch travel on to later delegates; only a touch on the open list is claimed, which
    // keeps it from reaching controls underneath.
    const CCPoint location = touch->getLocation();
    const CCRect main = m_mainBackground ? worldBox(m_mainBackground) : worldBox(this);
    if (main.containsPoint(location)) {
        setOpen(!isOpen());
        return false;
    }
    if (isOpen() && worldBox(m_listBackground).containsPoint(location))
        return true;
    setOpen(false);
    return false;
}

void KX9ComboBox::tableCellTouched(CCTableView* table, CCTableViewCell* cell)
{
    (void)table;
    if (!cell)
        return;
    // The text is copied from the tapped cell, so the box shows exactly what the row showed.
    if (auto* label = dynamic_cast<CCLabelProtocol*>(cell->getChildByTag(KX9ComboBoxTableViewLayer::kCellLabelTag)))
        setLabelText(label->getString());
    const unsigned int index = cell->getIdx();
    // Label and index are updated before setValue, so an override already sees the new choice. An
    // index past the items is stored but sends no value.
    m_selectedIndex = static_cast<int>(index);
    if (index < m_items.size())
        setValue(m_items[index]);
    // The action runs on the box, so removing the box with cleanup also cancels the closing. A
    // second tap within the delay merely closes twice, as closeList does not toggle.
    runAction(CCSequence::create(CCDelayTime::create(kCloseDelay),
                                 CCCallFunc::create(this, callfunc_selector(KX9ComboBox::closeList)), nullptr));
}

// Scrolling the list affects neither the choice nor whether the list is open.
void KX9ComboBox::scrollViewDidScroll(CCScrollView* view)
{
    (void)view;
}

void KX9ComboBox::scrollViewDidZoom(CCScrollView* view)
{
    (void)view;
}

void KX9ComboBox::tableCellHighlight(CCTableView* table, CCTableViewCell* cell)
{
    (void)table;
    (void)cell;
}

void KX9ComboBox::tableCellUnhighlight(CCTableView* table, CCTableViewCell* cell)
{
    (void)table;
    (void)cell;
}

void KX9ComboBox::tableCellWillRecycle(CCTableView* table, CCTableViewCell* cell)
{
    (void)table;
    (void)cell;
}
