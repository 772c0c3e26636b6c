#pragma once

// Waits for its duration (inside a sequence).
//
// Threads: main thread only.

#include "framework/CCActionInterval.h"

NS_CC_BEGIN

class CCDelayTime : public CCActionInterval {
public:
    static CCDelayTime* create(float duration);
    void update(float time) override { (void)time; }
};

NS_CC_END
