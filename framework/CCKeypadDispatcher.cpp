/*
 * Delivers a key message to the registered delegates while the registry is locked, so that
 * handlers may add or remove delegates during the loop.
 */
#include "framework/CCKeypadDispatcher.h"

#include "framework/CCKeypadDelegate.h"

NS_CC_BEGIN

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* delegate)
{
    m_delegates.add(delegate, {});
}

bool CCKeypadDispatcher::dispatchKeypadMSG(ccKeypadMSGType type)
{
    // A handler that dispatches another key from inside a dispatch gets false and nothing is
    // delivered.
    if (m_delegates.isLocked())
        return false;
    m_delegates.lock();
    bool delivered = false;
    auto& entries = m_delegates.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries removed by an earlier handler stay in place, marked, until the registry is
        // unlocked.
        if (entries[i].removed)
            continue;
        CCKeypadDelegate* delegate = entries[i].delegate;
        if (type == kTypeBackClicked)
            delegate->keyBackClicked();
        else if (type == kTypeMenuClicked)
            delegate->keyMenuClicked();
        delivered = true;
    }
    m_delegates.unlock();
    return delivered;
}

NS_CC_END
