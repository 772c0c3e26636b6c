#include "widgets/KX9TextBox.h"

#include "widgets/KX9ScrollView.h"

#include "framework/cocos2d.h"

#include <algorithm>
#include <array>

USING_NS_CC;
using cocos2d::extension::CCInvocation;
using cocos2d::extension::SEL_CCControlHandler;

KX9TextBox* KX9TextBox::s_focused = nullptr;

namespace {

constexpr float kUpdateInterval = 0.1f;
constexpr float kBlinkHalfPeriod = 0.3f;
constexpr float kKeyboardDuration = 0.1f;
constexpr int kBackgroundZ = 100000;
constexpr int kScrollViewZ = 100001;
constexpr int kCaretZ = 100002;
constexpr unsigned int kFirstEvent = 1;
constexpr unsigned int kLastEvent = 64;
// Used when the box is given neither a bitmap font nor a TrueType font name.
const char* const kDefaultFontName = "Arial";

// In the regular-expression library's default (Perl) syntax. In the URL
// pattern the hyphen after the range 0-9 is escaped: Perl reads it as a
// plain hyphen there, the library refuses the unescaped form.
const std::array<const char*, KX9TextBox::kInputTypeLast + 1> kPatterns = {
    nullptr,
    R"re((.*))re",
    R"re(^(0|[1-9][0-9]*)$)re",
    R"re([\-\+]?[0-9]*(\.[0-9]+)?)re",
    R"re([\+]?[0-9]{9,15})re",
    R"re(^([a-z0-9_\.-]+)@([\da-z\.-]+)\.([a-z\.]{2,6})$)re",
    R"re(((http|https|ftp|file)://)?[a-zA-Z0-9\-.]+.[a-zA-Z]{2,3}(:[a-zA-Z0-9])?/?([a-zA-Z0-9\-._\?,\'/\+&%\$#!\=~])[^.,)(\s]?)re",
    R"re(([0-9]{1,2}|1[0-9]{2}|2[0-4][0-9]|25[0-5])(\.)([0-9]{1,2}|1[0-9]{2}|2[0-4][0-9]|25[0-5])(\.)([0-9]{1,2}|1[0-9]{2}|2[0-4][0-9]|25[0-5])(\.)([0-9]{1,2}|1[0-9]{2}|2[0-4][0-9]|25[0-5]))re",
    R"re(([0-9]{1,2}|1[0-9]{2}|2[0-4][0-9]|25[0-5])(\.)([0-9]{1,2}|1[0-9]{2}|2[0-4][0-9]|25[0-5])(\.)([0-9]{1,2}|1[0-9]{2}|2[0-4][0-9]|25[0-5])(\.)([0-9]{1,2}|1[0-9]{2}|2[0-4][0-9]|25[0-5])(\.)([0-9]{1,2}|1[0-9]{2}|2[0-4][0-9]|25[0-5])(\.)([0-9]{1,2}|1[0-9]{2}|2[0-4][0-9]|25[0-5]))re",
    R"re(([a-zA-Z0-9\040!#$%&'\(\)+,-\.=@\[\]^_`\{\}~]{1,128}))re",
};

// The byte where the last UTF-8 character of a non-empty text starts; a
// stray continuation byte counts as a character of its own.
std::size_t lastCharacterStart(const std::string& text)
{
    const std::size_t last = text.size() - 1;
    std::size_t start = last;
    while (start > 0 && last - start < 3 && (static_cast<unsigned char>(text[start]) & 0xC0u) == 0x80u)
        --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t length = lead >= 0xF0u ? 4 : lead >= 0xE0u ? 3 : lead >= 0xC0u ? 2 : 1;
    return start + length == text.size() ? start : last;
}

CCSprite* makeSolidRectangle(const ccColor3B& colour, const CCSize& size)
{
    // One white pixel stretched over the rectangle and tinted: the clamped
    // texture repeats its only pixel.
    const unsigned char white[4] = {255, 255, 255, 255};
    auto* texture = new CCTexture2D();
    texture->autorelease();
    if (!texture->initWithData(white, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CCSize(1.f, 1.f)))
        return nullptr;
    CCSprite* sprite = CCSprite::createWithTexture(texture, CCRect(0.f, 0.f, size.width, size.height));
    if (sprite)
        sprite->setColor(colour);
    return sprite;
}

} // namespace

KX9TextBox* KX9TextBox::create(const ccColor3B& background, const char* placeholder, const CCSize& size,
                               CCTextAlignment alignment, const char* fontFile, const char* fontName, float fontSize,
                               float margin, const ccColor3B& textColour, const ccColor3B& placeholderColour)
{
    KX9TextBox* box = new KX9TextBox();
    if (!box->initWithPlaceholder(placeholder, size, alignment, fontFile, fontName, fontSize, margin, textColour,
                                  placeholderColour)) {
        delete box;
        return nullptr;
    }
    box->m_background = makeSolidRectangle(background, size);
    if (box->m_background)
        box->addChild(box->m_background, kBackgroundZ);
    box->autorelease();
    return box;
}

KX9TextBox::KX9TextBox() : m_expression(kPatterns[kInputTypeAny])
{
    m_events = CCDictionary::create();
    m_events->retain();
    setTouchEnabled(true);
    setKeypadEnabled(true);
    setKeyboardEnabled(true);
    m_nTouchPriority = 1;
}

KX9TextBox::~KX9TextBox()
{
    if (s_focused == this) {
        s_focused = nullptr;
        setKeyboardState(false);
    }
    setKeyboardEnabled(false);
    CC_SAFE_RELEASE(m_caretBlink);
    CC_SAFE_RELEASE(m_events);
}

bool KX9TextBox::initWithPlaceholder(const char* placeholder, const CCSize& size, CCTextAlignment alignment,
                                     const char* fontFile, const char* fontName, float fontSize, float margin,
                                     const ccColor3B& textColour, const ccColor3B& placeholderColour)
{
    if (!CCLayer::init())
        return false;
    m_textColour = textColour;
    m_placeholderColour = placeholderColour;
    if (placeholder)
        m_placeholder = placeholder;
    m_margin = margin;

    const char* const ttfName = fontName && *fontName ? fontName : kDefaultFontName;
    if (fontFile && *fontFile)
        m_label = CCLabelBMFont::create(m_placeholder.c_str(), fontFile, kCCLabelAutomaticWidth, alignment);
    else
        m_label = CCLabelTTF::create(m_placeholder.c_str(), ttfName, fontSize, CCSizeZero, alignment);
    if (!m_label)
        return false;

    const float w = size.width;
    const float h = size.height;
    setContentSize(size);

    m_scrollView = KX9ScrollView::create(CCSize(w - 2.f * margin, h - 2.f * margin), m_label);
    if (!m_scrollView)
        return false;
    m_scrollView->setDirection(cocos2d::extension::kCCScrollViewDirectionHorizontal);
    m_scrollView->setPosition(CCPoint(margin - w / 2.f, margin - h / 2.f));
    addChild(m_scrollView, kScrollViewZ);

    m_caretBlink = CCRepeatForever::create(
        CCSequence::create(CCFadeOut::create(kBlinkHalfPeriod), CCFadeIn::create(kBlinkHalfPeriod), nullptr));
    m_caretBlink->retain();

    m_caret = CCLabelTTF::create("|", ttfName, fontSize + 2.f);
    if (m_caret) {
        m_caret->setVisible(false);
        m_caret->setColor(ccc3(255, 255, 255));
        m_caret->setAnchorPoint(CCPoint(0.f, 0.5f));
        m_caret->setPosition(CCPoint(std::min(labelWidth(), viewWidth()) - w / 2.f, margin / 2.f));
        addChild(m_caret, kCaretZ);
        m_caret->runAction(m_caretBlink);
    }

    schedule(schedule_selector(KX9TextBox::update), kUpdateInterval);
    refreshLabel();
    return true;
}

// --- Label and layout ----------------------------------------------------------

void KX9TextBox::setLabelText(const std::string& text, const ccColor3B& colour)
{
    if (auto* label = dynamic_cast<CCLabelProtocol*>(m_label))
        label->setString(text.c_str());
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(m_label))
        rgba->setColor(colour);
}

void KX9TextBox::refreshLabel()
{
    if (m_text.empty())
        setLabelText(m_placeholder, m_placeholderColour);
    else if (m_passwordMode)
        setLabelText(std::string(m_text.size(), '*'), m_textColour);
    else
        setLabelText(m_text, m_textColour);
}

float KX9TextBox::labelWidth() const
{
    return m_label ? m_label->getContentSize().width * m_label->getScaleX() : 0.f;
}

float KX9TextBox::viewWidth() const
{
    return m_scrollView ? m_scrollView->getViewSize().width : 0.f;
}

void KX9TextBox::scrollTo(const CCPoint& offset)
{
    if (!m_scrollView)
        return;
    // Restarting the animation on every update would keep the view from
    // ever arriving.
    if (m_scrollView->isScrollAnimating() ? offset.equals(m_scrollTarget)
                                          : offset.equals(m_scrollView->getContentOffset()))
        return;
    m_scrollTarget = offset;
    m_scrollView->setContentOffset(offset, true);
}

void KX9TextBox::update(float dt)
{
    (void)dt;
    const float w = getContentSize().width;
    const float view = viewWidth();
    const float label = labelWidth();
    if (m_text.empty()) {
        // The caret stands where the first character will, like after a text
        // (its end is the start here), and the placeholder moves over by the
        // caret's width while the caret shows, so the caret never covers its
        // first letter. Both at once: the caret shows from the first frame.
        const bool caretShown = m_caret && m_caret->isVisible();
        if (m_caret)
            m_caret->setPosition(CCPoint(-w / 2.f, (w - view) / 2.f));
        const float indent = caretShown ? m_caret->getContentSize().width * m_caret->getScaleX() : 0.f;
        if (indent != 0.f || m_placeholderIndent != 0.f) {
            if (indent != m_placeholderIndent && m_scrollView)
                m_scrollView->setContentOffset(CCPoint(indent, 0.f), false);
            m_placeholderIndent = indent;
            return;
        }
        scrollTo(CCPointZero);
        return;
    }
    if (m_placeholderIndent != 0.f && m_scrollView) {
        // The first character takes the place the caret stood at, at once.
        m_placeholderIndent = 0.f;
        m_scrollView->setContentOffset(CCPointZero, false);
    }
    scrollTo(label > view && isFocused() ? CCPoint(view - label, 0.f) : CCPointZero);
    if (m_caret)
        m_caret->setPosition(CCPoint(std::min(label, view) - w / 2.f, (w - view) / 2.f));
}

void KX9TextBox::setPlaceholder(const char* text)
{
    m_placeholder = text ? text : "";
    if (m_text.empty()) {
        refreshLabel();
        m_charCount = 0;
    }
}

void KX9TextBox::setPasswordMode(bool on)
{
    if (m_passwordMode == on)
        return;
    m_passwordMode = on;
    refreshLabel();
}

// --- Validation ------------------------------------------------------------------

bool KX9TextBox::matchesWhole(const std::string& text) const
{
    return boost::regex_match(text, m_expression);
}

bool KX9TextBox::matchesPrefix(const std::string& text) const
{
    boost::smatch match;
    return boost::regex_match(text, match, m_expression, boost::match_default | boost::match_partial);
}

bool KX9TextBox::isTextValid() const
{
    return matchesWhole(m_text);
}

bool KX9TextBox::setString(const std::string& text)
{
    if (!m_label || (!text.empty() && !matchesWhole(text)))
        return false;
    m_text = text;
    refreshLabel();
    m_charCount = static_cast<int>(m_text.size());
    const float view = viewWidth();
    const float label = labelWidth();
    if (isFocused() && label > view && m_scrollView) {
        m_scrollTarget = CCPoint(view - label, 0.f);
        m_scrollView->setContentOffset(m_scrollTarget, false);
    }
    return true;
}

void KX9TextBox::setInputType(int type)
{
    if (type < kInputTypeAny || type > kInputTypeLast)
        return;
    m_expression.assign(kPatterns[static_cast<std::size_t>(type)]);
    m_inputType = type;
}

bool KX9TextBox::setRegex(const std::string& pattern)
{
    try {
        boost::regex expression(pattern);
        m_expression.swap(expression);
    } catch (const boost::regex_error&) {
        return false;
    }
    m_inputType = kInputTypeCustom;
    return true;
}

// --- Events ----------------------------------------------------------------------

void KX9TextBox::addTargetWithActionForEvents(CCObject* target, SEL_CCControlHandler action, unsigned int mask)
{
    for (unsigned int bit = kFirstEvent; bit <= kLastEvent; bit <<= 1) {
        if (!(mask & bit))
            continue;
        auto* list = static_cast<CCArray*>(m_events->objectForKey(bit));
        if (!list) {
            list = CCArray::create();
            m_events->setObject(list, bit);
        }
        list->addObject(CCInvocation::create(target, action, bit));
    }
}

void KX9TextBox::removeTargetWithActionForEvents(CCObject* target, SEL_CCControlHandler action, unsigned int mask)
{
    for (unsigned int bit = kFirstEvent; bit <= kLastEvent; bit <<= 1) {
        if (!(mask & bit))
            continue;
        auto* list = static_cast<CCArray*>(m_events->objectForKey(bit));
        if (!list)
            continue;
        if (!target && !action) {
            list->removeAllObjects();
            continue;
        }
        for (unsigned int i = list->count(); i-- > 0;) {
            auto* invocation = static_cast<CCInvocation*>(list->objectAtIndex(i));
            if ((!target || invocation->getTarget() == target) && (!action || invocation->getAction() == action))
                list->removeObjectAtIndex(i);
        }
    }
}

void KX9TextBox::sendEvents(unsigned int mask)
{
    // A handler may change the lists or let go of the box.
    retain();
    for (unsigned int bit = kFirstEvent; bit <= kLastEvent; bit <<= 1) {
        if (!(mask & bit))
            continue;
        auto* list = static_cast<CCArray*>(m_events->objectForKey(bit));
        if (!list || list->count() == 0)
            continue;
        CCArray* snapshot = CCArray::createWithArray(list);
        CCObject* object = nullptr;
        CCARRAY_FOREACH(snapshot, object)
        {
            static_cast<CCInvocation*>(object)->invoke(this);
        }
    }
    release();
}

// --- Focus and touches -----------------------------------------------------------

void KX9TextBox::registerWithTouchDispatcher()
{
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 1, true);
}

bool KX9TextBox::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    CCNode* parent = getParent();
    const CCPoint point = parent ? parent->convertTouchToNodeSpace(touch) : touch->getLocation();
    const CCRect box = boundingBox();
    const CCPoint anchor = getAnchorPoint();
    const CCRect hit(box.origin.x - anchor.x * box.size.width, box.origin.y - anchor.y * box.size.height,
                     box.size.width, box.size.height);
    setFocused(hit.containsPoint(point));
    return false;
}

void KX9TextBox::setFocused(bool focused)
{
    if (focused) {
        if (isFocused())
            return;
        if (s_focused)
            s_focused->setFocused(false);
        sendEvents(kEventFocusGained);
        s_focused = this;
        attachWithIME();
        return;
    }
    if (!isFocused())
        return;
    s_focused = nullptr;
    // Cleared before the owners hear of the end of editing, so that what
    // they read then has passed the check (or is empty).
    if (!m_text.empty() && !matchesWhole(m_text))
        setString("");
    sendEvents(kEventFocusLost);
    detachWithIME();
}

// --- Input method ----------------------------------------------------------------

void KX9TextBox::setKeyboardState(bool open)
{
    if (CCEGLView* view = CCEGLView::existingView())
        view->setIMEKeyboardState(open);
}

bool KX9TextBox::canAttachWithIME()
{
    return !(m_delegate && m_delegate->onTextBoxAttachWithIME(this));
}

bool KX9TextBox::canDetachWithIME()
{
    return !(m_delegate && m_delegate->onTextBoxDetachWithIME(this));
}

bool KX9TextBox::attachWithIME()
{
    if (m_text.empty())
        refreshLabel();
    const bool attached = CCIMEDelegate::attachWithIME();
    if (attached) {
        sendEvents(kEventKeyboardShown);
        setKeyboardState(true);
        if (m_caret)
            m_caret->setVisible(true);
        update(0.f);
    }
    return attached;
}

bool KX9TextBox::detachWithIME()
{
    if (m_text.empty())
        refreshLabel();
    const bool detached = CCIMEDelegate::detachWithIME();
    if (detached) {
        sendEvents(kEventKeyboardHidden);
        setKeyboardState(false);
    }
    return detached;
}

void KX9TextBox::didDetachWithIME()
{
    if (isFocused())
        setFocused(false);
    if (m_caret)
        m_caret->setVisible(false);
    update(0.f);
}

void KX9TextBox::insertText(const char* text, int len)
{
    if (!text || len <= 0)
        return;
    std::string typed(text, static_cast<std::size_t>(len));
    std::size_t cut = typed.find('\n');
    if (cut == std::string::npos)
        cut = typed.find('\r');
    if (cut == std::string::npos)
        cut = typed.find('\x03');
    const bool lineBreak = cut != std::string::npos;
    if (lineBreak)
        typed.resize(cut);

    if (!typed.empty() &&
        !(m_delegate && m_delegate->onTextBoxInsertText(this, typed.c_str(), static_cast<int>(typed.size())))) {
        const std::string candidate = m_text + typed;
        if (matchesPrefix(candidate)) {
            m_text = candidate;
            refreshLabel();
            m_charCount = static_cast<int>(m_text.size());
            sendEvents(kEventTextChanged);
        }
    }

    if (!lineBreak || (m_delegate && m_delegate->onTextBoxInsertText(this, "\n", 1)))
        return;
    retain();  // an owner may let go of the box in its return handler
    sendEvents(kEventReturn);
    if (isTextValid())
        setFocused(false);
    release();
}

void KX9TextBox::deleteBackward()
{
    if (m_charCount == 0 || m_text.empty())
        return;
    // A whole character goes, not one byte of it.
    const std::size_t start = lastCharacterStart(m_text);
    const std::string deleted = m_text.substr(start);
    if (m_delegate && m_delegate->onTextBoxDeleteBackward(this, deleted.c_str(), static_cast<int>(deleted.size())))
        return;
    m_text.erase(start);
    refreshLabel();
    m_charCount = static_cast<int>(m_text.size());
    sendEvents(kEventTextChanged);
}

// --- Keyboard notifications ------------------------------------------------------

void KX9TextBox::keyboardWillShow(CCIMEKeyboardNotificationInfo& info)
{
    if (!isFocused())
        return;
    m_keyboardInfo = info;
    sendEvents(kEventKeyboardShown);
}

void KX9TextBox::keyboardWillHide(CCIMEKeyboardNotificationInfo& info)
{
    (void)info;
    if (isFocused())
        setFocused(false);
}

void KX9TextBox::keyboardSizeChanged(float width, float height)
{
    if (!isFocused())
        return;
    if (height <= 0.f) {
        sendEvents(kEventKeyboardHidden);
        return;
    }
    float scaledWidth = width;
    float scaledHeight = height;
    if (CCEGLView* view = CCEGLView::existingView()) {
        const CCSize visible = view->getVisibleSize();
        const CCSize frame = view->getFrameSize();
        if (frame.width > 0.f && frame.height > 0.f) {
            scaledWidth = width * visible.width / frame.width;
            scaledHeight = height * visible.height / frame.height;
        }
    }
    m_keyboardInfo.begin = CCRect(0.f, 0.f, scaledWidth, 0.f);
    m_keyboardInfo.end = CCRect(0.f, 0.f, scaledWidth, scaledHeight);
    m_keyboardInfo.duration = kKeyboardDuration;
    sendEvents(kEventKeyboardShown);
}
