#include "framework/CCKeypadDispatcher.h"

#include "framework/CCKeypadDelegate.h"

#include <algorithm>

NS_CC_BEGIN

CCKeypadDispatcher::CCKeypadDispatcher() = default;

CCKeypadDispatcher::~CCKeypadDispatcher()
{
    for (auto& change : m_pending)
        CC_SAFE_RELEASE(change.entry.object);
    std::vector<Entry> delegates;
    delegates.swap(m_delegates);
    for (auto& entry : delegates)
        CC_SAFE_RELEASE(entry.object);
}

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* delegate)
{
    if (!delegate)
        return;
    Change change;
    change.add = true;
    change.entry.delegate = delegate;
    change.entry.object = dynamic_cast<CCObject*>(delegate);
    CC_SAFE_RETAIN(change.entry.object);
    m_pending.push_back(change);
    if (!m_locked)
        applyPending();
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* delegate)
{
    if (!delegate)
        return;
    for (auto& entry : m_delegates)
        if (entry.delegate == delegate)
            entry.removed = true;
    Change change;
    change.entry.delegate = delegate;
    m_pending.push_back(change);
    if (!m_locked)
        applyPending();
}

void CCKeypadDispatcher::erase(const CCKeypadDelegate* delegate)
{
    const auto it = std::find_if(m_delegates.begin(), m_delegates.end(),
                                 [delegate](const Entry& e) { return e.delegate == delegate; });
    if (it == m_delegates.end())
        return;
    CCObject* object = it->object;
    m_delegates.erase(it);
    CC_SAFE_RELEASE(object);
}

void CCKeypadDispatcher::applyPending()
{
    std::vector<Change> pending;
    pending.swap(m_pending);
    for (auto& change : pending) {
        if (!change.add) {
            erase(change.entry.delegate);
        } else if (isRegistered(change.entry.delegate)) {
            CC_SAFE_RELEASE(change.entry.object);
        } else {
            m_delegates.push_back(change.entry);
        }
    }
}

bool CCKeypadDispatcher::isRegistered(const CCKeypadDelegate* delegate) const
{
    return std::any_of(m_delegates.begin(), m_delegates.end(),
                       [delegate](const Entry& e) { return e.delegate == delegate && !e.removed; });
}

void CCKeypadDispatcher::forgetDestroyedDelegate(const CCKeypadDelegate* delegate)
{
    for (auto& entry : m_delegates) {
        if (entry.delegate == delegate) {
            entry.removed = true;
            entry.object = nullptr;
        }
    }
    if (!m_locked)
        m_delegates.erase(std::remove_if(m_delegates.begin(), m_delegates.end(),
                                         [delegate](const Entry& e) { return e.delegate == delegate; }),
                          m_delegates.end());
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [delegate](const Change& c) { return c.entry.delegate == delegate; }),
                    m_pending.end());
}

bool CCKeypadDispatcher::dispatchKeypadMSG(ccKeypadMSGType type)
{
    if (m_locked)
        return false;
    m_locked = true;
    bool delivered = false;
    for (std::size_t i = 0; i < m_delegates.size(); ++i) {
        if (m_delegates[i].removed)
            continue;
        CCObject* keepAlive = m_delegates[i].object;
        CC_SAFE_RETAIN(keepAlive);
        CCKeypadDelegate* delegate = m_delegates[i].delegate;
        if (type == kTypeBackClicked)
            delegate->keyBackClicked();
        else if (type == kTypeMenuClicked)
            delegate->keyMenuClicked();
        delivered = true;
        CC_SAFE_RELEASE(keepAlive);
    }
    m_locked = false;
    applyPending();
    return delivered;
}

NS_CC_END
