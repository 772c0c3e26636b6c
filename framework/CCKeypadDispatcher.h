#pragma once

// Hands the back and menu keys to every registered delegate, in the order of
// registration. Changes during a dispatch take effect when it ends (a removed
// delegate gets no further call from it). Delegates that are CCObjects are
// retained while registered.
//
// Threads: main thread only.

#include "framework/CCDelegateRegistry.h"
#include "framework/CCObject.h"

NS_CC_BEGIN

class CCKeypadDelegate;

enum ccKeypadMSGType {
    kTypeBackClicked = 1,
    kTypeMenuClicked,
};

class CCKeypadDispatcher : public CCObject {
public:
    void addDelegate(CCKeypadDelegate* delegate);
    void removeDelegate(CCKeypadDelegate* delegate) { m_delegates.remove(delegate); }
    // True when some delegate received the message.
    bool dispatchKeypadMSG(ccKeypadMSGType type);

    bool isRegistered(const CCKeypadDelegate* delegate) const { return m_delegates.isRegistered(delegate); }
    void forgetDestroyedDelegate(const CCKeypadDelegate* delegate) { m_delegates.forgetDestroyed(delegate); }

private:
    struct NoExtra {};
    CCDelegateRegistry<CCKeypadDelegate, NoExtra> m_delegates;
};

NS_CC_END
