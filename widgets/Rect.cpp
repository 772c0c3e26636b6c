/*
 * Creates a rectangle and fills it between its two points in its colour.
 */
#include "widgets/Rect.h"

#include "framework/CCDrawingPrimitives.h"

USING_NS_CC;

Rect* Rect::create(const CCPoint& from, const CCPoint& to, const ccColor4F& colour)
{
    return make(new Rect(from, to, colour));
}

void Rect::draw()
{
    ccDrawSolidRect(from(), to(), colour());
}
