#pragma once

// A bound value of the text representation: it applies each text as it
// arrives and keeps the last one for its owner to read (value()). Bound with
// bindString or bindWithCallback, usually through makeControl.
//
// Threads: main thread only.

#include "widgets/AC2GuiSVT.h"

#include <string>

class AC2GuiSVString : public AC2GuiSVT<std::string, std::string> {
public:
    // Stores the control callback, then binds the text representation (the
    // bound value enters the control registry).
    void bindWithCallback(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                          ControlCallback callback, int controlType);
};
