/*
 * Builds a modal box once, hidden, and then shows and hides it as often as its owner asks. Touches
 * arrive at the dialog, which offers them to its buttons and text box and remembers the takers for
 * the rest of the touch. Their events meet in onPart(), which may close the dialog to further
 * answers before it calls the owner. The flags m_shown and m_answered decide together whether a
 * press still counts; show() resets the second, and waitForAnswer() reopens an answered dialog
 * without hiding it.
 */
#include "widgets/KX9Dialog.h"

#include "widgets/KX9Colours.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9MessageBox.h"
#include "widgets/KX9TextBox.h"
#include "widgets/MakeButton.h"

#include "framework/cocos-ext.h"

#include <algorithm>
#include <climits>

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

const char* const kFont = "Fonts/HelMid24pt.fnt";
constexpr int kTouchPriority = INT_MIN + 1;
constexpr float kFadeDuration = 1.f;
constexpr GLubyte kShownOpacity = 170;
constexpr float kTitleTopGap = 33.f;
// 20 points each side: a title as wide as "Enter manual device IP address" fits one line.
constexpr float kTitleSideRoom = 40.f;
constexpr float kButtonY = 33.f;
constexpr float kButtonGap = 12.5f;
constexpr float kButtonWidth = 130.f;
constexpr float kShadowOffset = 4.f;
constexpr GLubyte kShadowOpacity = 30;
const ccColor3B kShadowColour = {20, 20, 20};
// The height works out to 8 + 24 = 32.
const CCSize kTextBoxSize(285.f, 24.f / 3.f + 24.f);
constexpr float kTextBoxY = 122.f;
constexpr float kTextBoxFontSize = 24.f;
constexpr float kTextBoxMargin = 2.f;
const ccColor3B kWhite = {255, 255, 255};

} // namespace

KX9Dialog* KX9Dialog::create(CCObject* target, const CCPoint& position, SEL_CCControlHandler selector, int okTag,
                             int cancelTag, int textBoxTag, const char* title, const char* placeholder, int inputType,
                             int z)
{
    return ccCreate<KX9Dialog>([&](KX9Dialog* dialog) {
        return dialog->build(target, position, selector, okTag, cancelTag, textBoxTag, title, placeholder, inputType,
                             z);
    });
}

KX9Dialog::KX9Dialog() = default;
KX9Dialog::~KX9Dialog() = default;

bool KX9Dialog::build(CCObject* target, const CCPoint& position, SEL_CCControlHandler selector, int okTag,
                      int cancelTag, int textBoxTag, const char* title, const char* placeholder, int inputType, int z)
{
    m_noTextBox = textBoxTag == kNoTextBox;
    m_target = target;
    m_selector = selector;
    const SEL_CCControlHandler part = cccontrol_selector(KX9Dialog::onPart);
    const float w = m_noTextBox ? 400.f : 450.f;
    const float h = m_noTextBox ? 175.f : 225.f;
    if (!CCLayerColor::init())
        return false;

    setZOrder(z);
    CCEGLView* view = CCEGLView::existingView();
    setContentSize(view ? view->getDesignResolutionSize() : CCDirector::sharedDirector()->getWinSize());
    // Fully clear until show() fades the layer in; the cascade set below hands the opacity on to
    // the box.
    setOpacity(0);
    setColor(kTableHeaderColor);
    setCascadeOpacityEnabled(true);

    m_background = CCLayerColor::create(ccc4(0, 0, 0, 255), w, h);
    if (!m_background)
        return false;
    // With the anchor honoured, the position is the centre of the box, so a later setHeight()
    // grows it equally up and down.
    m_background->ignoreAnchorPointForPosition(false);
    m_background->setPosition(position);
    m_background->setContentSize(CCSize(w, h));
    m_background->setColor(kRowColorOdd);
    m_background->setVisible(false);
    addChild(m_background, z, kBoxTag);

    m_shadow = CCLayerColor::create(ccc4(0, 0, 0, 255), w, h);
    if (!m_shadow)
        return false;
    m_shadow->setAnchorPoint(CCPointZero);
    m_shadow->setPosition(CCPoint(-kShadowOffset, -kShadowOffset));
    m_shadow->setContentSize(CCSize(w, h));
    m_shadow->setOpacity(kShadowOpacity);
    m_shadow->setColor(kShadowColour);
    // One step below z, so the title and the text box, both added at z, draw over the shadow.
    m_background->addChild(m_shadow, z - 1, kShadowTag);

    // The title wraps at 360 in the 400 wide box and at 410 in the 450 wide one.
    m_titleLabel = CCLabelBMFont::create(title ? title : "", kFont, w - kTitleSideRoom, kCCTextAlignmentCenter);
    if (m_titleLabel) {
        m_titleLabel->setAnchorPoint(CCPoint(0.5f, 1.f));
        m_background->addChild(m_titleLabel, z);
        placeTitle();
    }

    // OK is anchored at its right edge and Cancel at its left, so the gap stays centred whatever
    // the button width. In the 400 wide box the edges lie at 187.5 and 212.5, 25 apart.
    m_okButton = makeControlButton(m_background, "OK", w / 2.f - kButtonGap, kButtonY, part, this, okTag,
                                   kButtonWidth, z, true);
    if (m_okButton)
        m_okButton->setAnchorPoint(CCPoint(1.f, 0.f));
    m_cancelButton = makeControlButton(m_background, "Cancel", w / 2.f + kButtonGap, kButtonY, part, this,
                                       cancelTag, kButtonWidth, z, true);
    if (m_cancelButton) {
        m_cancelButton->setBackgroundSpriteForState(CCScale9Sprite::create("Common/Button.png"),
                                                    CCControlStateNormal);
        m_cancelButton->setAnchorPoint(CCPointZero);
    }

    if (!m_noTextBox) {
        m_textBox = KX9TextBox::create(kRowColorEven, placeholder, kTextBoxSize, kCCTextAlignmentLeft, kFont, kFont,
                                       kTextBoxFontSize, kTextBoxMargin, kWhite, kSeparatorColor);
        if (m_textBox) {
            m_textBox->setAnchorPoint(CCPoint(0.5f, 0.5f));
            m_textBox->setPosition(CCPoint(w / 2.f, kTextBoxY));
            m_textBox->setInputType(inputType);
            // A return in the text box takes the same path as a button press, so the one-answer
            // rule covers it too.
            m_textBox->addTargetWithActionForEvents(this, part, KX9TextBox::kEventReturn);
            m_background->addChild(m_textBox, z, textBoxTag);
        }
    }
    // Hidden: nothing of it may take a touch yet.
    setParts(false);
    return true;
}

// The title hangs by its top edge, 33 below the top of the box: at y = 192 for a height of 225. A
// child's position does not follow its parent's height, so this has to run again after each change
// of it.
void KX9Dialog::placeTitle()
{
    if (m_titleLabel && m_background) {
        const CCSize& box = m_background->getContentSize();
        m_titleLabel->setPosition(CCPoint(box.width / 2.f, box.height - kTitleTopGap));
    }
}

void KX9Dialog::setParts(bool active)
{
    setTouchEnabled(active);
    setAnswerParts(active);
}

// Leaves the layer's own touch setting alone, which lets onPart() shut the answering parts while
// the dialog goes on swallowing touches. Disabled buttons also dim, since
// KX9ControlButton::setEnabled() lowers their opacity.
void KX9Dialog::setAnswerParts(bool active)
{
    if (m_okButton)
        m_okButton->setEnabled(active);
    if (m_cancelButton)
        m_cancelButton->setEnabled(active);
    if (m_textBox)
        m_textBox->setTouchEnabled(active);
}

void KX9Dialog::onPart(CCObject* sender, CCControlEvent event)
{
    if (m_oneAnswer) {
        if (!isWaitingForAnswer())
            return;
        // Taken: nothing more of it counts until the owner asks again. The
        // dialog itself still takes every touch, so nothing below it does.
        m_answered = true;
        setAnswerParts(false);
        if (m_textBox)
            m_textBox->setFocused(false);
    }
    // The owner is called last, with the answer already marked as taken. It may therefore call
    // show() or waitForAnswer() from its handler, and nothing here overwrites the state they set.
    if (m_target && m_selector)
        (m_target->*m_selector)(sender, event);
}

void KX9Dialog::waitForAnswer()
{
    // Does nothing unless an answer has been taken in this showing, so a call on a hidden or still
    // waiting dialog cannot switch its parts on.
    if (!m_shown || !m_answered)
        return;
    m_answered = false;
    setAnswerParts(true);
    if (m_textBox)
        m_textBox->setFocused(true);
}

void KX9Dialog::show(bool visible, const char* text, const char* title)
{
    m_shown = visible;
    m_answered = false;
    // Showing and hiding use the same tag, so a fade still under way is dropped and the new one
    // starts from the opacity reached so far.
    stopActionByTag(kFadeTag);
    if (!visible) {
        setParts(false);
        m_background->setVisible(false);
        // A hidden text box must not keep the keyboard.
        if (m_textBox)
            m_textBox->setFocused(false);
        // Only the dimming lingers for this second; the parts are already off and the box is
        // invisible.
        CCAction* fade = CCFadeTo::create(kFadeDuration, 0);
        fade->setTag(kFadeTag);
        runAction(fade);
        return;
    }
    // The message box registers at the same touch priority as the dialog, so a blocking one left
    // active would compete for the touches. Passing false hides it at once instead of after its
    // fade.
    if (m_messageBox)
        m_messageBox->hide(false);
    if (m_textBox) {
        // A null text and one the text box refuses both end in an empty box, not in the text of an
        // earlier showing.
        if (!text || !m_textBox->setString(text))
            m_textBox->setString("");
    }
    if (title && m_titleLabel)
        m_titleLabel->setString(title);
    setParts(true);
    CCAction* fade = CCFadeTo::create(kFadeDuration, kShownOpacity);
    fade->setTag(kFadeTag);
    runAction(fade);
    m_background->setVisible(true);
    if (m_textBox)
        m_textBox->setFocused(true);
}

std::string KX9Dialog::text() const
{
    return m_textBox ? m_textBox->getString() : std::string();
}

void KX9Dialog::clearText()
{
    if (m_textBox)
        m_textBox->setString("");
}

bool KX9Dialog::isInputValid() const
{
    return m_textBox && m_textBox->isTextValid();
}

void KX9Dialog::setPasswordMode(bool on)
{
    if (m_textBox)
        m_textBox->setPasswordMode(on);
}

void KX9Dialog::setHeight(float height)
{
    m_background->changeHeight(height);
    m_shadow->changeHeight(height);
    // The buttons and the text box are placed from the bottom edge and keep their distance to it;
    // the title is measured from the top and must be moved.
    placeTitle();
}

// --- Touches ---------------------------------------------------------------------

void KX9Dialog::registerWithTouchDispatcher()
{
    // The last argument makes the dispatcher swallow each touch that ccTouchBegan() claims.
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

bool KX9Dialog::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    m_claimers.clear();
    // Claimed but handed to no part: with the list of takers empty, the later moves and the end of
    // this touch reach nothing.
    if (!m_shown || m_answered)
        return true;
    retain();  // the owner may let go of the dialog in its handler
    for (CCTouchDelegate* part : std::initializer_list<CCTouchDelegate*>{m_okButton, m_cancelButton, m_textBox}) {
        // The loop does not stop at the first taker, so overlapping parts can both follow one
        // touch. A part that was not built is null and is skipped.
        if (part && part->ccTouchBegan(touch, event))
            m_claimers.push_back(part);
    }
    release();
    return true;
}

void KX9Dialog::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    if (!m_shown)
        return;
    retain();
    // Loops over a copy, because a handler reached through a part may change m_claimers in the
    // meantime.
    for (CCTouchDelegate* part : std::vector<CCTouchDelegate*>(m_claimers))
        part->ccTouchMoved(touch, event);
    release();
}

void KX9Dialog::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    // The list is emptied before any part hears the end, so an owner's handler that runs from here
    // finds no touch in progress.
    const std::vector<CCTouchDelegate*> claimers = std::move(m_claimers);
    m_claimers.clear();
    if (!m_shown)
        return;
    retain();
    for (CCTouchDelegate* part : claimers)
        part->ccTouchEnded(touch, event);
    release();
}

void KX9Dialog::ccTouchCancelled(CCTouch* touch, CCEvent* event)
{
    const std::vector<CCTouchDelegate*> claimers = std::move(m_claimers);
    m_claimers.clear();
    // There is no check of m_shown here: parts that took the touch hear of its cancelling even
    // after the dialog was hidden.
    retain();
    for (CCTouchDelegate* part : claimers)
        part->ccTouchCancelled(touch, event);
    release();
}
