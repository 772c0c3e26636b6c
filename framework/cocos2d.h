#pragma once

// Everything of the framework in namespace cocos2d.

#include "framework/CCPlatformMacros.h"
#include "framework/CCFileUtils.h"
#include "framework/CCUserDefault.h"
