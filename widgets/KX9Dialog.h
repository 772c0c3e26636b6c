#pragma once

// A modal dialog: a dimming layer over the whole design area with a box that
// holds a title, an optional one-line text box and the buttons "OK" and
// "Cancel". The buttons call the owner's handler on touch-up-inside with
// themselves as sender; a typed line break in the text box calls it with the
// text box (which carries the text-box tag). The owner tells them apart by
// tag and hides the dialog itself.
//
// Touch: while shown, the dialog is a targeted delegate at the lowest
// priority but one (−2147483647) that claims and swallows every touch, so
// nothing below it receives one. It hands each touch to its buttons and its
// text box; a button hears the rest of a touch only when the touch began on
// it, so only a touch that begins and ends on "OK" presses "OK".
//
// One answer per showing (setOneAnswer, off unless asked for): once its OK,
// Cancel or Enter has been taken, the dialog takes no further press, key or
// touch, until it is shown again or its owner waits for another answer
// (waitForAnswer). A second tap on OK before the owner has closed the dialog
// is then no second answer; a hidden dialog passes no press on.
//
// The dimming layer cascades its opacity to the box, which fades in with it.
// A new dialog is hidden and takes no touches; the screen adds it to itself.
//
// Threads: main thread only.

#include "framework/CCInvocation.h"
#include "framework/CCLayerColor.h"

#include <string>
#include <vector>

namespace cocos2d {
class CCLabelBMFont;
class CCTouchDelegate;
} // namespace cocos2d

class KX9ControlButton;
class KX9MessageBox;
class KX9TextBox;

class KX9Dialog : public cocos2d::CCLayerColor {
public:
    enum { kNoTextBox = -1, kBoxTag = 101, kShadowTag = 102 };

    // The dialog box is centred at `position`; a text-box tag of -1 builds
    // no text box. Autoreleased; null when the layer cannot be made.
    static KX9Dialog* create(cocos2d::CCObject* target, const cocos2d::CCPoint& position,
                             cocos2d::extension::SEL_CCControlHandler selector, int okTag, int cancelTag,
                             int textBoxTag, const char* title, const char* placeholder, int inputType, int z);

    KX9Dialog();
    ~KX9Dialog() override;

    // Shows (with a text for the text box and a new title, either may be
    // null) or hides the dialog. Showing hides the message box at once, puts
    // the text into the text box (nothing when the box rejects it), fades the
    // dimming in to 170 over 1 s and gives the text box the focus. Hiding
    // hides the box at once, takes the focus from its text box and fades the
    // dimming out over 1 s.
    void show(bool visible, const char* text, const char* title);
    bool isShown() const { return m_shown; }

    void setOneAnswer(bool on) { m_oneAnswer = on; }
    // The owner refused the answer it was given (a name it cannot take) and
    // keeps the dialog open: its buttons and text box take presses again.
    void waitForAnswer();
    // Shown, and (one answer per showing) no answer taken since.
    bool isWaitingForAnswer() const { return m_shown && !m_answered; }

    // The text box's text, its clearing, its check of the whole text and its
    // password mode; without a text box: "", nothing, false, nothing.
    std::string text() const;
    void clearText();
    bool isInputValid() const;
    void setPasswordMode(bool on);

    // The height of the box and its shadow; the title moves with the top.
    void setHeight(float height);
    // The message box to hide when the dialog is shown (not retained).
    void setMessageBox(KX9MessageBox* box) { m_messageBox = box; }

    // Parts, for owners and tests.
    cocos2d::CCLayerColor* getBox() const { return m_background; }
    cocos2d::CCLayerColor* getShadow() const { return m_shadow; }
    KX9ControlButton* getOkButton() const { return m_okButton; }
    KX9ControlButton* getCancelButton() const { return m_cancelButton; }
    KX9TextBox* getTextBox() const { return m_textBox; }
    cocos2d::CCLabelBMFont* getTitleLabel() const { return m_titleLabel; }
    bool hasTextBox() const { return !m_noTextBox; }

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    virtual bool build(cocos2d::CCObject* target, const cocos2d::CCPoint& position,
                       cocos2d::extension::SEL_CCControlHandler selector, int okTag, int cancelTag, int textBoxTag,
                       const char* title, const char* placeholder, int inputType, int z);

private:
    enum { kFadeTag = 0x0D1A };
    void setParts(bool active);
    void setAnswerParts(bool active);
    // Every button's and the text box's event: passed on to the owner, once
    // per showing with one answer per showing.
    void onPart(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    void placeTitle();

    bool m_noTextBox = true;
    bool m_shown = false;
    bool m_oneAnswer = false;
    bool m_answered = false; // with one answer per showing: taken since shown
    cocos2d::CCObject* m_target = nullptr; // the owner, not retained
    cocos2d::extension::SEL_CCControlHandler m_selector = nullptr;
    cocos2d::CCLayerColor* m_background = nullptr;  // child
    cocos2d::CCLayerColor* m_shadow = nullptr;      // child of the box
    KX9ControlButton* m_okButton = nullptr;         // child of the box
    KX9ControlButton* m_cancelButton = nullptr;     // child of the box
    KX9TextBox* m_textBox = nullptr;                // child of the box
    cocos2d::CCLabelBMFont* m_titleLabel = nullptr; // child of the box
    KX9MessageBox* m_messageBox = nullptr;          // not owned
    // The parts that claimed the touch in progress: only they hear its end.
    std::vector<cocos2d::CCTouchDelegate*> m_claimers;
};
