#pragma once

// How far a node's own axes reach while still on the screen: the largest x
// (or y), in the node's space, of the corners of the director's visible
// area. A bar that grows from the node's origin along that axis stays on the
// screen up to there, and a number from the unit that would draw it further
// is held to it (see UnitValue::toCoordinate).
//
// The node's place is taken as it is now: a node not yet on the stage is
// measured from the root of its tree.
//
// Threads: main thread only.

namespace cocos2d {
class CCNode;
}

namespace ScreenReach {

float alongX(cocos2d::CCNode& node);
float alongY(cocos2d::CCNode& node);

} // namespace ScreenReach
