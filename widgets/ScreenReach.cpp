#include "widgets/ScreenReach.h"

#include "framework/CCDirector.h"
#include "framework/CCNode.h"

#include <algorithm>

namespace ScreenReach {

namespace {

float reach(cocos2d::CCNode& node, float cocos2d::CCPoint::*axis)
{
    const cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    const cocos2d::CCPoint origin = director->getVisibleOrigin();
    const cocos2d::CCSize size = director->getVisibleSize();
    const cocos2d::CCPoint corners[] = {
        origin,
        cocos2d::CCPoint(origin.x + size.width, origin.y),
        cocos2d::CCPoint(origin.x, origin.y + size.height),
        cocos2d::CCPoint(origin.x + size.width, origin.y + size.height),
    };
    float farthest = node.convertToNodeSpace(corners[0]).*axis;
    for (const cocos2d::CCPoint& corner : corners)
        farthest = std::max(farthest, node.convertToNodeSpace(corner).*axis);
    return farthest;
}

} // namespace

float alongX(cocos2d::CCNode& node)
{
    return reach(node, &cocos2d::CCPoint::x);
}

float alongY(cocos2d::CCNode& node)
{
    return reach(node, &cocos2d::CCPoint::y);
}

} // namespace ScreenReach
