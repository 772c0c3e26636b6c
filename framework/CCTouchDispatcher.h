#pragma once

// Hands touches to targeted delegates.
//
// Order: lower priority first; among equal priorities the most recently
// registered first. A delegate that claims a touch in ccTouchBegan (returns
// true) gets its moves, end or cancel; a swallowing claimer hides the touch
// from every delegate after it. Visibility of nodes is not consulted.
// Registering or removing while a touch is being dispatched takes effect when
// the dispatch ends, except that a removed delegate gets no further calls
// from the running dispatch. A duplicate registration is ignored. Removing a
// delegate drops its claims. Delegates that are CCObjects are retained while
// registered.
//
// Threads: main thread only.

#include "framework/CCDelegateRegistry.h"
#include "framework/CCObject.h"

#include <vector>

NS_CC_BEGIN

class CCTouch;
class CCTouchDelegate;

class CCTouchDispatcher : public CCObject {
public:
    CCTouchDispatcher();

    void addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(CCTouchDelegate* delegate) { m_handlers.remove(delegate); }
    void removeAllDelegates() { m_handlers.removeAll(); }
    // Moves a registered delegate to a new priority (as newest among equals).
    void setPriority(int priority, CCTouchDelegate* delegate);

    void touchBegan(CCTouch* touch);
    void touchMoved(CCTouch* touch);
    void touchEnded(CCTouch* touch);
    void touchCancelled(CCTouch* touch);

    // For tests and diagnostics (pending changes not counted).
    bool isRegistered(const CCTouchDelegate* delegate) const { return m_handlers.isRegistered(delegate); }
    int priorityOf(const CCTouchDelegate* delegate);
    unsigned int delegateCount() const { return static_cast<unsigned int>(m_handlers.liveCount()); }

    // Called from CCTouchDelegate's destructor.
    void forgetDestroyedDelegate(const CCTouchDelegate* delegate) { m_handlers.forgetDestroyed(delegate); }

private:
    struct Targeting {
        int priority = 0;
        bool swallows = false;
        std::vector<CCTouch*> claimed;
    };
    enum class Phase { Moved, Ended, Cancelled };

    void dispatchClaimed(CCTouch* touch, Phase phase);

    CCDelegateRegistry<CCTouchDelegate, Targeting> m_handlers;
};

NS_CC_END
