#include "framework/CCTouchDispatcher.h"

#include "framework/CCEvent.h"
#include "framework/CCTouch.h"
#include "framework/CCTouchDelegate.h"

#include <algorithm>

NS_CC_BEGIN

namespace {

CCEvent* sharedEvent()
{
    static CCEvent event;
    return &event;
}

bool hasClaim(const std::vector<CCTouch*>& claimed, const CCTouch* touch)
{
    return std::find(claimed.begin(), claimed.end(), touch) != claimed.end();
}

} // namespace

CCTouchDispatcher::CCTouchDispatcher() = default;

CCTouchDispatcher::~CCTouchDispatcher()
{
    m_locked = false;
    for (auto& change : m_pending)
        CC_SAFE_RELEASE(change.handler.object);
    m_pending.clear();
    removeAllDelegates();
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches)
{
    if (!delegate)
        return;
    Change change;
    change.add = true;
    change.handler.delegate = delegate;
    change.handler.object = dynamic_cast<CCObject*>(delegate);
    change.handler.priority = priority;
    change.handler.swallows = swallowsTouches;
    CC_SAFE_RETAIN(change.handler.object);
    m_pending.push_back(change);
    if (!m_locked)
        applyPending();
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate* delegate)
{
    if (!delegate)
        return;
    if (!m_locked) {
        eraseHandler(delegate, true);
        return;
    }
    for (auto& handler : m_handlers)
        if (handler.delegate == delegate)
            handler.removed = true;
    Change change;
    change.handler.delegate = delegate;
    m_pending.push_back(change);
}

void CCTouchDispatcher::removeAllDelegates()
{
    if (!m_locked) {
        std::vector<Handler> handlers;
        handlers.swap(m_handlers);
        for (auto& handler : handlers)
            CC_SAFE_RELEASE(handler.object);
        return;
    }
    std::vector<CCTouchDelegate*> all;
    for (const auto& handler : m_handlers)
        all.push_back(handler.delegate);
    for (CCTouchDelegate* delegate : all)
        removeDelegate(delegate);
}

void CCTouchDispatcher::setPriority(int priority, CCTouchDelegate* delegate)
{
    const auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                                 [delegate](const Handler& h) { return h.delegate == delegate && !h.removed; });
    if (it == m_handlers.end())
        return;
    const bool swallows = it->swallows;
    removeDelegate(delegate);
    addTargetedDelegate(delegate, priority, swallows);
}

void CCTouchDispatcher::insertHandler(const Handler& handler)
{
    const auto at = std::find_if(m_handlers.begin(), m_handlers.end(),
                                 [&handler](const Handler& h) { return h.priority >= handler.priority; });
    m_handlers.insert(at, handler);
}

void CCTouchDispatcher::eraseHandler(const CCTouchDelegate* delegate, bool release)
{
    const auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                                 [delegate](const Handler& h) { return h.delegate == delegate; });
    if (it == m_handlers.end())
        return;
    CCObject* object = it->object;
    m_handlers.erase(it);
    if (release)
        CC_SAFE_RELEASE(object);
}

void CCTouchDispatcher::applyPending()
{
    // Releasing may destroy delegates whose destructors call back: take the
    // whole list first.
    std::vector<Change> pending;
    pending.swap(m_pending);
    for (auto& change : pending) {
        if (!change.add) {
            eraseHandler(change.handler.delegate, true);
            continue;
        }
        if (isRegistered(change.handler.delegate)) {
            CC_SAFE_RELEASE(change.handler.object);  // duplicate registration
            continue;
        }
        insertHandler(change.handler);
    }
}

bool CCTouchDispatcher::isRegistered(const CCTouchDelegate* delegate) const
{
    return std::any_of(m_handlers.begin(), m_handlers.end(),
                       [delegate](const Handler& h) { return h.delegate == delegate && !h.removed; });
}

int CCTouchDispatcher::priorityOf(const CCTouchDelegate* delegate) const
{
    for (const auto& handler : m_handlers)
        if (handler.delegate == delegate && !handler.removed)
            return handler.priority;
    return 0;
}

unsigned int CCTouchDispatcher::delegateCount() const
{
    return static_cast<unsigned int>(
        std::count_if(m_handlers.begin(), m_handlers.end(), [](const Handler& h) { return !h.removed; }));
}

void CCTouchDispatcher::forgetDestroyedDelegate(const CCTouchDelegate* delegate)
{
    for (auto& handler : m_handlers) {
        if (handler.delegate == delegate) {
            handler.removed = true;
            handler.object = nullptr;
        }
    }
    if (!m_locked)
        m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(),
                                        [delegate](const Handler& h) { return h.delegate == delegate; }),
                         m_handlers.end());
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [delegate](const Change& c) { return c.handler.delegate == delegate; }),
                    m_pending.end());
}

void CCTouchDispatcher::touchBegan(CCTouch* touch)
{
    if (!touch || m_locked)
        return;
    touch->retain();
    m_locked = true;
    for (std::size_t i = 0; i < m_handlers.size(); ++i) {
        if (m_handlers[i].removed)
            continue;
        const bool claimed = m_handlers[i].delegate->ccTouchBegan(touch, sharedEvent());
        Handler& handler = m_handlers[i];
        if (!claimed)
            continue;
        if (!handler.removed && !hasClaim(handler.claimed, touch))
            handler.claimed.push_back(touch);
        if (handler.swallows)
            break;
    }
    m_locked = false;
    applyPending();
    touch->release();
}

void CCTouchDispatcher::dispatchClaimed(CCTouch* touch, Phase phase)
{
    if (!touch || m_locked)
        return;
    touch->retain();
    m_locked = true;
    for (std::size_t i = 0; i < m_handlers.size(); ++i) {
        Handler& handler = m_handlers[i];
        if (handler.removed || !hasClaim(handler.claimed, touch))
            continue;
        const bool swallows = handler.swallows;
        CCTouchDelegate* delegate = handler.delegate;
        if (phase != Phase::Moved)
            handler.claimed.erase(std::find(handler.claimed.begin(), handler.claimed.end(), touch));
        switch (phase) {
        case Phase::Moved: delegate->ccTouchMoved(touch, sharedEvent()); break;
        case Phase::Ended: delegate->ccTouchEnded(touch, sharedEvent()); break;
        case Phase::Cancelled: delegate->ccTouchCancelled(touch, sharedEvent()); break;
        }
        if (swallows)
            break;
    }
    m_locked = false;
    applyPending();
    touch->release();
}

void CCTouchDispatcher::touchMoved(CCTouch* touch)
{
    dispatchClaimed(touch, Phase::Moved);
}

void CCTouchDispatcher::touchEnded(CCTouch* touch)
{
    dispatchClaimed(touch, Phase::Ended);
}

void CCTouchDispatcher::touchCancelled(CCTouch* touch)
{
    dispatchClaimed(touch, Phase::Cancelled);
}

NS_CC_END
