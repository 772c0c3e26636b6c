#pragma once

// The binding of one state variable (or attribute) of the unit to the control
// that shows it: one small object that owns the subscription to the shared
// handle and removes it when it goes. It converts the unit's value of its
// native representation for the control, enables and disables the control as
// the unit reports the state variable enabled or available, and turns the
// control's sends into "set" and "bump" requests. The control never moves on
// its own input: the value only arrives from the unit.
//
// The control type (0 to 4) chooses the handle's flag word and which requests
// are allowed:
//   0  flags 0: subscribed with "sub"                   requestValue
//   1  flags 4: subscribed, callbacks on every reply    -
//   2  flags 3: polled, first "asyncget" on subscribing  -
//   3  flags 1: polled only                              requestValue, requestMeter
//   4  flags 5: polled, callbacks on every reply         requestValue, requestMeter
//
// Bindings of one state variable share its handle, whose flag word is that
// of the binding that made it; the handle still serves each binding as its
// own control type asks (a screen's bar of type 2 is polled after every
// answer although the menu bar's meter of type 3 made the handle).
//
// A binding is created for one control, which owns it. Until its first
// successful subscribe it has no handle; requests and sends of a binding
// without a handle (an empty path, a refused control type) do nothing.
//
// Threads: main thread only. The handler runs inside ControllerManager::poll,
// under the manager's recursive lock.

#include "device/GuiSV.h"
#include "device/GuiSVCallback.h"
#include "device/NetPath.h"

#include <memory>
#include <string>
#include <vector>

namespace Crossroads {
class ControllerManager;
}

class AC2GuiControl;

class ControlSV {
public:
    ControlSV(const ControlSV&) = delete;
    ControlSV& operator=(const ControlSV&) = delete;
    // Frees the list of controls (not the controls) and withdraws every
    // registration of the subscription, releasing the handle.
    virtual ~ControlSV();

    // The handle flag word of a control type; another type throws AC2Exception
    // "ControlSV unknown control type while subscribing".
    static int flagsForControlType(int controlType);

    // The native representation's value arrived and is valid.
    virtual void onValue(const Crossroads::GuiSV& sv) = 0;
    // Subscribes the native representation on the path; a value that is
    // already valid is delivered at once: the enabled state, the available
    // state, then the value. The two states also come at once when the unit
    // has answered for the state variable in another representation only.
    // On an empty path it holds no handle at all.
    virtual void subscribe();
    virtual void unsubscribe();
    // Requires a control of the binding's value type (std::bad_cast otherwise)
    // and makes the binding its parent.
    virtual void attachControl(AC2GuiControl* control) = 0;
    virtual void attachAndSubscribe(AC2GuiControl* control);
    virtual void setControlsEnabled(bool on) = 0;
    virtual void setControlsEnabledAlt(bool on) = 0;

    // The handler the subscription registers.
    void onSvChanged(const Crossroads::GuiSV& sv, Crossroads::SV_ASPECT_TYPE aspect);

    // Unsubscribes from the old path, copies the new one and subscribes.
    void setPath(const Crossroads::NetPath& path);
    const Crossroads::NetPath& getPath() const { return path_; }
    // Null before the first subscribe.
    Crossroads::GuiSV* getSV() const { return subscription_.source(); }
    // The full text form with node and keywords.
    std::string pathString() const;
    // The text after the last backslash of pathString (all of it without one).
    std::string lastPathComponent() const;
    // Asks for the value without representation suffix.
    void requestPlainValue();
    // The enumeration entries; `out` is left alone before a list arrived.
    void getEnumNames(std::vector<std::string>& out) const;
    // One "asyncget" (the text representation when asText, else the native
    // one); control types 3 and 4 only, else AC2Exception
    // "ControlSV unknown control type while requesting meter".
    void requestMeter(bool asText);
    // One "get"; control types 0, 3 and 4 only, else AC2Exception
    // "ControlSV unknown control type while requesting value".
    void requestValue(bool asText);

    int controlType() const { return controlType_; }
    Crossroads::SV_ASPECT_TYPE nativeAspect() const { return nativeAspect_; }

protected:
    ControlSV(int controlType, Crossroads::SV_ASPECT_TYPE nativeAspect, Crossroads::ControllerManager* manager,
              const Crossroads::NetPath& path);

    // The creation of every binding class: attaches and subscribes a new
    // binding. Once attached, the control owns the binding, also when the
    // subscribe throws; before that, a failure deletes it here.
    template <class Binding>
    static Binding* attachNew(std::unique_ptr<Binding> binding, AC2GuiControl* control);

private:
    bool isEmptyPath() const;

    const int controlType_;
    const Crossroads::SV_ASPECT_TYPE nativeAspect_;
    Crossroads::ControllerManager* const manager_;
    Crossroads::NetPath path_;
    // Last: it withdraws its registrations first when the binding goes.
    Crossroads::GuiSVCallback subscription_;
};

#include "widgets/AC2GuiControl.h"

template <class Binding>
Binding* ControlSV::attachNew(std::unique_ptr<Binding> binding, AC2GuiControl* control)
{
    Binding* const created = binding.get();
    try {
        created->attachAndSubscribe(control);
    } catch (...) {
        if (control != nullptr && control->getParent() == created)
            binding.release(); // owned by the control
        throw;
    }
    return binding.release();
}
