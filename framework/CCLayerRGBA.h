#pragma once

// A layer with colour and opacity (see CCRGBAProtocol; cascading off by default).
//
// Threads: main thread only.

#include "framework/CCLayer.h"
#include "framework/CCRGBAProtocol.h"

NS_CC_BEGIN

class CCLayerRGBA : public CCLayer, public CCRGBAProtocol {
public:
    static CCLayerRGBA* create();
    bool drawsThroughBackendOnly() const override;
};

NS_CC_END
