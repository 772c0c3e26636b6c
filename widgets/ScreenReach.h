#pragma once

// Where the screen lies in a node's own space: the box, in the node's
// coordinates, around the corners of the director's visible area. A drawing
// that grows from a unit's number (a bar, a threshold) stays on the screen
// within it, and a number that would draw it further is held to it (see
// UnitValue::toCoordinate).
//
// The node's place is taken as it is now: a node not yet on the stage is
// measured from the root of its tree.
//
// Threads: main thread only.

#include "framework/CCGeometry.h"

namespace cocos2d {
class CCNode;
}

namespace ScreenReach {

// Reading the node's transforms may refresh their cache; nothing else changes.
cocos2d::CCRect visibleArea(const cocos2d::CCNode& node);

} // namespace ScreenReach
