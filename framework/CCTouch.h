#pragma once

// One touch (the left mouse button is touch 0).
//
// Locations in view are in design points with y down from the top of the
// design area; getLocation gives the same point with y up, as nodes use.
//
// Threads: main thread only.

#include "framework/CCGeometry.h"
#include "framework/CCObject.h"

NS_CC_BEGIN

class CCTouch : public CCObject {
public:
    CCPoint getLocation() const;
    CCPoint getPreviousLocation() const;
    CCPoint getStartLocation() const;
    CCPoint getDelta() const;
    CCPoint getLocationInView() const { return m_point; }
    CCPoint getPreviousLocationInView() const { return m_prevPoint; }
    CCPoint getStartLocationInView() const { return m_startPoint; }

    // A new position in view coordinates; the first call also sets the start.
    void setTouchInfo(int id, float x, float y);
    int getID() const { return m_nId; }

private:
    int m_nId = 0;
    bool m_startPointCaptured = false;
    CCPoint m_startPoint;
    CCPoint m_point;
    CCPoint m_prevPoint;
};

NS_CC_END
