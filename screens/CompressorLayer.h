#pragma once

// Screen 14: the unit's compressor. The panel "Compressor" binds its sliders,
// buttons and value labels through their "sv" attributes; the screen binds
// the transfer-curve graph ("graph", a CompressorGraph) to the object
// "Compressor" and drives the four-LED threshold meter.
//
// Threads: main thread only.

#include "screens/ControlLayer.h"
#include "screens/ThresholdMeter.h"

#include "framework/CCPlatformMacros.h"

class CompressorLayer : public ControlLayer {
public:
    CREATE_FUNC(CompressorLayer);

    const char* title() override { return "Compressor"; }
    const char* panelName() override { return "Compressor"; }
    std::string objectName() override { return "Compressor"; }
    void buildControls() override;
    void onExitScreen() override;

    // The graph's bindings, the LEDs and the meter's polling.
    void setupGraphAndMeter();
    // A reading of the threshold meter.
    void onThresholdMeter(int reading) { thresholdMeter_.show(reading); }

    const ThresholdMeter& thresholdMeter() const { return thresholdMeter_; }

private:
    ThresholdMeter thresholdMeter_;
};
