#pragma once

// Immediate drawing inside a node's draw(), in the node's coordinates, with
// straight alpha (SRC_ALPHA, ONE_MINUS_SRC_ALPHA): alpha 0 draws nothing.
// Lines take the line width and smoothing that the draw() code has set
// (the framework puts back width 1 and no smoothing before every node).
// Angles are in radians.
//
// Threads: main thread only.

#include "framework/CCGeometry.h"
#include "framework/ccTypes.h"

NS_CC_BEGIN

// The colour of the next lines and circles (not of the solid shapes, which
// take their own); white at start.
void ccDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
void ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a);

void ccDrawLine(const CCPoint& origin, const CCPoint& destination);
void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color);
// A convex polygon filled as a fan from the first point.
void ccDrawSolidPoly(const CCPoint* points, unsigned int numberOfPoints, ccColor4F color);
// An outline of segments pieces starting at angle; optionally a line to the centre.
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY);
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
// A filled disc in the draw colour.
void ccDrawSolidCircle(const CCPoint& center, float radius, float angle, unsigned int segments, float scaleX,
                       float scaleY);
void ccDrawSolidCircle(const CCPoint& center, float radius, float angle, unsigned int segments);

NS_CC_END
