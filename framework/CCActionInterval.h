#pragma once

// An action spread over its duration. The first step after the start counts
// as time 0 (the frame's dt is not applied), later steps add their dt.
//
// Threads: main thread only.

#include "framework/CCFiniteTimeAction.h"

NS_CC_BEGIN

class CCActionInterval : public CCFiniteTimeAction {
public:
    bool initWithDuration(float duration);

    bool isDone() override { return m_elapsed >= m_fDuration; }
    void startWithTarget(CCNode* target) override;
    void step(float dt) override;

    float getElapsed() const { return m_elapsed; }

protected:
    float m_elapsed = 0.f;
    bool m_bFirstTick = true;
};

NS_CC_END
