#include "framework/CCDrawingPrimitives.h"

#include "framework/CCDirector.h"
#include "framework/CCRenderBackend.h"

#include <cmath>
#include <vector>

NS_CC_BEGIN

namespace {

ccColor4F g_drawColor = {1.f, 1.f, 1.f, 1.f};

// Points in the node's space to world points, then to the backend.
void drawPoints(CCPrimitiveMode mode, const CCPoint* points, unsigned int count, const ccColor4F& color)
{
    if (!points || count == 0)
        return;
    CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
    const CCAffineTransform& t = backend->modelView();
    std::vector<ccVertex2F> world(count);
    for (unsigned int i = 0; i < count; ++i) {
        const CCPoint p = CCPointApplyAffineTransform(points[i], t);
        world[i] = ccVertex2F{p.x, p.y};
    }
    backend->drawPrimitive(mode, world.data(), count, color);
}

std::vector<CCPoint> circlePoints(const CCPoint& center, float radius, float angle, unsigned int segments,
                                  float scaleX, float scaleY)
{
    std::vector<CCPoint> points;
    points.reserve(segments + 2);
    const float step = 2.f * static_cast<float>(M_PI) / static_cast<float>(segments);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float a = static_cast<float>(i) * step + angle;
        points.emplace_back(center.x + radius * std::cos(a) * scaleX, center.y + radius * std::sin(a) * scaleY);
    }
    return points;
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
    std::vector<CCPoint> points = circlePoints(center, radius, angle, segments, scaleX, scaleY);
    if (drawLineToCenter)
        points.push_back(center);
    drawPoints(CCPrimitiveMode::LineStrip, points.data(), static_cast<unsigned int>(points.size()), g_drawColor);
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
    const std::vector<CCPoint> points = circlePoints(center, radius, angle, segments, scaleX, scaleY);
    drawPoints(CCPrimitiveMode::TriangleFan, points.data(), static_cast<unsigned int>(points.size()), g_drawColor);
}

void ccDrawSolidCircle(const CCPoint& center, float radius, float angle, unsigned int segments)
{
    ccDrawSolidCircle(center, radius, angle, segments, 1.f, 1.f);
}

NS_CC_END
