#pragma once

// Opacity from 255 to 0 over the duration, whatever the start value.
//
// Threads: main thread only.

#include "framework/CCActionInterval.h"

NS_CC_BEGIN

class CCFadeOut : public CCActionInterval {
public:
    static CCFadeOut* create(float duration);
    void update(float time) override;
};

NS_CC_END
