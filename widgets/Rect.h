#pragma once

// A solid rectangle with the first point as origin and the second as the
// opposite corner, in the colour it holds.
//
// Threads: main thread only.

#include "widgets/DrawingPrimitive.h"

class Rect : public DrawingPrimitive {
public:
    static Rect* create(const cocos2d::CCPoint& from, const cocos2d::CCPoint& to, const cocos2d::ccColor4F& colour);

    using DrawingPrimitive::DrawingPrimitive;
    void draw() override;
};
