#pragma once

// An object that takes typed text. Constructing it registers it with the
// IME dispatcher, destroying it unregisters it (and detaches it if attached).
// At most one delegate is attached at a time.
//
// Threads: main thread only.

#include "framework/CCGeometry.h"

NS_CC_BEGIN

struct CCIMEKeyboardNotificationInfo {
    CCRect begin;    // keyboard rectangle before the change
    CCRect end;      // keyboard rectangle after the change
    float duration;  // animation time of the change
};

class CCIMEDelegate {
public:
    CCIMEDelegate();
    CCIMEDelegate(const CCIMEDelegate&) = delete;
    CCIMEDelegate& operator=(const CCIMEDelegate&) = delete;
    virtual ~CCIMEDelegate();

    // Ask the dispatcher to make this the current delegate / to let it go.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // UTF-8 text of len bytes; a typed Return arrives as "\n".
    virtual void insertText(const char* text, int len) { (void)text; (void)len; }
    virtual void deleteBackward() {}
    virtual const char* getContentText() { return ""; }

    // On-screen keyboard notifications (a desktop never sends them; the
    // dispatcher passes them on for tests and other platforms).
    virtual void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    // The keyboard's size in window pixels changed (height 0: hidden).
    virtual void keyboardSizeChanged(float width, float height) { (void)width; (void)height; }
};

NS_CC_END
