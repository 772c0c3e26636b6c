#pragma once

// Shows the frames of a CCAnimation on a sprite, evenly over the duration.
//
// Threads: main thread only.

#include "framework/CCActionInterval.h"

NS_CC_BEGIN

class CCAnimation;
class CCSpriteFrame;

class CCAnimate : public CCActionInterval {
public:
    static CCAnimate* create(CCAnimation* animation);
    ~CCAnimate() override;

    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float time) override;

    CCAnimation* getAnimation() const { return m_pAnimation; }

private:
    CCAnimation* m_pAnimation = nullptr;
    CCSpriteFrame* m_pOrigFrame = nullptr;
};

NS_CC_END
