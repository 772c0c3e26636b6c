#pragma once

// Binds the plain value of an attribute path (no representation suffix in
// the unit's answers), as text. Always control type 0.
//
// Threads: main thread only.

#include "widgets/ControlSVT.h"

#include <string>

class ControlAttribute : public ControlSVT<std::string> {
public:
    // A binding with a copy of the path, attached to the control (which owns
    // it from then on) and subscribed.
    static ControlAttribute* create(AC2GuiControl* control, Crossroads::ControllerManager* manager,
                                    const Crossroads::NetPath& path);

    ControlAttribute(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path);
};
