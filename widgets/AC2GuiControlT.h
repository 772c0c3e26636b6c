#pragma once

// A control over one value type, float for number controls and std::string
// for text controls: the base of every bound widget and of the bound values
// without a widget. The unit's values arrive through setValue; the user's
// values leave through sendValue.
//
// Only the unit's values reach setValue. A value of the program's own (a
// panel's default, a placeholder) stands in through showStandIn, which the
// binding refuses once the unit has given a value: a screen built again on a
// state variable whose value the shared handle already holds shows that
// value, whatever its factory does after binding. A widget whose way of
// showing a value changes after binding (its range, its thresholds) shows
// the held value again through showHeldValue.
//
// Threads: main thread only.

#include "widgets/AC2GuiControl.h"
// Complete for the users of every control: they reach the binding through getControlSV.
#include "widgets/ControlSV.h"

#include <string>
#include <type_traits>

template <typename T>
class ControlSVT;

template <typename T>
class AC2GuiControlT : public AC2GuiControl {
public:
    AC2GuiControlT() = default;
    // Leaves the registry, unsubscribes and deletes the binding.
    ~AC2GuiControlT() override;

    // Takes ownership of the binding (see AC2GuiControl::setParent), then
    // requires it to be a binding of this value type: otherwise, or for null,
    // throws AC2Exception "Expected parent while initilialising AC2GuiControl"
    // and the control acts as unbound for its typed operations.
    void setParent(ControlSV* binding) override;

    // The unit's value for the control. Widgets show it and send nothing back.
    // Only the binding calls it.
    virtual void setValue(const T& value) = 0;
    // A value of the program's own that stands in until the unit's first
    // answer: shown as setValue shows the unit's, only while the control has
    // no value of the unit and its binding holds none (unbound, or bound to a
    // state variable the unit has not reported yet). True when shown.
    bool showStandIn(const T& value);
    // Shows again the unit's value that the binding holds, while the control
    // takes values (enabled); false when there is none.
    bool showHeldValue();

    // The user's value to the unit ("set"), only while the control is enabled
    // and bound; otherwise it is dropped without a word.
    void sendValue(const T& value);
    // The binding's value; needs the control enabled, bound and given a value,
    // else throws AC2Exception "AC2GuiControl unable to retrieve value".
    T value() const;
    // One "get" (text representation when asText); nothing when unbound.
    void requestValue(bool asText);
    // One "asyncget" (text representation when asText); nothing when unbound.
    void requestMeter(bool asText);

    // Null while unbound or bound to a binding of another value type.
    ControlSVT<T>* typedParent() const { return typed_; }

    // Number controls: bind the units (1) or percent (2) representation.
    template <typename U = T, std::enable_if_t<std::is_same<U, float>::value, int> = 0>
    void bindUnits(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, int controlType)
    {
        createControlSV(1, manager, path, controlType);
    }
    template <typename U = T, std::enable_if_t<std::is_same<U, float>::value, int> = 0>
    void bindPercent(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, int controlType)
    {
        createControlSV(2, manager, path, controlType);
    }
    // Text controls: bind the text representation (0).
    template <typename U = T, std::enable_if_t<std::is_same<U, std::string>::value, int> = 0>
    void bindString(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, int controlType)
    {
        createControlSV(0, manager, path, controlType);
    }
    // Text controls that show a value's text as the unit formats it: as
    // bindString, but a text that reads as a number that is not finite never
    // arrives, so the control keeps its last valid text as a number control
    // keeps its last valid number.
    template <typename U = T, std::enable_if_t<std::is_same<U, std::string>::value, int> = 0>
    void bindNumberText(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, int controlType)
    {
        createControlSV(0, manager, path, controlType, true);
    }

private:
    ControlSVT<T>* typed_ = nullptr;
};

extern template class AC2GuiControlT<float>;
extern template class AC2GuiControlT<std::string>;
