#pragma once

// A control that shows or edits one state variable of the unit through its
// binding (a ControlSV, which the control owns).
//
// A control starts disabled and without a value. Its binding enables it when
// the unit reports the state variable enabled or available (or a refresh
// does); only an enabled control takes values from the unit and sends the
// user's values. The control never shows its own input: the value arrives
// from the unit.
//
// Widgets derive from a framework class and from AC2GuiControlT. Note that
// CCNode has getParent/setParent too (the framework parent): inside such a
// widget, qualify the one meant.
//
// Threads: main thread only.

#include "widgets/AC2Node.h"

#include <memory>
#include <string>
#include <vector>

namespace Crossroads {
class ControllerManager;
class NetPath;
} // namespace Crossroads

class ControlRegistry;
class ControlSV;

class AC2GuiControl : public AC2Node {
public:
    AC2GuiControl();
    // Leaves the registry and releases the binding, if the derived class has
    // not done so already (see unbind).
    ~AC2GuiControl() override;

    // The process-wide registry of controls bound through bindUnits,
    // bindPercent and bindString, created on first use.
    static ControlRegistry& controlRegistry();

    // The binding; null while unbound.
    virtual ControlSV* getParent() const;
    // Takes ownership of the binding. A different binding held before is
    // unsubscribed and deleted. Typed controls also check the value type.
    virtual void setParent(ControlSV* binding);
    // The enabled (true) or disabled look: opacity 255 or 100 when the
    // control has an opacity (CCRGBAProtocol), else nothing.
    virtual void showEnabled(bool on);
    // For the unit's "enabled" report.
    virtual void setEnabled(bool on);
    // For the unit's "available" report; the same as setEnabled.
    virtual void setAvailable(bool on);
    virtual AC2GuiControl* getControl();
    // The binding of getControl().
    virtual ControlSV* getControlSV();

    bool isEnabled() const { return enabled_; }
    bool hasValue() const { return hasValue_; }
    // The binding marks each value it delivers.
    void setHasValue(bool has) { hasValue_ = has; }

    // Enables the control and, when bound and asked to, subscribes its binding
    // again on its own path (a valid value then arrives at once).
    void refresh(bool resubscribe);
    // The state variable's enumeration entries as last received; `out` is left
    // alone while unbound or before a list arrived.
    void getEnumNames(std::vector<std::string>& out) const;
    // Asks the unit for the enumeration list (it arrives through the poll).
    void requestEnumList();
    // Points the binding at another state variable. Unbound: throws
    // AC2Exception "Expected parent while subscribing AC2GuiControl".
    void subscribe(const Crossroads::NetPath& path);
    // Takes the control out of the registry, so that a refresh leaves it alone.
    void unregisterControl();

    // Creates the binding of an aspect, 0 text (ControlSVString), 1 units
    // (ControlSVUnits) or 2 percent (ControlSVPercent), which attaches this
    // control and subscribes; then the control enters the registry. Another
    // aspect throws AC2Exception "Unknown aspect type while creating ControlSV"
    // and the control stays unbound; when subscribing throws, the binding stays
    // attached but the control does not enter the registry. `numberText`
    // makes a text binding one of a number's text (see ControlSVString).
    void createControlSV(int aspect, Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                         int controlType, bool numberText = false);

protected:
    // Leaves the registry, unsubscribes and deletes the binding. The typed
    // control's destructor calls it, while the whole control still exists;
    // calling it again does nothing.
    void unbind() noexcept;

private:
    // The common body of setEnabled and setAvailable (each stays a slot of its own).
    void applyEnabled(bool on);

    bool hasValue_ = false;
    bool enabled_ = false;
    std::unique_ptr<ControlSV> parent_;
};
