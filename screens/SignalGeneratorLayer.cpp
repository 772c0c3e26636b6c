/*
 * Adds only a 1/30 second tick and touch input.
 */
#include "screens/SignalGeneratorLayer.h"

void SignalGeneratorLayer::buildControls()
{
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 1.f / 30.f);
    setTouchEnabled(true);
}
