#pragma once

// The layer that carries the AC2Node mix-in: every panel page is one, and the
// screens' base derives from it. Every addChild on it registers the child
// (AC2Node's overloads replace the framework's in its scope).
//
// Threads: main thread only.

#include "widgets/AC2Node.h"

#include "framework/CCLayer.h"

class AC2Layer : public cocos2d::CCLayer, public AC2Node {
public:
    // Initialised and autoreleased; null when the initialisation fails.
    static AC2Layer* create();

    using AC2Node::addChild;

    // Empty. Overrides the framework's and the mix-in's update at once;
    // screens override it again.
    void update(float dt) override;
};
