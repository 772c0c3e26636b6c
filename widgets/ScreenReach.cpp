/*
 * Converts the director's visible area into a node's coordinates and returns the upright box
 * around it.
 */
#include "widgets/ScreenReach.h"

#include "framework/CCAffineTransform.h"
#include "framework/CCDirector.h"
#include "framework/CCNode.h"

#include <algorithm>

namespace ScreenReach {

cocos2d::CCRect visibleArea(const cocos2d::CCNode& node)
{
    const cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    const cocos2d::CCPoint origin = director->getVisibleOrigin();
    const cocos2d::CCSize size = director->getVisibleSize();
    // The transforms are cached on the node: computing them is no change of it.
    const cocos2d::CCAffineTransform toNode = const_cast<cocos2d::CCNode&>(node).worldToNodeTransform();
    // All four corners are needed: under a rotated or mirrored node, each of them may become an
    // outermost one.
    const cocos2d::CCPoint corners[] = {
        cocos2d::CCPointApplyAffineTransform(origin, toNode),
        cocos2d::CCPointApplyAffineTransform(cocos2d::CCPoint(origin.x + size.width, origin.y), toNode),
        cocos2d::CCPointApplyAffineTransform(cocos2d::CCPoint(origin.x, origin.y + size.height), toNode),
        cocos2d::CCPointApplyAffineTransform(cocos2d::CCPoint(origin.x + size.width, origin.y + size.height),
                                             toNode),
    };
    float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
    for (const cocos2d::CCPoint& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        bottom = std::min(bottom, corner.y);
        top = std::max(top, corner.y);
    }
    // For a visible area of 1000 by 500 from the origin and a node moved to (100, 0) and scaled by
    // 0.5, the corners run from -200 to 1800 and from 0 to 1000, a box of 2000 by 1000.
    return cocos2d::CCRect(left, bottom, right - left, top - bottom);
}

} // namespace ScreenReach
