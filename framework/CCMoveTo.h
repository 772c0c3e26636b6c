#pragma once

// Moves the target to a position.
//
// Threads: main thread only.

#include "framework/CCMoveBy.h"

NS_CC_BEGIN

class CCMoveTo : public CCMoveBy {
public:
    static CCMoveTo* create(float duration, const CCPoint& position);
    bool initWithDuration(float duration, const CCPoint& position);

    void startWithTarget(CCNode* target) override;

protected:
    CCPoint m_endPosition;
};

NS_CC_END
