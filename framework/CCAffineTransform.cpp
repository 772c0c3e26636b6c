/*
 * Maps rectangles through 2D affine transforms and combines, inverts, shifts and compares such
 * transforms. A point maps to x' = a*x + c*y + tx and y' = b*x + d*y + ty, which the formulas here
 * rely on.
 */
#include "framework/CCAffineTransform.h"

#include <algorithm>

NS_CC_BEGIN

const CCAffineTransform CCAffineTransformIdentity = {1.f, 0.f, 0.f, 1.f, 0.f, 0.f};

CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t)
{
    const float left = rect.getMinX(), right = rect.getMaxX();
    const float bottom = rect.getMinY(), top = rect.getMaxY();
    const CCPoint corners[4] = {
        CCPointApplyAffineTransform(CCPoint(left, bottom), t),
        CCPointApplyAffineTransform(CCPoint(right, bottom), t),
        CCPointApplyAffineTransform(CCPoint(left, top), t),
        CCPointApplyAffineTransform(CCPoint(right, top), t),
    };
    // Seeded from a real corner, not 0, so rectangles away from the origin are not stretched to
    // it. A rotated rectangle yields its enclosing upright box.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return CCRect(minX, minY, maxX - minX, maxY - minY);
}

CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2)
{
    // Applies t1 first, then t2. Moving by 5 and then scaling by 2 gives tx = 10; the other order
    // gives 5.
    return CCAffineTransform{
        t1.a * t2.a + t1.b * t2.c,
        t1.a * t2.b + t1.b * t2.d,
        t1.c * t2.a + t1.d * t2.c,
        t1.c * t2.b + t1.d * t2.d,
        t1.tx * t2.a + t1.ty * t2.c + t2.tx,
        t1.tx * t2.b + t1.ty * t2.d + t2.ty,
    };
}

CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t)
{
    const float det = t.a * t.d - t.b * t.c;
    if (det == 0.f)
        return t;  // singular (a zero scale): nothing sensible to invert
    const float inv = 1.f / det;
    return CCAffineTransform{
        inv * t.d,
        -inv * t.b,
        -inv * t.c,
        inv * t.a,
        inv * (t.c * t.ty - t.d * t.tx),
        inv * (t.b * t.tx - t.a * t.ty),
    };
}

CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty)
{
    // The shift happens in t's own coordinates, before t applies: under a scale of 2, tx = 5 moves
    // the result by 10.
    return CCAffineTransform{t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty};
}

bool CCAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2)
{
    // Exact comparison with no tolerance, so results that differ by rounding count as different.
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

NS_CC_END
