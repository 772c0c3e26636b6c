#pragma once

// A node that covers the design area and can take touches and keys.
//
// The content size is the design size, the anchor point (0.5, 0.5) is
// ignored for the position (so position is the lower-left corner) until
// ignoreAnchorPointForPosition(false).
//
// Touches: setTouchEnabled(true) registers the layer through the virtual
// registerWithTouchDispatcher while the layer is on stage (at once, or on
// entering); it is unregistered on exit, on setTouchEnabled(false) and on
// destruction. Repeated calls change nothing. setTouchPriority stores the
// priority and, when registered, registers again through
// registerWithTouchDispatcher, so a class that registers a fixed priority
// keeps it. The default registration is targeted, swallowing, at the
// stored priority.
//
// Threads: main thread only.

#include "framework/CCKeypadDelegate.h"
#include "framework/CCNode.h"
#include "framework/CCTouchDelegate.h"

NS_CC_BEGIN

class CCLayer : public CCNode, public CCTouchDelegate, public CCKeypadDelegate {
public:
    static CCLayer* create();
    CCLayer();
    ~CCLayer() override;
    bool init() override;

    virtual void registerWithTouchDispatcher();
    virtual bool isTouchEnabled() const { return m_bTouchEnabled; }
    virtual void setTouchEnabled(bool enabled);
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return m_nTouchPriority; }

    virtual bool isKeypadEnabled() const { return m_bKeypadEnabled; }
    virtual void setKeypadEnabled(bool enabled);
    // Stored only: keys other than back and menu reach no layer on desktop.
    virtual bool isKeyboardEnabled() const { return m_bKeyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled) { m_bKeyboardEnabled = enabled; }

    void onEnter() override;
    void onExit() override;
    bool drawsThroughBackendOnly() const override;

protected:
    bool m_bTouchEnabled = false;
    bool m_bKeypadEnabled = false;
    bool m_bKeyboardEnabled = false;
    int m_nTouchPriority = 0;
};

NS_CC_END
