/*
 * Draws a straight segment between its two stored points, setting the shared drawing colour
 * immediately before the line.
 */
#include "widgets/Line.h"

#include "widgets/KX9Colours.h"

#include "framework/CCDrawingPrimitives.h"

USING_NS_CC;

Line* Line::create(const CCPoint& from, const CCPoint& to, const ccColor4F& colour)
{
    return make(new Line(from, to, colour));
}

void Line::draw()
{
    ccDrawColor4B(kSeparatorColor.r, kSeparatorColor.g, kSeparatorColor.b, 255);
    ccDrawLine(from(), to());
}
