#pragma once

// The signal generator screen (menu state 12): every control of the panel
// "SignalGenerator" is bound by its panel entry to the object of that name;
// the screen itself keeps no state.
//
// Threads: main thread only.

#include "screens/ControlLayer.h"

#include <string>

class SignalGeneratorLayer : public ControlLayer {
public:
    CREATE_FUNC(SignalGeneratorLayer);

    const char* title() override { return "Signal Generator"; }
    const char* panelName() override { return "SignalGenerator"; }
    std::string objectName() override { return "SignalGenerator"; }
    // Schedules the (empty) tick and takes touches, like the analyser.
    void buildControls() override;
};
