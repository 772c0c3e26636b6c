#pragma once

// A display-only knob of the wizard's amplifier-level pages: a white circle
// of radius 50 around the node's origin with a pointer showing a percentage,
// and the percentage as text ("42%") 150 points to its left. The pointer
// turns clockwise through 315 degrees over 0 to 100 %, from down-left
// (-112.5 degrees) through straight up (50 %) to down-right (-67.5 degrees);
// values outside 0 to 100 are drawn as they are. It takes no touches.
//
// The value starts at 0 with an empty label until the page sets it.
//
// Threads: main thread only.

#include "framework/CCNode.h"

namespace cocos2d {
class CCLabelBMFont;
}

class KnobAdjust : public cocos2d::CCNode {
public:
    static KnobAdjust* create();

    // Stores the value and shows its integer part (toward zero) and "%".
    void setPercent(float value);
    float value() const { return value_; }
    // The percentage label; null when its font is missing.
    cocos2d::CCLabelBMFont* label() const { return label_; }
    // The pointer's angle for a value, in radians.
    static float pointerAngle(float value);

    void draw() override;

private:
    bool init() override;

    cocos2d::CCLabelBMFont* label_ = nullptr; // a child
    float value_ = 0.f;
};
