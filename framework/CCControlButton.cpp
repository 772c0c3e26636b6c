/*
 * Keeps a map per kind of part (title, title colour, label, background) keyed by control state,
 * and turns the entries for m_eState into what is shown. The part setters change a map and finish
 * in needsLayout, which decides visibility, text, sizes and positions. Touch handlers go through
 * setHighlighted, which picks the state, lays out and starts the zoom, and then send the control
 * event. The maps own the references; m_titleLabel and m_backgroundSprite merely point into them,
 * so a part has to leave through dropPart, which clears those pointers before releasing.
 */
#include "framework/CCControlButton.h"

#include "framework/CCLabelProtocol.h"
#include "framework/CCLabelTTF.h"
#include "framework/CCScale9Sprite.h"
#include "framework/CCScaleTo.h"
#include "framework/CCTouch.h"

#include <algorithm>
#include <typeinfo>

USING_NS_CC;

NS_CC_EXT_BEGIN

namespace {

// Matches the exact key first, then the normal state, and gives null when neither has an entry.
// The null result needs a map of pointers, so title colours do their own lookup.
template <typename Map>
typename Map::mapped_type forStateOrNormal(const Map& map, CCControlState state)
{
    auto it = map.find(state);
    if (it == map.end())
        it = map.find(CCControlStateNormal);
    return it == map.end() ? nullptr : it->second;
}

} // namespace

CCControlButton* CCControlButton::create()
{
    return ccCreate<CCControlButton>([](CCControlButton* button) { return button->init(); });
}

CCControlButton* CCControlButton::create(CCNode* label, CCScale9Sprite* backgroundSprite)
{
    return ccCreate<CCControlButton>([label, backgroundSprite](CCControlButton* button) {
        return button->initWithLabelAndBackgroundSprite(label, backgroundSprite);
    });
}

CCControlButton* CCControlButton::create(CCScale9Sprite* backgroundSprite)
{
    return ccCreate<CCControlButton>(
        [backgroundSprite](CCControlButton* button) { return button->initWithBackgroundSprite(backgroundSprite); });
}

CCControlButton* CCControlButton::create(const char* title, const char* fontName, float fontSize)
{
    return ccCreate<CCControlButton>([&](CCControlButton* button) {
        return button->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize);
    });
}

CCControlButton::CCControlButton() = default;

// A node registered for two states was retained twice, once per map entry, so it is released once
// per entry here. The shown label and background hold no reference of their own and are not
// released.
CCControlButton::~CCControlButton()
{
    for (auto& entry : m_titles)
        entry.second->release();
    for (auto& entry : m_titleLabels)
        entry.second->release();
    for (auto& entry : m_backgroundSprites)
        entry.second->release();
    CC_SAFE_RELEASE(m_currentTitle);
}

bool CCControlButton::init()
{
    return initWithLabelAndBackgroundSprite(nullptr, nullptr);
}

bool CCControlButton::initWithLabelAndBackgroundSprite(CCNode* label, CCScale9Sprite* backgroundSprite)
{
    if (!CCControl::init())
        return false;
    // Holds layout off while the parts go in: the setters below call needsLayout, which returns at
    // once until the flag is set again, so a single pass at the end sees the complete button.
    m_parentInited = false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setContentSize(CCSizeZero);
    m_isPushed = false;
    m_zoomOnTouchDown = true;
    m_doesAdjustBackgroundImage = true;
    m_preferredSize = CCSizeZero;
    m_labelAnchorPoint = CCPoint(0.5f, 0.5f);
    if (label) {
        // Text and colour are copied out of the label because layout writes the title and title
        // colour back into it. Without this a label reading "Play" would be blanked and turned
        // white by the first pass.
        if (auto* text = dynamic_cast<CCLabelProtocol*>(label))
            setTitleForState(CCString::create(text->getString()), CCControlStateNormal);
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(label))
            setTitleColorForState(rgba->getColor(), CCControlStateNormal);
        setTitleLabelForState(label, CCControlStateNormal);
    }
    if (backgroundSprite)
        setBackgroundSpriteForState(backgroundSprite, CCControlStateNormal);
    m_parentInited = true;
    needsLayout();
    return true;
}

bool CCControlButton::initWithBackgroundSprite(CCScale9Sprite* backgroundSprite)
{
    // The empty label gives titles set later something to appear in; with a null label,
    // setTitleForState would change nothing on screen.
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create("", "Arial", 30.f), backgroundSprite);
}

bool CCControlButton::initWithTitleAndFontNameAndFontSize(const char* title, const char* fontName, float fontSize)
{
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create(title, fontName, fontSize), CCScale9Sprite::create());
}

// --- Per-state parts ------------------------------------------------------------

CCString* CCControlButton::getTitleForState(CCControlState state)
{
    return forStateOrNormal(m_titles, state);
}

// Retains the new title before releasing the old one, so passing the same object again is
// harmless. A null title removes the state's entry, after which the state shows the normal title.
void CCControlButton::setTitleForState(CCString* title, CCControlState state)
{
    if (title)
        title->retain();
    if (const auto it = m_titles.find(state); it != m_titles.end()) {
        it->second->release();
        m_titles.erase(it);
    }
    if (title)
        m_titles[state] = title;
    needsLayout();
}

const ccColor3B CCControlButton::getTitleColorForState(CCControlState state)
{
    auto it = m_titleColors.find(state);
    if (it == m_titleColors.end())
        it = m_titleColors.find(CCControlStateNormal);
    // White is the last resort, when neither the state nor normal has a colour.
    return it == m_titleColors.end() ? ccWHITE : it->second;
}

void CCControlButton::setTitleColorForState(ccColor3B color, CCControlState state)
{
    m_titleColors[state] = color;
    needsLayout();
}

CCNode* CCControlButton::getTitleLabelForState(CCControlState state)
{
    return forStateOrNormal(m_titleLabels, state);
}

// One node may serve several states, so both maps are searched before it is taken off the button.
bool CCControlButton::isPartInUse(const CCNode* part) const
{
    for (const auto& entry : m_titleLabels)
        if (entry.second == part)
            return true;
    for (const auto& entry : m_backgroundSprites)
        if (entry.second == part)
            return true;
    return false;
}

// Gives up one map entry's reference. The caller must erase that entry first, or isPartInUse would
// still find it and the node would stay a child. If a label serves normal and selected and is
// replaced for selected, it remains a child because normal still lists it. The release comes last,
// as it may destroy the node.
void CCControlButton::dropPart(CCNode* part)
{
    if (part == m_titleLabel)
        m_titleLabel = nullptr;
    if (part == m_backgroundSprite)
        m_backgroundSprite = nullptr;
    if (!isPartInUse(part) && part->getParent() == this)
        removeChild(part, true);
    part->release();
}

void CCControlButton::setTitleLabelForState(CCNode* label, CCControlState state)
{
    // Setting the label a state already has needs no second retain; it just lays out again.
    if (label && m_titleLabels.count(state) && m_titleLabels[state] == label) {
        needsLayout();
        return;
    }
    if (label)
        label->retain();
    if (const auto it = m_titleLabels.find(state); it != m_titleLabels.end()) {
        CCNode* old = it->second;
        m_titleLabels.erase(it);
        dropPart(old);
    }
    if (label) {
        m_titleLabels[state] = label;
        // A label that already serves another state is a child and must not be added twice. A new
        // one starts hidden until layout picks it.
        if (label->getParent() != this) {
            label->setVisible(false);
            addChild(label, 1);
        }
    }
    needsLayout();
}

CCScale9Sprite* CCControlButton::getBackgroundSpriteForState(CCControlState state)
{
    return forStateOrNormal(m_backgroundSprites, state);
}

void CCControlButton::setBackgroundSpriteForState(CCScale9Sprite* sprite, CCControlState state)
{
    // The same shortcut as for labels: the entry already holds its reference.
    if (sprite && m_backgroundSprites.count(state) && m_backgroundSprites[state] == sprite) {
        needsLayout();
        return;
    }
    if (sprite)
        sprite->retain();
    if (const auto it = m_backgroundSprites.find(state); it != m_backgroundSprites.end()) {
        CCScale9Sprite* old = it->second;
        m_backgroundSprites.erase(it);
        dropPart(old);
    }
    if (sprite) {
        m_backgroundSprites[state] = sprite;
        if (sprite->getParent() != this) {
            sprite->setVisible(false);
            addChild(sprite, 0);
        }
        // A background added after setPreferredSize gets that size now, even if its state is not
        // the current one.
        if (m_preferredSize.width > 0.f && m_preferredSize.height > 0.f)
            sprite->setPreferredSize(m_preferredSize);
    }
    needsLayout();
}

// --- Size and layout ------------------------------------------------------------

void CCControlButton::setPreferredSize(CCSize size)
{
    m_preferredSize = size;
    // One side at zero or below is enough to return to wrapping: (200, 0) wraps, while (200, 60)
    // fixes the size for the backgrounds of all states.
    if (size.width <= 0.f || size.height <= 0.f) {
        m_doesAdjustBackgroundImage = true;
    } else {
        m_doesAdjustBackgroundImage = false;
        for (auto& entry : m_backgroundSprites)
            entry.second->setPreferredSize(size);
    }
    needsLayout();
}

void CCControlButton::setAdjustBackgroundImage(bool adjust)
{
    // True makes the background wrap the label even while a preferred size is stored; false
    // without a preferred size leaves the background at the size it has.
    m_doesAdjustBackgroundImage = adjust;
    needsLayout();
}

void CCControlButton::setLabelAnchorPoint(CCPoint anchor)
{
    m_labelAnchorPoint = anchor;
    needsLayout();
}

void CCControlButton::setMargins(int marginH, int marginV)
{
    m_marginH = marginH;
    m_marginV = marginV;
    needsLayout();
}

void CCControlButton::needsLayout()
{
    if (!m_parentInited)
        return;
    // Everything is hidden before the current parts are shown, because a node shared between
    // states would otherwise be hidden again by its other entry.
    for (auto& entry : m_titleLabels)
        entry.second->setVisible(false);
    for (auto& entry : m_backgroundSprites)
        entry.second->setVisible(false);

    CCString* title = getTitleForState(m_eState);
    // Retain comes before release because the new and the old title may be the same object.
    CC_SAFE_RETAIN(title);
    CC_SAFE_RELEASE(m_currentTitle);
    m_currentTitle = title;
    m_currentTitleColor = getTitleColorForState(m_eState);

    m_titleLabel = getTitleLabelForState(m_eState);
    CCSize labelSize;
    if (m_titleLabel) {
        // The text is rewritten on each pass, so a string set directly on the label lasts only
        // until the next layout; lasting changes go through setTitleForState.
        if (auto* text = dynamic_cast<CCLabelProtocol*>(m_titleLabel))
            text->setString(title ? title->getCString() : "");
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(m_titleLabel))
            rgba->setColor(m_currentTitleColor);
        m_titleLabel->setAnchorPoint(m_labelAnchorPoint);
        m_titleLabel->setVisible(true);
        // Measured after the text is set, since the box depends on it.
        labelSize = m_titleLabel->boundingBox().size;
    }

    m_backgroundSprite = getBackgroundSpriteForState(m_eState);
    CCSize backgroundSize;
    const bool hasPreferredSize = m_preferredSize.width > 0.f && m_preferredSize.height > 0.f;
    if (m_backgroundSprite) {
        // Wrapping wins over a stored preferred size. With the default margins of 24 and 12, a 100
        // x 20 label gives a 148 x 44 background.
        if (m_doesAdjustBackgroundImage)
            m_backgroundSprite->setPreferredSize(CCSize(labelSize.width + 2.f * static_cast<float>(m_marginH),
                                                        labelSize.height + 2.f * static_cast<float>(m_marginV)));
        else if (hasPreferredSize)
            m_backgroundSprite->setPreferredSize(m_preferredSize);
        m_backgroundSprite->setVisible(true);
        backgroundSize = m_backgroundSprite->boundingBox().size;
    } else if (hasPreferredSize && !m_doesAdjustBackgroundImage) {
        // Without a sprite the preferred size still counts towards the content size, and so
        // towards the area that takes touches.
        backgroundSize = m_preferredSize;
    }

    // Width and height are chosen separately: a 100 x 20 label on an 80 x 44 background gives 100
    // x 44, with both centred at (50, 22).
    const CCSize size(std::max(labelSize.width, backgroundSize.width),
                      std::max(labelSize.height, backgroundSize.height));
    setContentSize(size);
    const CCPoint centre(size.width / 2.f, size.height / 2.f);
    if (m_titleLabel)
        m_titleLabel->setPosition(centre);
    if (m_backgroundSprite)
        m_backgroundSprite->setPosition(centre);
}

// --- State ----------------------------------------------------------------------

void CCControlButton::setSelected(bool selected)
{
    // The state is set before the base call, because the base asks for a layout and that reads
    // m_eState. Deselecting a disabled button returns it to disabled, not normal.
    m_eState = selected ? CCControlStateSelected : (m_bEnabled ? CCControlStateNormal : CCControlStateDisabled);
    CCControl::setSelected(selected);
}

void CCControlButton::setHighlighted(bool highlighted)
{
    m_eState = highlighted ? CCControlStateHighlighted : CCControlStateNormal;
    CCControl::setHighlighted(highlighted);
    // Stops a zoom still running, so that two actions do not pull the scale towards different
    // values.
    stopActionByTag(kZoomActionTag);
    needsLayout();
    if (m_zoomOnTouchDown) {
        // Reads the flag the base call has just stored, so the base call has to come first.
        const float scale = isHighlighted() && isEnabled() && !isSelected() ? 1.1f : 1.0f;
        CCAction* zoom = CCScaleTo::create(0.05f, scale);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

// --- Touch ----------------------------------------------------------------------

bool CCControlButton::ccTouchBegan(CCTouch* touch, CCEvent*)
{
    // Returning false leaves the touch unclaimed, so its later moves and end do not come here.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents())
        return false;
    m_isPushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(CCControlEventTouchDown);
    return true;
}

void CCControlButton::ccTouchMoved(CCTouch* touch, CCEvent*)
{
    // A handler may disable or select the button in the middle of a touch; the highlight is then
    // dropped and this move sends no drag event.
    if (!isEnabled() || !m_isPushed || isSelected()) {
        if (isHighlighted())
            setHighlighted(false);
        return;
    }
    // The highlight flag remembers whether the previous move was inside. A finger that goes out,
    // moves on outside and comes back therefore sends drag exit, drag outside, drag enter.
    const bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(CCControlEventTouchDragEnter);
    } else if (inside) {
        sendActionsForControlEvents(CCControlEventTouchDragInside);
    } else if (isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(CCControlEventTouchDragExit);
    } else {
        sendActionsForControlEvents(CCControlEventTouchDragOutside);
    }
}

void CCControlButton::ccTouchEnded(CCTouch* touch, CCEvent*)
{
    // The pushed flag lasts from the claim to the end or cancel wherever the finger goes, unlike
    // the highlight, which follows it in and out.
    m_isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(isTouchInside(touch) ? CCControlEventTouchUpInside : CCControlEventTouchUpOutside);
}

void CCControlButton::ccTouchCancelled(CCTouch*, CCEvent*)
{
    m_isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(CCControlEventTouchCancel);
}

bool CCControlButton::drawsThroughBackendOnly() const
{
    // Compares the exact dynamic type, so a subclass answers false unless it overrides this, as it
    // may draw in its own way.
    return typeid(*this) == typeid(CCControlButton);
}

NS_CC_EXT_END
