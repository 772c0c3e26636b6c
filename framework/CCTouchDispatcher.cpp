/*
 * Offers a new touch to the delegates in registry order and records in each entry which touches
 * its delegate claimed. Moves, ends and cancels then go through dispatchClaimed, which calls only
 * the entries holding a claim on that touch. Both loops lock the registry, and a touch call made
 * from inside a callback is ignored because the registry is locked.
 */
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

// The function returns the insertion index. With priorities 0, 5, 5 registered, a new 5 goes to
// index 1, ahead of its equals, and a new 7 goes to index 3, the end.
CCTouchDispatcher::CCTouchDispatcher()
    : m_handlers([](const auto& entries, const auto& entry) {
          // Before the first of equal or higher priority: the newest comes first.
          const auto at = std::find_if(entries.begin(), entries.end(), [&entry](const auto& e) {
              return e.extra.priority >= entry.extra.priority;
          });
          return static_cast<std::size_t>(at - entries.begin());
      })
{
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches)
{
    Targeting targeting;
    targeting.priority = priority;
    targeting.swallows = swallowsTouches;
    m_handlers.add(delegate, targeting);
}

void CCTouchDispatcher::setPriority(int priority, CCTouchDelegate* delegate)
{
    const auto* handler = m_handlers.find(delegate);
    if (!handler)
        return;
    // Copied before the removal, which may invalidate the entry. Registering anew starts with no
    // claims, so a touch in progress is lost to this delegate.
    const bool swallows = handler->extra.swallows;
    removeDelegate(delegate);
    addTargetedDelegate(delegate, priority, swallows);
}

int CCTouchDispatcher::priorityOf(const CCTouchDelegate* delegate)
{
    const auto* handler = m_handlers.find(delegate);
    return handler ? handler->extra.priority : 0;
}

void CCTouchDispatcher::touchBegan(CCTouch* touch)
{
    if (!touch || m_handlers.isLocked())
        return;
    // Keeps the touch alive through the loop even if a callback releases it.
    touch->retain();
    m_handlers.lock();
    auto& handlers = m_handlers.entries();
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        if (handlers[i].removed)
            continue;
        // The entry is fetched by index again after the callback, so no reference to it is held
        // across foreign code.
        const bool claimed = handlers[i].delegate->ccTouchBegan(touch, sharedEvent());
        auto& handler = handlers[i];
        if (!claimed)
            continue;
        // Recorded at most once, because dispatchClaimed erases a single occurrence when the touch
        // ends.
        if (!hasClaim(handler.extra.claimed, touch))
            handler.extra.claimed.push_back(touch);
        // Swallowing counts only together with a claim; a swallowing delegate that returned false
        // lets the touch go on.
        if (handler.extra.swallows)
            break;
    }
    m_handlers.unlock();
    touch->release();
}

void CCTouchDispatcher::dispatchClaimed(CCTouch* touch, Phase phase)
{
    if (!touch || m_handlers.isLocked())
        return;
    touch->retain();
    m_handlers.lock();
    auto& handlers = m_handlers.entries();
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        auto& handler = handlers[i];
        if (handler.removed || !hasClaim(handler.extra.claimed, touch))
            continue;
        // Both values are copied out so that the entry is not needed after the callback.
        const bool swallows = handler.extra.swallows;
        CCTouchDelegate* delegate = handler.delegate;
        // An end or cancel drops the claim before the callback. Claims are compared by address, so
        // a leftover one could match a later touch allocated at the same place.
        if (phase != Phase::Moved) {
            auto& claimed = handler.extra.claimed;
            claimed.erase(std::find(claimed.begin(), claimed.end(), touch));
        }
        switch (phase) {
        case Phase::Moved: delegate->ccTouchMoved(touch, sharedEvent()); break;
        case Phase::Ended: delegate->ccTouchEnded(touch, sharedEvent()); break;
        case Phase::Cancelled: delegate->ccTouchCancelled(touch, sharedEvent()); break;
        }
        if (swallows)
            break;
    }
    m_handlers.unlock();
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
