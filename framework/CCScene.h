#pragma once

// The root of what the director shows: covers the design area, anchor
// (0.5, 0.5) ignored for the position.
//
// Threads: main thread only.

#include "framework/CCNode.h"

NS_CC_BEGIN

class CCScene : public CCNode {
public:
    static CCScene* create();
    CCScene();
    bool init() override;
    bool drawsThroughBackendOnly() const override;
};

NS_CC_END
