#pragma once

// A bound value of the percent representation, delivered as float or int
// (truncated toward zero). Bound with bindPercent, usually through makeControl.
//
// Threads: main thread only.

#include "widgets/AC2GuiSVT.h"

template <typename ValueType>
class AC2GuiSVPercent : public AC2GuiSVT<float, ValueType> {
};
