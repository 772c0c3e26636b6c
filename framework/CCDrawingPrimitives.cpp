/*
 * Turns lines, rectangles, polygons and circles given in a node's space into world vertices for
 * the director's render backend. Each drawing function picks a primitive mode and a source of
 * points; drawGenerated asks that source for one point per index and applies the backend's
 * model-view transform. Arrays get there through drawPoints, while circle points are computed one
 * by one, without an array. The colour in g_drawColor stays in force across calls until it is set
 * again.
 */
#include "framework/CCDrawingPrimitives.h"

#include "framework/CCDirector.h"
#include "framework/CCRenderBackend.h"

#include <cmath>

NS_CC_BEGIN

namespace {

ccColor4F g_drawColor = {1.f, 1.f, 1.f, 1.f};

// `count` points in the node's space, from pointAt(i), as world points in the
// backend's scratch room (no allocation per call), then to the backend.
template <class PointAt>
void drawGenerated(CCPrimitiveMode mode, unsigned int count, const ccColor4F& color, PointAt pointAt)
{
    if (count == 0)
        return;
    CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
    const CCAffineTransform& t = backend->modelView();
    ccVertex2F* world = backend->scratchVertices(count);
    for (unsigned int i = 0; i < count; ++i) {
        const CCPoint p = CCPointApplyAffineTransform(pointAt(i), t);
        world[i] = ccVertex2F{p.x, p.y};
    }
    backend->drawPrimitive(mode, world, count, color);
}

void drawPoints(CCPrimitiveMode mode, const CCPoint* points, unsigned int count, const ccColor4F& color)
{
    if (points)
        drawGenerated(mode, count, color, [points](unsigned int i) { return points[i]; });
}

// Point i of a circle of `segments` steps (i = 0 and i = segments coincide).
struct CirclePoint {
    CCPoint center;
    float radius, angle, step, scaleX, scaleY;
    CCPoint operator()(unsigned int i) const
    {
        // With radius 10, angle 0, both scales 1 and 4 segments, i = 0 to 3 gives (10,0), (0,10),
        // (-10,0), (0,-10), and i = 4 is back at (10,0) but for rounding.
        const float a = static_cast<float>(i) * step + angle;
        return CCPoint(center.x + radius * std::cos(a) * scaleX, center.y + radius * std::sin(a) * scaleY);
    }
};

CirclePoint circle(const CCPoint& center, float radius, float angle, unsigned int segments, float scaleX,
                   float scaleY)
{
    // segments must not be 0 here; both callers return before that.
    const float step = 2.f * static_cast<float>(M_PI) / static_cast<float>(segments);
    return CirclePoint{center, radius, angle, step, scaleX, scaleY};
}

} // namespace

void ccDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    g_drawColor = ccColor4F{r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

void ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    g_drawColor = ccColor4F{r, g, b, a};
}

void ccDrawLine(const CCPoint& origin, const CCPoint& destination)
{
    const CCPoint points[2] = {origin, destination};
    drawPoints(CCPrimitiveMode::Lines, points, 2, g_drawColor);
}

void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color)
{
    // The corners go round the edge, as a fan needs: (0,0) to (4,2) gives (0,0), (4,0), (4,2),
    // (0,2), two triangles that share the diagonal.
    const CCPoint points[4] = {origin, CCPoint(destination.x, origin.y), destination, CCPoint(origin.x, destination.y)};
    drawPoints(CCPrimitiveMode::TriangleFan, points, 4, color);
}

void ccDrawSolidPoly(const CCPoint* points, unsigned int numberOfPoints, ccColor4F color)
{
    if (numberOfPoints >= 3)
        drawPoints(CCPrimitiveMode::TriangleFan, points, numberOfPoints, color);
}

void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY)
{
    if (segments == 0)
        return;
    const CirclePoint onCircle = circle(center, radius, angle, segments, scaleX, scaleY);
    // The extra point closes the outline. With 4 segments, indices 0 to 4 are the rim and index 5,
    // if asked for, is the centre, so the strip's last line runs from the start point inwards.
    const unsigned int count = segments + 1 + (drawLineToCenter ? 1 : 0);
    drawGenerated(CCPrimitiveMode::LineStrip, count, g_drawColor,
                  [&](unsigned int i) { return i <= segments ? onCircle(i) : center; });
}

void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter)
{
    ccDrawCircle(center, radius, angle, segments, drawLineToCenter, 1.f, 1.f);
}

void ccDrawSolidCircle(const CCPoint& center, float radius, float angle, unsigned int segments, float scaleX,
                       float scaleY)
{
    if (segments < 3)
        return;
    // The fan starts at rim point 0 and not at the centre, which is enough for a convex shape; the
    // closing point only adds a triangle without area.
    drawGenerated(CCPrimitiveMode::TriangleFan, segments + 1, g_drawColor,
                  circle(center, radius, angle, segments, scaleX, scaleY));
}

void ccDrawSolidCircle(const CCPoint& center, float radius, float angle, unsigned int segments)
{
    ccDrawSolidCircle(center, radius, angle, segments, 1.f, 1.f);
}

NS_CC_END
