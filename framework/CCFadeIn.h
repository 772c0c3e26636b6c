#pragma once

// Opacity from 0 to 255 over the duration, whatever the start value.
//
// Threads: main thread only.

#include "framework/CCActionInterval.h"

NS_CC_BEGIN

class CCFadeIn : public CCActionInterval {
public:
    static CCFadeIn* create(float duration);
    void update(float time) override;
};

NS_CC_END
