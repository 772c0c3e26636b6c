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

#include "framework/CCObject.h"

#include <vector>

NS_CC_BEGIN

class CCTouch;
class CCTouchDelegate;

class CCTouchDispatcher : public CCObject {
public:
    CCTouchDispatcher();
    ~CCTouchDispatcher() override;

    void addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(CCTouchDelegate* delegate);
    void removeAllDelegates();
    // Moves a registered delegate to a new priority (as newest among equals).
    void setPriority(int priority, CCTouchDelegate* delegate);

    void touchBegan(CCTouch* touch);
    void touchMoved(CCTouch* touch);
    void touchEnded(CCTouch* touch);
    void touchCancelled(CCTouch* touch);

    // For tests and diagnostics (pending changes not counted).
    bool isRegistered(const CCTouchDelegate* delegate) const;
    int priorityOf(const CCTouchDelegate* delegate) const;
    unsigned int delegateCount() const;

    // Called from CCTouchDelegate's destructor: drops the delegate without
    // releasing it.
    void forgetDestroyedDelegate(const CCTouchDelegate* delegate);

private:
    struct Handler {
        CCTouchDelegate* delegate = nullptr;
        CCObject* object = nullptr;  // retained, when the delegate is a CCObject
        int priority = 0;
        bool swallows = false;
        bool removed = false;
        std::vector<CCTouch*> claimed;
    };
    struct Change {
        bool add = false;
        Handler handler;
    };
    enum class Phase { Moved, Ended, Cancelled };

    void insertHandler(const Handler& handler);
    void eraseHandler(const CCTouchDelegate* delegate, bool release);
    void applyPending();
    void dispatchClaimed(CCTouch* touch, Phase phase);

    std::vector<Handler> m_handlers;
    std::vector<Change> m_pending;
    bool m_locked = false;
};

NS_CC_END
