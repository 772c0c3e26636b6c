#pragma once

// Hands the back and menu keys to every registered delegate, in the order of
// registration. Changes during a dispatch take effect when it ends (a removed
// delegate gets no further call from it). Delegates that are CCObjects are
// retained while registered.
//
// Threads: main thread only.

#include "framework/CCObject.h"

#include <vector>

NS_CC_BEGIN

class CCKeypadDelegate;

enum ccKeypadMSGType {
    kTypeBackClicked = 1,
    kTypeMenuClicked,
};

class CCKeypadDispatcher : public CCObject {
public:
    CCKeypadDispatcher();
    ~CCKeypadDispatcher() override;

    void addDelegate(CCKeypadDelegate* delegate);
    void removeDelegate(CCKeypadDelegate* delegate);
    // True when some delegate received the message.
    bool dispatchKeypadMSG(ccKeypadMSGType type);

    bool isRegistered(const CCKeypadDelegate* delegate) const;
    void forgetDestroyedDelegate(const CCKeypadDelegate* delegate);

private:
    struct Entry {
        CCKeypadDelegate* delegate = nullptr;
        CCObject* object = nullptr;
        bool removed = false;
    };
    struct Change {
        bool add = false;
        Entry entry;
    };

    void erase(const CCKeypadDelegate* delegate);
    void applyPending();

    std::vector<Entry> m_delegates;
    std::vector<Change> m_pending;
    bool m_locked = false;
};

NS_CC_END
