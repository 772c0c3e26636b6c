#pragma once

// A bound value of the units representation, delivered as double, float, int
// (truncated toward zero) or bool (true for every value but 0). Bound with
// bindUnits, usually through makeControl.
//
// Threads: main thread only.

#include "widgets/AC2GuiSVT.h"

template <typename ValueType>
class AC2GuiSVUnits : public AC2GuiSVT<float, ValueType> {
};
