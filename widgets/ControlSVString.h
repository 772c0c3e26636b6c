#pragma once

// Binds the text representation ("\$"); control types 0 and 1 mark the
// handle as a text state variable.
//
// Threads: main thread only.

#include "widgets/ControlSVT.h"

#include <string>

class ControlSVString : public ControlSVT<std::string> {
public:
    // A binding with a copy of the path, attached to the control (which owns
    // it from then on) and subscribed. Errors of the subscribe leave here.
    static ControlSVString* create(AC2GuiControl* control, Crossroads::ControllerManager* manager,
                                  const Crossroads::NetPath& path, int controlType);

    ControlSVString(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, int controlType);
};
