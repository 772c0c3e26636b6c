#pragma once

// Everything of the framework in namespace cocos2d::extension.

#include "cocos2d.h"

#include "framework/CCInvocation.h"
