/*
 * Stores the end points and colour that subclasses draw with.
 */
#include "widgets/DrawingPrimitive.h"

USING_NS_CC;

DrawingPrimitive::DrawingPrimitive(const CCPoint& from, const CCPoint& to, const ccColor4F& colour)
    : from_(from), to_(to), colour_(colour)
{
}
