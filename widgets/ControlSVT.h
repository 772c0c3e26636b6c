#pragma once

// A binding over one value type: float (units and percent) or std::string
// (text and attributes). Numbers leave as Float32 values and arrive as the
// handle's value narrowed to float; a number that is not finite as a float
// (UnitValue) reaches no control, which keeps its last valid value. Texts
// travel as String values.
//
// Threads: main thread only.

#include "widgets/ControlSV.h"

#include <optional>
#include <string>
#include <vector>

template <typename T>
class AC2GuiControlT;

template <typename T>
class ControlSVT : public ControlSV {
public:
    using Control = AC2GuiControlT<T>;

    void onValue(const Crossroads::GuiSV& sv) override;
    void attachControl(AC2GuiControl* control) override;
    void setControlsEnabled(bool on) override;
    void setControlsEnabledAlt(bool on) override;

    // Gives the value to every attached control that is enabled and marks that
    // it has a value; disabled controls keep their last value. Nothing is sent.
    virtual void setControlsValue(const T& value);
    // The native representation's value; throws the class's AC2Exception
    // "<class> cannot retrieve value as not valid" while there is none (or
    // while the unit's number is not finite as a float).
    virtual T getValue() const;
    // The unit's value the handle holds, as the controls take it; nothing
    // before the unit's first answer (or while its number is not finite).
    std::optional<T> heldValue() const;
    // "set" of the native representation (only the newest value waits while
    // one is in flight). The source control is not used.
    virtual void setValue(const T& value, AC2GuiControl* source);
    // "bump" of the native representation.
    virtual void bumpValue(const T& value, AC2GuiControl* source);
    // "bump" counted in the state variable's steps.
    virtual void bumpStep(const T& value, AC2GuiControl* source);

    // Not owned; each binding is made for one control.
    const std::vector<Control*>& controls() const { return controls_; }

protected:
    ControlSVT(int controlType, Crossroads::SV_ASPECT_TYPE nativeAspect, Crossroads::ControllerManager* manager,
               const Crossroads::NetPath& path, const char* notValidMessage);

    // The unit's value as the controls take it; nothing when they keep their
    // last valid value instead (onValue) and it cannot be read (getValue).
    virtual std::optional<T> convert(const AC2::ZolValue& value) const;

private:

    std::vector<Control*> controls_;
    const char* const notValidMessage_;
};

extern template class ControlSVT<float>;
extern template class ControlSVT<std::string>;
