/*
 * Keeps the registered delegates and the single attached one, and routes input by kind: typed text
 * and deletions go to the attached delegate alone, keyboard notifications to the registered ones
 * in order of registration. Attaching and detaching call into delegates, which may call back into
 * the dispatcher, so the state is changed before the did-callbacks and checked again after them.
 * The pointers are not owned; a delegate leaves the list in its destructor.
 */
#include "framework/CCIMEDispatcher.h"

#include <algorithm>

NS_CC_BEGIN

namespace {
// Never destroyed: delegates may outlive static destruction order.
CCIMEDispatcher* g_dispatcher = nullptr;
}

CCIMEDispatcher* CCIMEDispatcher::sharedDispatcher()
{
    if (!g_dispatcher)
        g_dispatcher = new CCIMEDispatcher();
    return g_dispatcher;
}

CCIMEDispatcher* CCIMEDispatcher::existingDispatcher()
{
    return g_dispatcher;
}

void CCIMEDispatcher::addDelegate(CCIMEDelegate* delegate)
{
    // A second registration is ignored, so a delegate is not notified twice for one event.
    if (delegate && std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        m_delegates.push_back(delegate);
}

void CCIMEDispatcher::removeDelegate(CCIMEDelegate* delegate)
{
    // A destroyed delegate is neither asked nor told anything.
    if (m_current == delegate)
        m_current = nullptr;
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
}

bool CCIMEDispatcher::attachDelegateWithIME(CCIMEDelegate* delegate)
{
    // Only registered delegates can be attached, so m_current is either null or in the list.
    if (!delegate || std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        return false;
    // Already attached counts as success, with no questions and no callbacks.
    if (m_current == delegate)
        return true;
    CCIMEDelegate* old = m_current;
    // Both delegates are asked before anything changes, so a refusal by either leaves the
    // attachment as it was.
    if (old && !old->canDetachWithIME())
        return false;
    if (!delegate->canAttachWithIME())
        return false;
    // Set before the old delegate is told, so its didDetachWithIME already sees the new one as
    // attached.
    m_current = delegate;
    if (old)
        old->didDetachWithIME();
    // The old delegate's reaction may have moved the attachment again.
    if (m_current == delegate)
        delegate->didAttachWithIME();
    // Compared once more because didAttachWithIME may itself detach or attach another; true means
    // the delegate is still attached on return.
    return m_current == delegate;
}

bool CCIMEDispatcher::detachDelegateWithIME(CCIMEDelegate* delegate)
{
    // A delegate that is not the attached one cannot end another's attachment.
    if (!delegate || m_current != delegate)
        return false;
    if (!delegate->canDetachWithIME())
        return false;
    m_current = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void CCIMEDispatcher::dispatchInsertText(const char* text, int len)
{
    if (m_current && text && len > 0)
        m_current->insertText(text, len);
}

void CCIMEDispatcher::dispatchDeleteBackward()
{
    if (m_current)
        m_current->deleteBackward();
}

const char* CCIMEDispatcher::getContentText()
{
    return m_current ? m_current->getContentText() : "";
}

template <typename Fn>
void CCIMEDispatcher::forEachDelegate(Fn fn)
{
    // A copy: a delegate may be created or destroyed by the notification.
    const std::vector<CCIMEDelegate*> delegates = m_delegates;
    // The live list is searched before each call: a delegate destroyed by an earlier callback is
    // skipped, and one added during the round waits for the next notification.
    for (CCIMEDelegate* delegate : delegates)
        if (std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end())
            fn(delegate);
}

void CCIMEDispatcher::dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info)
{
    // The same info object is passed by reference to each delegate in turn, so a change made by
    // one is seen by those after it.
    forEachDelegate([&info](CCIMEDelegate* d) { d->keyboardWillShow(info); });
}

void CCIMEDispatcher::dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info)
{
    forEachDelegate([&info](CCIMEDelegate* d) { d->keyboardDidShow(info); });
}

void CCIMEDispatcher::dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info)
{
    forEachDelegate([&info](CCIMEDelegate* d) { d->keyboardWillHide(info); });
}

void CCIMEDispatcher::dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info)
{
    forEachDelegate([&info](CCIMEDelegate* d) { d->keyboardDidHide(info); });
}

void CCIMEDispatcher::dispatchKeyboardSizeChanged(float width, float height)
{
    forEachDelegate([width, height](CCIMEDelegate* d) { d->keyboardSizeChanged(width, height); });
}

NS_CC_END
