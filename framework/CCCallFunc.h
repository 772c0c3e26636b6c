#pragma once

// Calls a member selector of a target once. The target is retained while
// the action exists.
//
// Threads: main thread only.

#include "framework/CCActionInstant.h"

NS_CC_BEGIN

class CCCallFunc : public CCActionInstant {
public:
    static CCCallFunc* create(CCObject* selectorTarget, SEL_CallFunc selector);
    ~CCCallFunc() override;

    void update(float time) override;
    virtual void execute();

    CCObject* getTargetCallback() const { return m_pSelectorTarget; }

protected:
    CCObject* m_pSelectorTarget = nullptr;
    SEL_CallFunc m_pCallFunc = nullptr;
};

NS_CC_END
