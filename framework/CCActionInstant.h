#pragma once

// An action that happens at once, in its first step.
//
// Threads: main thread only.

#include "framework/CCFiniteTimeAction.h"

NS_CC_BEGIN

class CCActionInstant : public CCFiniteTimeAction {
public:
    bool isDone() override { return true; }
    void step(float dt) override
    {
        (void)dt;
        update(1.f);
    }
};

NS_CC_END
