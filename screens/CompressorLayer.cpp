#include "screens/CompressorLayer.h"

#include "graphs/CompressorGraph.h"

void CompressorLayer::buildControls()
{
    setupGraphAndMeter();
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 1.f / 30.f);
    setTouchEnabled(true);
}

void CompressorLayer::setupGraphAndMeter()
{
    const auto graph = controlsByName().find("graph");
    if (graph != controlsByName().end()) {
        if (auto* compressorGraph = dynamic_cast<CompressorGraph*>(graph->second))
            compressorGraph->bindStateVariables();
    }
    thresholdMeter_.bind(objectName());
}

void CompressorLayer::onExitScreen()
{
    thresholdMeter_.release();
}
