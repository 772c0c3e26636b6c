#pragma once

// The analyser screen (menu state 11): the unit's real-time analyser on the
// panel's RTAGraph. When the screen is bound it polls "AllMeters" of "RTA"
// (asked for again after every answer) and hands that text value to the
// graph, which owns it from then on: the polling ends with the graph, when
// the screen closes.
//
// Threads: main thread only.

#include "screens/ControlLayer.h"

#include <string>

class RTALayer : public ControlLayer {
public:
    CREATE_FUNC(RTALayer);

    const char* title() override { return "RTA"; }
    const char* panelName() override { return "RTA"; }
    std::string objectName() override { return "RTA"; }
    // Schedules the (empty) tick and takes touches.
    void buildControls() override;
    void bindDevice() override;
};
