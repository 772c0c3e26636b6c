#pragma once

// A bound value of an attribute of the unit (a path with "AT"), as text. It is
// bound with control type 0 and stays out of the control registry, so a
// refresh leaves it alone.
//
// Threads: main thread only.

#include "widgets/AC2GuiSVT.h"

#include <string>

class AC2GuiAttribute : public AC2GuiSVT<std::string, std::string> {
public:
    void bindAttribute(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path);
};
