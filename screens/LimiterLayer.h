#pragma once

// Screen 18: the limiter of the high, mid or low outputs, chosen by the menu
// sub-state 1, 2 or 3. The panel "Limiter" binds its own controls under the
// chosen limiter object; the screen binds the panel's transfer-curve graphs
// ("graph" and "readOnlyGraph", LimiterGraphs made with that object) and
// drives the four-LED threshold meter of the same object.
//
// A sub-state outside 1..3 names no limiter: objectName throws AC2Exception
// "Unknown limiter layer menu sub state" (so the screen cannot be built),
// while the title falls back to "Limiter High Output".
//
// Threads: main thread only.

#include "screens/ControlLayer.h"
#include "screens/ThresholdMeter.h"

#include "framework/CCPlatformMacros.h"

class LimiterLayer : public ControlLayer {
public:
    CREATE_FUNC(LimiterLayer);

    const char* title() override;
    const char* panelName() override { return "Limiter"; }
    std::string objectName() override;
    void buildControls() override;
    void onExitScreen() override;

    // A reading of the threshold meter.
    void onThresholdMeter(int reading) { thresholdMeter_.show(reading); }

    const ThresholdMeter& thresholdMeter() const { return thresholdMeter_; }

private:
    ThresholdMeter thresholdMeter_;
};
