/*
 * Chooses the limiter and the title from the menu sub-state, which is read anew on each call.
 * Building the controls binds the graphs and the threshold meter to that limiter, and leaving the
 * screen releases the meter.
 */
#include "screens/LimiterLayer.h"

#include "screens/NamedControl.h"

#include "graphs/LimiterGraph.h"
#include "widgets/ShellContext.h"

#include "device/AC2Exception.h"

const char* LimiterLayer::title()
{
    switch (shellContext().menuSubState()) {
    case 2: return "Limiter Mid Output";
    case 3: return "Limiter Low Output";
    default: return "Limiter High Output";
    }
}

std::string LimiterLayer::objectName()
{
    switch (shellContext().menuSubState()) {
    case 1: return "High Outputs Limiter";
    case 2: return "Mid Outputs Limiter";
    case 3: return "Low Outputs Limiter";
    default: throw AC2::AC2Exception("Unknown limiter layer menu sub state");
    }
}

void LimiterLayer::buildControls()
{
    // Both graphs were made with the screen's object and bind to it.
    for (const char* id : {"graph", "readOnlyGraph"}) {
        // Either graph may be absent: a missing id, or one of another kind, gives null and is
        // passed over.
        if (auto* graph = namedControl<LimiterGraph>(id))
            graph->subscribe();
    }
    thresholdMeter_.bind(objectName());
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 0.1f);
    setTouchEnabled(true);
}

void LimiterLayer::onExitScreen()
{
    thresholdMeter_.release();
}
