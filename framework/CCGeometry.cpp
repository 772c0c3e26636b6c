/*
 * Defines the conversions between size and point (width is x, height is y) and the shared
 * default-constructed constants.
 */
#include "framework/CCGeometry.h"

NS_CC_BEGIN

CCPoint::CCPoint(const CCSize& size) : x(size.width), y(size.height) {}
CCSize::CCSize(const CCPoint& point) : width(point.x), height(point.y) {}

const CCPoint CCPointZero;
const CCSize CCSizeZero;
const CCRect CCRectZero;

NS_CC_END
