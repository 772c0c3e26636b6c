/*
 * Builds the state-variable paths and bound text controls the wizard uses on the unit, and moves
 * it on in two ways: a named state goes through the value waiter, while Next goes through the main
 * scene as an event.
 */
#include "wizard/WizardWrites.h"

#include "shell/MainScene.h"
#include "shell/ValueWaiter.h"
#include "widgets/AC2GuiSVString.h"
#include "widgets/MakeControl.h"

#include "device/ControllerManager.h"
#include "device/NetPath.h"

namespace WizardWrites {

Crossroads::NetPath unitPath(const std::string& node, const std::string& virtualDevice, const std::string& object,
                             const std::string& stateVariable)
{
    Crossroads::NetPath path(0);
    path.setNode(node).withVirtualDevice(virtualDevice).withObject(object).withStateVariable(stateVariable);
    return path;
}

std::unique_ptr<AC2GuiSVString> makeStringSV(const std::string& node, const std::string& virtualDevice,
                                             const std::string& object, const std::string& stateVariable,
                                             bool poll)
{
    std::unique_ptr<AC2GuiSVString> control = makeControl<AC2GuiSVString>(
        Crossroads::ControllerManager::instance(), unitPath(node, virtualDevice, object, stateVariable), nullptr,
        poll ? 3 : 0);
    // The flag that chose control type 3 also decides this request, so a type 0 control leaves
    // here without one.
    if (poll)
        control->requestMeter(true);
    return control;
}

void writeWizardState(const std::string& name)
{
    ValueWaiter::setAndWait(kWizardStatePath, name, {});
}

void sendWizardNext()
{
    // The scene is looked up on every call; when there is none, the press is dropped and the
    // caller is not told.
    if (MainScene* scene = MainScene::instance())
        scene->wizardNext();
}

} // namespace WizardWrites
