/*
 * Plain value type for sizes, with exact comparison and scaling by a factor.
 */
#pragma once

// A width and height in points.

#include "framework/CCPlatformMacros.h"

NS_CC_BEGIN

class CCPoint;

class CCSize {
public:
    float width = 0.f;
    float height = 0.f;

    CCSize() = default;
    CCSize(float w, float h) : width(w), height(h) {}
    explicit CCSize(const CCPoint& point);

    void setSize(float w, float h) { width = w; height = h; }
    // Compares without tolerance, so sizes reached by different calculations may differ through
    // rounding.
    bool equals(const CCSize& other) const { return width == other.width && height == other.height; }
    bool operator==(const CCSize& o) const { return equals(o); }
    bool operator!=(const CCSize& o) const { return !equals(o); }
    CCSize operator*(float s) const { return CCSize(width * s, height * s); }
    CCSize operator/(float s) const { return CCSize(width / s, height / s); }
};

// The casts accept integers but come after the argument is evaluated: CCSizeMake(7 / 2, 3) has
// width 3.
#define CCSizeMake(width, height) cocos2d::CCSize((float)(width), (float)(height))

extern const CCSize CCSizeZero;

NS_CC_END
