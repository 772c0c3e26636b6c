/*
 * Shows short messages in a centred box that fades out by itself unless told to stay.
 * showMessage() turns its flags into the look of the box and a Message, which display() puts up at
 * once or parks in m_pending while a fade is running. The end of a fade leads to onFadeDone(),
 * which shows the parked message or carries out a postponed hide. The count of the box's own
 * running actions is what tells whether a fade is under way.
 */
#include "widgets/KX9MessageBox.h"

#include "widgets/Utf8Text.h"

#include "framework/cocos-ext.h"

#include <climits>
#include <cstdio>

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

const char* const kFont = "Fonts/HelNeueLight30.fnt";
const char* const kDefaultBackground = "Common/Button.png";
const char* const kTransparentBackground = "Common/ButtonTransparent.png";
constexpr int kTouchPriority = INT_MIN + 1;
constexpr int kZOrder = INT_MAX;
constexpr GLubyte kShownOpacity = 240;
constexpr float kFadeDuration = 1.f;
constexpr float kWidthFactor = 1.15f;
constexpr float kHeight = 240.f;
constexpr int kBusyFrames = 12;
constexpr float kBusyCycle = 1.5f;

} // namespace

KX9MessageBox* KX9MessageBox::create(const char* text, CCScale9Sprite* background)
{
    return ccCreate<KX9MessageBox>([&](KX9MessageBox* box) { return box->build(text, background); });
}

KX9MessageBox::KX9MessageBox() = default;

KX9MessageBox::~KX9MessageBox()
{
    CC_SAFE_RELEASE(m_normalBackground);
}

bool KX9MessageBox::build(const char* text, CCScale9Sprite* background)
{
    CCEGLView* view = CCEGLView::existingView();
    const CCSize design = view ? view->getDesignResolutionSize() : CCDirector::sharedDirector()->getWinSize();
    setZOrder(kZOrder);

    m_normalBackground = background ? background : CCScale9Sprite::create(kDefaultBackground);
    // The box keeps its own reference, because swapping in the transparent background makes the
    // button let go of this one, and showMessage() needs it again later.
    CC_SAFE_RETAIN(m_normalBackground);
    if (!initWithLabelAndBackgroundSprite(CCLabelBMFont::create(text ? text : "", kFont), m_normalBackground))
        return false;
    // Anchored at a quarter of its height, the text sits mostly above the middle and leaves room
    // below for the busy sprite.
    setLabelAnchorPoint(CCPoint(0.5f, 0.25f));

    setZoomOnTouchDown(false);
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    setPreferredSize(CCSize(design.width / 2.f * kWidthFactor, kHeight));
    setPosition(CCPoint(design.width / 2.f, design.height / 2.f));

    m_busySprite = CCSprite::create();
    if (!m_busySprite)
        return false;
    // Needs the size set just before: a height of 240 puts the sprite at y = 60.
    m_busySprite->setPosition(CCPoint(getContentSize().width / 2.f, getContentSize().height / 4.f));
    CCAnimation* animation = CCAnimation::create();
    for (int frame = 1; frame <= kBusyFrames; ++frame) {
        char name[64];
        std::snprintf(name, sizeof name, "Common/BusyProgressFrame%d.png", frame);
        animation->addSpriteFrameWithFileName(name);
    }
    // 1.5 s over 12 frames gives 0.125 s a frame.
    animation->setDelayPerUnit(kBusyCycle / static_cast<float>(kBusyFrames));
    animation->setRestoreOriginalFrame(true);
    // The endless animation runs on the sprite, not on the box. On the box it would count as a
    // running action, and a queued message or a postponed hide would wait forever.
    m_busySprite->runAction(CCRepeatForever::create(CCAnimate::create(animation)));
    m_busySprite->setVisible(false);
    addChild(m_busySprite, 1);
    return true;
}

void KX9MessageBox::showMessage(const std::string& text, int flags, float shownFor)
{
    m_blocking = (flags & kBlocking) != 0;
    m_active = true;
    if (flags & kTransparent)
        setBackgroundSpriteForState(CCScale9Sprite::create(kTransparentBackground), CCControlStateNormal);
    else
        setBackgroundSpriteForState(m_normalBackground, CCControlStateNormal);
    m_busySprite->setVisible((flags & kBusy) != 0);
    // Only text and timing can be queued; the background, the busy sprite and the blocking set
    // above apply at once. A negative time counts as 0, which starts the fade without a delay.
    display(Message{(flags & kWhole) != 0 ? text : Utf8Text::shortened(text, kMaxCharacters),
                    (flags & kPersistent) == 0, shownFor > 0.f ? shownFor : 0.f},
            (flags & kQueued) != 0);
}

void KX9MessageBox::display(const Message& message, bool queueing)
{
    // There is one waiting place, so a later queued message replaces an earlier one. A persistent
    // message runs no action, so a queued one takes over from it immediately.
    if (queueing && numberOfRunningActions() > 0) {
        m_pending = std::make_unique<Message>(message);
        return;
    }
    setOpacity(kShownOpacity);
    setVisible(true);
    stopActionByTag(kFadeActionTag);
    if (message.fade) {
        CCFiniteTimeAction* fadeOut = CCFadeOut::create(kFadeDuration);
        // A time of 2 s gives a wait of 2 s and a fade of 1 s, so onFadeDone() runs after 3 s.
        if (message.shownFor > 0.f)
            fadeOut = CCSequence::create(CCDelayTime::create(message.shownFor), fadeOut, nullptr);
        CCAction* fade = CCSequence::create(
            fadeOut, CCCallFunc::create(this, callfunc_selector(KX9MessageBox::onFadeDone)), nullptr);
        fade->setTag(kFadeActionTag);
        runAction(fade);
    }
    setTitleForState(CCString::create(message.text), CCControlStateNormal);
}

// A waiting message goes before a requested hide. The request stays set meanwhile and is met when
// a later fade ends with nothing waiting.
void KX9MessageBox::onFadeDone()
{
    if (m_pending) {
        // The fade that ends here would still count as running: display
        // without asking.
        const std::unique_ptr<Message> next = std::move(m_pending);
        display(*next, false);
    } else if (m_hideRequested) {
        m_hideRequested = false;
        hideNow();
    }
}

void KX9MessageBox::hide(bool afterFade)
{
    // With no fade running there would be no onFadeDone() to carry out the request, so the box is
    // hidden right away.
    if (afterFade && numberOfRunningActions() > 0) {
        m_hideRequested = true;
        return;
    }
    hideNow();
}

void KX9MessageBox::hideNow()
{
    setVisible(false);
    m_active = false;
}

void KX9MessageBox::registerWithTouchDispatcher()
{
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

bool KX9MessageBox::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)touch;
    (void)event;
    // Claiming the touch is what blocks the screen below, as the delegate swallows what it claims.
    // A box that is hidden or not blocking lets the touch pass on.
    return m_active && m_blocking;
}
