#include "screens/RTALayer.h"

#include "graphs/RTAGraph.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/MakeControl.h"

#include "device/ControllerManager.h"
#include "device/NetPath.h"

namespace {

// Polled: the first "asyncget" on binding, the next after every answer.
constexpr int kPolledAfterEachAnswer = 2;

} // namespace

void RTALayer::buildControls()
{
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 1.f / 30.f);
    setTouchEnabled(true);
}

void RTALayer::bindDevice()
{
    Crossroads::NetPath path;
    path.setNode(currentNodePath()).withVirtualDevice("Preset").withObject("RTA").withStateVariable("AllMeters");
    std::unique_ptr<AC2GuiSVString> levels =
        makeControl<AC2GuiSVString>(Crossroads::ControllerManager::instance(), path, nullptr, kPolledAfterEachAnswer);
    // Without a graph nobody reads the levels: the binding goes at once.
    const auto it = controlsByName().find("graph");
    if (auto* graph = it != controlsByName().end() ? dynamic_cast<RTAGraph*>(it->second) : nullptr)
        graph->levelText = std::move(levels);
}
