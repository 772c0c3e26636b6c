#pragma once

// The geometry value types together.

#include "framework/CCPoint.h"
#include "framework/CCRect.h"
#include "framework/CCSize.h"
