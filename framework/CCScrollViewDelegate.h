#pragma once

// Told by a CCScrollView when its content moves (and, for the interface's
// sake, zooms; our scroll views do not zoom).
//
// Threads: main thread only.

#include "framework/CCPlatformMacros.h"

NS_CC_EXT_BEGIN

class CCScrollView;

class CCScrollViewDelegate {
public:
    virtual ~CCScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(CCScrollView* view) = 0;
    virtual void scrollViewDidZoom(CCScrollView* view) = 0;
};

NS_CC_EXT_END
