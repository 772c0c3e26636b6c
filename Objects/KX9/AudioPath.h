#pragma once

#include "Objects/KX9/ProcessingObject.h"

#include <vector>

// The objects of one audio path, in slot order.
using AudioPath = std::vector<ProcessingObject>;
