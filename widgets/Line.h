#pragma once

// A column separator: a line between the two points, always in the shared
// separator colour; the colour it holds takes no part.
//
// Threads: main thread only.

#include "widgets/DrawingPrimitive.h"

class Line : public DrawingPrimitive {
public:
    static Line* create(const cocos2d::CCPoint& from, const cocos2d::CCPoint& to, const cocos2d::ccColor4F& colour);

    using DrawingPrimitive::DrawingPrimitive;
    void draw() override;
};
