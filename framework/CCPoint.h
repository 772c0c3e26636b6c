/*
 * Provides a small value type for positions and vectors, with free functions that forward to its
 * methods and operators. Operations return new points; only setPoint and direct writes to the
 * fields change one in place.
 */
#pragma once

// A point or vector in points (design units, y up).

#include "framework/CCPlatformMacros.h"

#include <cmath>

NS_CC_BEGIN

class CCSize;

class CCPoint {
public:
    float x = 0.f;
    float y = 0.f;

    CCPoint() = default;
    CCPoint(float px, float py) : x(px), y(py) {}
    // CCSize is only declared here, so the body has to be defined where that class is complete.
    explicit CCPoint(const CCSize& size);

    void setPoint(float px, float py) { x = px; y = py; }
    // Exact float comparison, also behind == and !=. Use fuzzyEquals for computed values.
    bool equals(const CCPoint& other) const { return x == other.x && y == other.y; }
    bool fuzzyEquals(const CCPoint& other, float variance) const
    {
        // Checks each axis on its own and includes the limit: with variance 1, (0, 0) matches (1,
        // 1) although they are about 1.41 apart.
        return std::fabs(x - other.x) <= variance && std::fabs(y - other.y) <= variance;
    }
    float getLength() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared.
    float getLengthSq() const { return x * x + y * y; }
    float getDistance(const CCPoint& other) const { return (*this - other).getLength(); }
    float dot(const CCPoint& other) const { return x * other.x + y * other.y; }
    CCPoint normalize() const
    {
        const float length = getLength();
        // A zero vector has no direction; it yields (1, 0) instead of a division by zero. (3, 4)
        // gives (0.6, 0.8).
        return length == 0.f ? CCPoint(1.f, 0.f) : CCPoint(x / length, y / length);
    }

    CCPoint operator+(const CCPoint& o) const { return CCPoint(x + o.x, y + o.y); }
    CCPoint operator-(const CCPoint& o) const { return CCPoint(x - o.x, y - o.y); }
    CCPoint operator-() const { return CCPoint(-x, -y); }
    CCPoint operator*(float s) const { return CCPoint(x * s, y * s); }
    CCPoint operator/(float s) const { return CCPoint(x / s, y / s); }
    bool operator==(const CCPoint& o) const { return equals(o); }
    bool operator!=(const CCPoint& o) const { return !equals(o); }
};

inline CCPoint ccp(float x, float y) { return CCPoint(x, y); }
// The casts accept integer or double arguments without narrowing warnings.
#define CCPointMake(x, y) cocos2d::CCPoint((float)(x), (float)(y))
inline CCPoint ccpAdd(const CCPoint& a, const CCPoint& b) { return a + b; }
inline CCPoint ccpSub(const CCPoint& a, const CCPoint& b) { return a - b; }
inline CCPoint ccpNeg(const CCPoint& a) { return -a; }
inline CCPoint ccpMult(const CCPoint& a, float s) { return a * s; }
inline CCPoint ccpMidpoint(const CCPoint& a, const CCPoint& b) { return (a + b) * 0.5f; }
inline float ccpDot(const CCPoint& a, const CCPoint& b) { return a.dot(b); }
inline float ccpLength(const CCPoint& a) { return a.getLength(); }
inline float ccpDistance(const CCPoint& a, const CCPoint& b) { return a.getDistance(b); }
inline CCPoint ccpNormalize(const CCPoint& a) { return a.normalize(); }

extern const CCPoint CCPointZero;

NS_CC_END
