#pragma once

// Runs an interval action again and again; never done. Time that runs past
// the end of one round counts towards the next.
//
// Threads: main thread only.

#include "framework/CCActionInterval.h"

NS_CC_BEGIN

class CCRepeatForever : public CCActionInterval {
public:
    static CCRepeatForever* create(CCActionInterval* action);
    ~CCRepeatForever() override;

    void startWithTarget(CCNode* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() override { return false; }

    CCActionInterval* getInnerAction() const { return m_pInnerAction; }

protected:
    CCActionInterval* m_pInnerAction = nullptr;
};

NS_CC_END
