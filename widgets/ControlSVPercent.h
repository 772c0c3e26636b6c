#pragma once

// Binds the percent representation ("\%"), as numbers.
//
// Threads: main thread only.

#include "widgets/ControlSVT.h"

class ControlSVPercent : public ControlSVT<float> {
public:
    // A binding with a copy of the path, attached to the control (which owns
    // it from then on) and subscribed. Errors of the subscribe leave here.
    static ControlSVPercent* create(AC2GuiControl* control, Crossroads::ControllerManager* manager,
                                  const Crossroads::NetPath& path, int controlType);

    ControlSVPercent(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, int controlType);
};
