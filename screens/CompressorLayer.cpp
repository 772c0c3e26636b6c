/*
 * Binds the graph and meter, schedules an update thirty times a second and releases the meter on
 * exit.
 */
#include "screens/CompressorLayer.h"

#include "screens/NamedControl.h"

#include "graphs/CompressorGraph.h"

void CompressorLayer::buildControls()
{
    setupGraphAndMeter();
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 1.f / 30.f);
    setTouchEnabled(true);
}

void CompressorLayer::setupGraphAndMeter()
{
    // Without a matching graph, the meter is still bound.
    if (auto* graph = namedControl<CompressorGraph>("graph"))
        graph->bindStateVariables();
    thresholdMeter_.bind(objectName());
}

void CompressorLayer::onExitScreen()
{
    thresholdMeter_.release();
}
