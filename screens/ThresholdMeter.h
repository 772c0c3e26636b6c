#pragma once

// The four-LED threshold meter of a dynamics screen: the unit's integer
// "ThresholdMeter" of the screen's object (0 below the threshold, 1 near it,
// 2 limiting, 3 idle) lights exactly one of "ThresholdMeterGreen",
// "ThresholdMeterYellow", "ThresholdMeterRed" and "ThresholdMeterOff";
// readings outside 0..3 are held to the ends. The reading is polled
// (control type 2) from bind until release.
//
// Threads: main thread only; readings arrive inside ControllerManager::poll.

#include "screens/IndicatorSprites.h"

#include "widgets/AC2GuiSVUnits.h"

#include <memory>
#include <string>

class ThresholdMeter {
public:
    static constexpr int kPolled = 2;

    // Finds the four LEDs among the named controls, lights the green one and
    // starts polling the object's "ThresholdMeter". Green comes first so that
    // a reading the unit's handle already holds (the menu bar polls the
    // limiters too) lights its LED at once instead of being covered.
    void bind(const std::string& object);
    // Ends the polling; the LEDs keep the last reading.
    void release() { control_.reset(); }

    void show(int reading) const { leds_.show(reading); }
    const IndicatorSprites& leds() const { return leds_; }
    // Null before bind and after release.
    AC2GuiSVUnits<int>* control() const { return control_.get(); }

private:
    IndicatorSprites leds_;
    std::unique_ptr<AC2GuiSVUnits<int>> control_;
};
