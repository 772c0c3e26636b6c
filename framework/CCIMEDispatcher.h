#pragma once

// Knows every input-method delegate and the one that is attached (gets the
// typed text).
//
// Attaching asks the attached delegate's canDetachWithIME and the new one's
// canAttachWithIME; both must agree. Detaching clears the attached delegate
// before calling its didDetachWithIME, so a delegate that detaches again from
// inside that call cannot recurse.
//
// Threads: main thread only.

#include "framework/CCIMEDelegate.h"

#include <memory>
#include <vector>

NS_CC_BEGIN

class CCIMEDispatcher {
public:
    static CCIMEDispatcher* sharedDispatcher();
    // Null before the first sharedDispatcher call.
    static CCIMEDispatcher* existingDispatcher();

    CCIMEDispatcher(const CCIMEDispatcher&) = delete;
    CCIMEDispatcher& operator=(const CCIMEDispatcher&) = delete;

    void addDelegate(CCIMEDelegate* delegate);
    void removeDelegate(CCIMEDelegate* delegate);
    bool attachDelegateWithIME(CCIMEDelegate* delegate);
    bool detachDelegateWithIME(CCIMEDelegate* delegate);
    CCIMEDelegate* attachedDelegate() const { return m_current; }
    bool isAnyDelegateAttachedWithIME() const { return m_current != nullptr; }

    // To the attached delegate.
    void dispatchInsertText(const char* text, int len);
    void dispatchDeleteBackward();
    const char* getContentText();

    // To every delegate.
    void dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardSizeChanged(float width, float height);

private:
    CCIMEDispatcher() = default;
    template <typename Fn>
    void forEachDelegate(Fn fn);

    std::vector<CCIMEDelegate*> m_delegates;
    CCIMEDelegate* m_current = nullptr;
};

NS_CC_END
