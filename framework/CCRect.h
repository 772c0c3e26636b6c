/*
 * Stores only origin and size and works out edges and centres from them on each call, so both
 * fields can be changed directly without anything else to update. The tests build on those edge
 * getters.
 */
#pragma once

// An axis-aligned rectangle: origin (lower left) and size, in points.

#include "framework/CCPoint.h"
#include "framework/CCSize.h"

NS_CC_BEGIN

class CCRect {
public:
    CCPoint origin;
    CCSize size;

    CCRect() = default;
    CCRect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}

    void setRect(float x, float y, float width, float height)
    {
        origin.setPoint(x, y);
        size.setSize(width, height);
    }
    // The getters expect sizes of zero or more. With a negative width the maximum lies below the
    // minimum, and containsPoint is then false for every point.
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }

    bool equals(const CCRect& other) const { return origin.equals(other.origin) && size.equals(other.size); }
    bool operator==(const CCRect& o) const { return equals(o); }
    bool operator!=(const CCRect& o) const { return !equals(o); }

    // Edges count as inside.
    bool containsPoint(const CCPoint& point) const
    {
        return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
    }
    // Looks for a gap on either axis and negates the result. Touching edges intersect: x ranges
    // 0-10 and 10-20 do, 0-10 and 11-20 do not.
    bool intersectsRect(const CCRect& rect) const
    {
        return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() || getMaxY() < rect.getMinY() ||
                 rect.getMaxY() < getMinY());
    }
};

// The casts let callers pass ints or doubles, and the qualified name makes the macro usable
// outside the namespace.
#define CCRectMake(x, y, width, height) cocos2d::CCRect((float)(x), (float)(y), (float)(width), (float)(height))

extern const CCRect CCRectZero;

NS_CC_END
