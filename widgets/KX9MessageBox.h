#pragma once

// A short message in a wide button-shaped panel in the middle of the screen:
// it fades out by itself within 1 s unless told to stay, can show a busy
// animation, can wait behind a running fade, and can block every touch.
// The button's title is the message.
//
// Flags of showMessage:
//   0x01 persistent   no fade-out; the text stays until hide
//   0x02 blocking     while the box is active it claims every touch (also
//                     after its fade: it stays active until hide)
//   0x04 busy         the busy animation shows
//   0x08 queued       when a fade is running, the message waits for its end
//                     (one waiting message at most: the newest)
//   0x10 transparent  the panel has no visible button background
//   0x20 whole        the text is not cut (a fixed text known to fit)
// The flags' looks (background, busy animation, blocking) apply at once,
// also to a message that waits.
//
// Touch: a targeted delegate at priority −2147483647 that swallows what it
// claims, so it sees every touch before anything else.
//
// Threads: main thread only.

#include "framework/CCControlButton.h"

#include <memory>
#include <string>

namespace cocos2d {
class CCSprite;
}

class KX9MessageBox : public cocos2d::extension::CCControlButton {
public:
    enum Flags {
        kPersistent = 0x01,
        kBlocking = 0x02,
        kBusy = 0x04,
        kQueued = 0x08,
        kTransparent = 0x10,
        kWhole = 0x20,
    };
    enum { kMaxCharacters = 32, kFadeActionTag = 1 };

    // The panel with the text and the background (a nine-slice of
    // "Common/Button.png" when null), invisible (opacity 0) until a message
    // shows. Autoreleased; null when it cannot be made.
    static KX9MessageBox* create(const char* text, cocos2d::extension::CCScale9Sprite* background);

    KX9MessageBox();
    ~KX9MessageBox() override;

    // A text longer than 32 characters shows its first 32 and "..." (unless
    // whole). A message that fades stays fully shown for `shownFor` seconds
    // first: long enough to be read where it reports a failure.
    void showMessage(const std::string& text, int flags, float shownFor = 0.f);
    // At once, or (afterFade while a fade runs) when the fade ends.
    void hide(bool afterFade);

    bool isActive() const { return m_active; }
    bool isBlocking() const { return m_blocking; }
    bool hasPendingMessage() const { return m_pending != nullptr; }
    cocos2d::CCSprite* getBusySprite() const { return m_busySprite; }
    cocos2d::extension::CCScale9Sprite* getNormalBackground() const { return m_normalBackground; }

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

protected:
    virtual bool build(const char* text, cocos2d::extension::CCScale9Sprite* background);

private:
    struct Message {
        std::string text;
        bool fade;
        float shownFor;
    };
    void display(const Message& message, bool queueing);
    void onFadeDone();
    void hideNow();

    bool m_active = false;
    bool m_blocking = false;
    std::unique_ptr<Message> m_pending;
    cocos2d::extension::CCScale9Sprite* m_normalBackground = nullptr;  // retained
    cocos2d::CCSprite* m_busySprite = nullptr;                         // child
    bool m_hideRequested = false;
};
