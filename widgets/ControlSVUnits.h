#pragma once

// Binds the units representation ("\f"), as numbers.
//
// Threads: main thread only.

#include "widgets/ControlSVT.h"

class ControlSVUnits : public ControlSVT<float> {
public:
    // A binding with a copy of the path, attached to the control (which owns
    // it from then on) and subscribed. Errors of the subscribe leave here.
    static ControlSVUnits* create(AC2GuiControl* control, Crossroads::ControllerManager* manager,
                                  const Crossroads::NetPath& path, int controlType);

    ControlSVUnits(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, int controlType);
};
