#pragma once

// A node with colour and opacity (see CCRGBAProtocol).
//
// Threads: main thread only.

#include "framework/CCNode.h"
#include "framework/CCRGBAProtocol.h"

NS_CC_BEGIN

class CCNodeRGBA : public CCNode, public CCRGBAProtocol {
public:
    static CCNodeRGBA* create();
    bool drawsThroughBackendOnly() const override;
};

NS_CC_END
