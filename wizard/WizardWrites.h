#pragma once

// The wizard's unit values: a text value bound to a state variable of the
// current unit, and the writers that make the unit take a wizard state or
// event through the value waiter (so the unit reports it before anything that
// is chained after it runs).
//
// Threads: main thread only.

#include <memory>
#include <string>

class AC2GuiSVString;

namespace WizardWrites {

// A text value bound to node \ virtualDevice \ object \ SV \ stateVariable
// through ControllerManager::instance, control type 3 (polled) with a first
// reading asked for at once when `poll`, else 0. The caller owns it.
std::unique_ptr<AC2GuiSVString> makeStringSV(const std::string& node, const std::string& virtualDevice,
                                             const std::string& object, const std::string& stateVariable,
                                             bool poll);

// The unit holds the name as its "WizardState" ("WizardEvent") until it reports it.
void writeWizardState(const std::string& name);
void writeWizardEvent(const std::string& name);

constexpr const char* kWizardStatePath = "Node;Wizard;WizardState";
constexpr const char* kWizardEventPath = "Node;Wizard;WizardEvent";
constexpr const char* kWizardRunAllPath = "Node;Wizard;WizardRunAll";

} // namespace WizardWrites
