#pragma once

// A node that draws one shape between two points of its own space. The
// subclasses decide the shape and what the colour means.
//
// Threads: main thread only.

#include "framework/CCNode.h"
#include "framework/ccTypes.h"

class DrawingPrimitive : public cocos2d::CCNode {
public:
    DrawingPrimitive(const cocos2d::CCPoint& from, const cocos2d::CCPoint& to, const cocos2d::ccColor4F& colour);

    const cocos2d::CCPoint& from() const { return from_; }
    const cocos2d::CCPoint& to() const { return to_; }
    const cocos2d::ccColor4F& colour() const { return colour_; }
    void setColour(const cocos2d::ccColor4F& colour) { colour_ = colour; }

protected:
    // Initialises and autoreleases a new primitive; null when init fails.
    template <class Primitive>
    static Primitive* make(Primitive* primitive)
    {
        if (!primitive->init()) {
            delete primitive;
            return nullptr;
        }
        primitive->autorelease();
        return primitive;
    }

private:
    cocos2d::CCPoint from_;
    cocos2d::CCPoint to_;
    cocos2d::ccColor4F colour_;
};
