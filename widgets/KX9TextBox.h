#pragma once

// The single-line text entry: a coloured background, the text (or a
// placeholder) in a horizontally scrolling view, and a blinking caret while
// the box has the focus. Typed text arrives through the framework's input
// method (the box is a CCIMEDelegate); every change is checked against a
// regular expression chosen by an input type or given by the owner, so the
// text only ever grows towards something valid. Owners learn what happens
// through event callbacks; the box sends nothing to the unit itself.
//
// Layout: the box's origin is its centre. The layer ignores its anchor point
// for the position (as every layer does) and places its parts around (0, 0),
// so a box at (x, y) covers the w by h rectangle centred on (x, y).
//
// Focus: at most one box in the whole program has it. A touch inside a box
// or setFocused(true) gives it the focus and attaches it to the input method;
// a touch anywhere outside it, another box taking the focus, setFocused(false),
// a typed line break when the text is valid, the keyboard hiding or the input
// method detaching take it away. Losing the focus clears a text that does not
// match the expression as a whole. The box never claims a touch, so nodes
// below it still receive it.
//
// Threads: main thread only.

#include "widgets/KX9TextBoxDelegate.h"

#include "framework/CCIMEDelegate.h"
#include "framework/CCInvocation.h"
#include "framework/CCLayer.h"
#include "framework/ccTypes.h"

#include <boost/regex.hpp>

#include <string>

namespace cocos2d {
class CCAction;
class CCDictionary;
class CCLabelTTF;
class CCSprite;
} // namespace cocos2d

class KX9ScrollView;

class KX9TextBox : public cocos2d::CCLayer, public cocos2d::CCIMEDelegate {
public:
    // Event bits of addTargetWithActionForEvents and sendEvents.
    enum Event : unsigned int {
        kEventTextChanged = 1,   // a character was inserted or deleted
        kEventReturn = 2,        // a line break was typed
        kEventFocusGained = 4,
        kEventFocusLost = 8,
        kEventKeyboardShown = 16,
        kEventKeyboardHidden = 32,
        kEventSpare = 64,        // registrable, never sent by the box
    };
    // Built-in validation of setInputType: 1 any text, 2 a whole number
    // without leading zeros, 3 a decimal number, 4 a phone number, 5 an e-mail
    // address, 6 a URL, 7 a dotted IPv4 address, 8 six dotted numbers 0 to 255,
    // 9 a preset name (1 to 128 characters of a fixed set). 0 marks an
    // expression given through setRegex.
    enum { kInputTypeCustom = 0, kInputTypeAny = 1, kInputTypeLast = 9 };

    // A new box (initWithPlaceholder with every argument but the first),
    // with a background rectangle of its size tinted by `background`;
    // autoreleased, or null when no label can be made. A null font file
    // gives a TrueType label in `fontName` (or the default font when that
    // is null too).
    static KX9TextBox* create(const cocos2d::ccColor3B& background, const char* placeholder,
                              const cocos2d::CCSize& size, cocos2d::CCTextAlignment alignment,
                              const char* fontFile, const char* fontName, float fontSize, float margin,
                              const cocos2d::ccColor3B& textColour, const cocos2d::ccColor3B& placeholderColour);

    KX9TextBox();
    // Clears the process-wide focus (and turns the keyboard off) when this
    // box has it.
    ~KX9TextBox() override;

    virtual bool initWithPlaceholder(const char* placeholder, const cocos2d::CCSize& size,
                                     cocos2d::CCTextAlignment alignment, const char* fontFile,
                                     const char* fontName, float fontSize, float margin,
                                     const cocos2d::ccColor3B& textColour,
                                     const cocos2d::ccColor3B& placeholderColour);

    // The owner's say over attaching, detaching and every change (not retained).
    virtual KX9TextBoxDelegate* getDelegate() const { return m_delegate; }
    virtual void setDelegate(KX9TextBoxDelegate* delegate) { m_delegate = delegate; }
    // The byte length of the text.
    virtual int getCharCount() const { return m_charCount; }
    // Stored for the owner; nothing draws it.
    virtual const cocos2d::ccColor3B& getSpareColour() const { return m_spareColour; }
    virtual void setSpareColour(const cocos2d::ccColor3B& colour) { m_spareColour = colour; }
    // Null gives the empty placeholder.
    virtual void setPlaceholder(const char* text);
    virtual const char* getPlaceholder() const { return m_placeholder.c_str(); }
    // One "*" per byte of the text on screen; the content stays the real text.
    virtual void setPasswordMode(bool on);
    virtual bool isPasswordMode() const { return m_passwordMode; }
    virtual bool isFocused() const { return s_focused == this; }
    // False (nothing changes) when a non-empty text does not match the
    // expression as a whole; the empty text is always taken. Sends no event.
    virtual bool setString(const std::string& text);
    // 1 to 9 (see above); any other number changes nothing.
    virtual void setInputType(int type);
    // False (nothing changes) when the pattern does not compile; otherwise
    // the expression and the input type 0.
    virtual bool setRegex(const std::string& pattern);
    // One invocation of (target, action) for each of the bits 1 to 64 in the mask.
    virtual void addTargetWithActionForEvents(cocos2d::CCObject* target,
                                              cocos2d::extension::SEL_CCControlHandler action, unsigned int mask);
    // For each of the bits 1 to 64 in the mask: with target and action both
    // null every invocation of that bit goes, otherwise those matching the
    // target (when given) and the action (when given).
    virtual void removeTargetWithActionForEvents(cocos2d::CCObject* target,
                                                 cocos2d::extension::SEL_CCControlHandler action, unsigned int mask);
    // Bit by bit from 1 to 64, every invocation of the bit in the order of
    // registration, with the box as sender and the bit as event.
    virtual void sendEvents(unsigned int mask);

    // The name the screens use for addTargetWithActionForEvents.
    void addListener(cocos2d::CCObject* target, cocos2d::extension::SEL_CCControlHandler action, unsigned int mask)
    {
        addTargetWithActionForEvents(target, action, mask);
    }

    const std::string& getString() const { return m_text; }
    int getInputType() const { return m_inputType; }
    // Whether the whole text matches the expression.
    bool isTextValid() const;
    void setFocused(bool focused);
    // The last keyboard notification (rectangles in design points).
    const cocos2d::CCIMEKeyboardNotificationInfo& keyboardInfo() const { return m_keyboardInfo; }
    // The process-wide focused box, or null.
    static KX9TextBox* focusedBox() { return s_focused; }

    // Parts, for owners and tests.
    cocos2d::CCNode* getLabel() const { return m_label; }
    cocos2d::CCLabelTTF* getCaret() const { return m_caret; }
    KX9ScrollView* getScrollView() const { return m_scrollView; }
    cocos2d::CCSprite* getBackground() const { return m_background; }

    // Keeps the end of a long text in sight and the caret after the text
    // (every 0.1 s); an empty box shows the caret at its start and the
    // placeholder after it.
    void update(float dt) override;
    void registerWithTouchDispatcher() override;
    // Moves the focus; never claims the touch.
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    bool attachWithIME() override;
    bool detachWithIME() override;
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void didDetachWithIME() override;
    void insertText(const char* text, int len) override;
    void deleteBackward() override;
    const char* getContentText() override { return m_text.c_str(); }
    void keyboardWillShow(cocos2d::CCIMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(cocos2d::CCIMEKeyboardNotificationInfo& info) override;
    void keyboardSizeChanged(float width, float height) override;

private:
    void refreshLabel();
    void setLabelText(const std::string& text, const cocos2d::ccColor3B& colour);
    float labelWidth() const;
    float viewWidth() const;
    // Moves the view to `offset` with the short animation, unless it is
    // there or already on its way.
    void scrollTo(const cocos2d::CCPoint& offset);
    bool matchesWhole(const std::string& text) const;
    bool matchesPrefix(const std::string& text) const;
    void setKeyboardState(bool open);

    static KX9TextBox* s_focused;

    KX9TextBoxDelegate* m_delegate = nullptr;
    int m_charCount = 0;
    cocos2d::CCAction* m_caretBlink = nullptr;  // retained
    cocos2d::CCLabelTTF* m_caret = nullptr;     // child
    KX9ScrollView* m_scrollView = nullptr;      // child
    cocos2d::CCSprite* m_background = nullptr;  // child
    cocos2d::CCNode* m_label = nullptr;         // the scroll view's container
    std::string m_placeholder;
    std::string m_text;
    cocos2d::ccColor3B m_spareColour = {0, 0, 0};
    bool m_passwordMode = false;
    boost::regex m_expression;
    int m_inputType = kInputTypeAny;
    cocos2d::CCIMEKeyboardNotificationInfo m_keyboardInfo{};
    cocos2d::ccColor3B m_textColour = {255, 255, 255};
    cocos2d::ccColor3B m_placeholderColour = {255, 255, 255};
    cocos2d::CCDictionary* m_events = nullptr;  // retained: event bit -> CCArray of CCInvocation
    float m_margin = 0.f;
    cocos2d::CCPoint m_scrollTarget;
    // How far the placeholder stands aside for the caret (0 while the caret is hidden).
    float m_placeholderIndent = 0.f;
};
