#pragma once

// Changes the target's opacity from its current value to a given one
// (targets without CCRGBAProtocol are left alone).
//
// Threads: main thread only.

#include "framework/CCActionInterval.h"
#include "framework/ccTypes.h"

NS_CC_BEGIN

class CCFadeTo : public CCActionInterval {
public:
    static CCFadeTo* create(float duration, GLubyte opacity);
    bool initWithDuration(float duration, GLubyte opacity);

    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    GLubyte m_toOpacity = 0;
    GLubyte m_fromOpacity = 0;
};

NS_CC_END
