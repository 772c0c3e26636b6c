#pragma once

// Moves the target by a distance from where it stands at the start.
//
// Threads: main thread only.

#include "framework/CCActionInterval.h"
#include "framework/CCGeometry.h"

NS_CC_BEGIN

class CCMoveBy : public CCActionInterval {
public:
    static CCMoveBy* create(float duration, const CCPoint& deltaPosition);
    bool initWithDuration(float duration, const CCPoint& deltaPosition);

    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    CCPoint m_positionDelta;
    CCPoint m_startPosition;
};

NS_CC_END
