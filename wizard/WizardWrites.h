#pragma once

// The wizard's unit values: a text value bound to a state variable of the
// current unit, the writer that makes the unit take a wizard state through
// the value waiter (so the unit reports it before anything that is chained
// after it runs), and the sender of the event "Next".
//
// Threads: main thread only.

#include "device/NetPath.h"

#include <memory>
#include <string>

class AC2GuiSVString;

namespace WizardWrites {

// The path node \ virtualDevice \ object \ SV \ stateVariable.
Crossroads::NetPath unitPath(const std::string& node, const std::string& virtualDevice, const std::string& object,
                             const std::string& stateVariable);

// A text value bound to node \ virtualDevice \ object \ SV \ stateVariable
// through ControllerManager::instance, control type 3 (polled) with a first
// reading asked for at once when `poll`, else 0. The caller owns it.
std::unique_ptr<AC2GuiSVString> makeStringSV(const std::string& node, const std::string& virtualDevice,
                                             const std::string& object, const std::string& stateVariable,
                                             bool poll);

// The unit holds the name as its "WizardState" until it reports it.
void writeWizardState(const std::string& name);
// Sends the event "Next" once, through the main scene's event value (nothing
// without a scene or before it is bound). An event is an action, not a value
// to reach: it is sent every time, also when the unit still reports "Next"
// from an earlier press (a value waiter would write nothing then).
void sendWizardNext();

constexpr const char* kWizardStatePath = "Node;Wizard;WizardState";
constexpr const char* kWizardRunAllPath = "Node;Wizard;WizardRunAll";

} // namespace WizardWrites
