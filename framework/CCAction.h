#pragma once

// The base of everything a node can run through runAction.
//
// Threads: main thread only.

#include "framework/CCObject.h"

NS_CC_BEGIN

class CCNode;

enum { kCCActionTagInvalid = -1 };

class CCAction : public CCObject {
public:
    CCAction() = default;
    ~CCAction() override;

    virtual bool isDone() { return true; }
    // Called by the action manager when the action starts on a node.
    virtual void startWithTarget(CCNode* target);
    // Called by the action manager when the action is done.
    virtual void stop();
    // dt: seconds since the last frame.
    virtual void step(float dt);
    // time: 0 at the start, 1 at the end.
    void update(float time) override;

    CCNode* getTarget() const { return m_pTarget; }
    void setTarget(CCNode* target) { m_pTarget = target; }
    CCNode* getOriginalTarget() const { return m_pOriginalTarget; }
    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }

protected:
    CCNode* m_pOriginalTarget = nullptr;
    CCNode* m_pTarget = nullptr;
    int m_nTag = kCCActionTagInvalid;
};

NS_CC_END
