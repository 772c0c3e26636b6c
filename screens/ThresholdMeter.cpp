/*
 * Feeds the polled reading of one object to the LED sprites.
 */
#include "screens/ThresholdMeter.h"

#include "screens/PresetPath.h"

#include "widgets/MakeControl.h"

#include "device/ControllerManager.h"

void ThresholdMeter::bind(const std::string& object)
{
    // The order is the reading's index: 2 lights the third name, "ThresholdMeterRed".
    leds_ = IndicatorSprites(
        {"ThresholdMeterGreen", "ThresholdMeterYellow", "ThresholdMeterRed", "ThresholdMeterOff"});
    show(0);
    control_ = makeControl<AC2GuiSVUnits<int>>(Crossroads::ControllerManager::instance(),
                                               presetPath(object, "ThresholdMeter"),
                                               [this](int reading) { show(reading); }, kPolled);
}
