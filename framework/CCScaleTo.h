#pragma once

// Scales the target from its current scale to a given one.
//
// Threads: main thread only.

#include "framework/CCActionInterval.h"

NS_CC_BEGIN

class CCScaleTo : public CCActionInterval {
public:
    static CCScaleTo* create(float duration, float scale);
    static CCScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    float m_fEndScaleX = 1.f, m_fEndScaleY = 1.f;
    float m_fStartScaleX = 1.f, m_fStartScaleY = 1.f;
};

NS_CC_END
