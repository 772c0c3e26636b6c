#pragma once

// Passed with every touch callback; carries nothing.
//
// Threads: main thread only.

#include "framework/CCObject.h"

NS_CC_BEGIN

class CCEvent : public CCObject {};

NS_CC_END
