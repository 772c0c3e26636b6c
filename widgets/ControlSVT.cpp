/*
 * Moves float and text values between the shared handle and the attached controls. Incoming values
 * pass from onValue through convert to setControlsValue, while setValue, bumpValue and bumpStep
 * only send requests and touch no control themselves. getValue and heldValue read the handle
 * through the same convert, so a value withheld from the controls cannot be read either.
 */
#include "widgets/ControlSVT.h"

#include "widgets/AC2GuiControlT.h"
#include "widgets/UnitValue.h"

#include "device/AC2Exception.h"

#include <optional>
#include <typeinfo>

using Crossroads::GuiSV;
using Crossroads::SV_ASPECT_TYPE;

namespace {

// A number the controls can show, or nothing (UnitValue's rule: the controls
// then keep their last valid state).
std::optional<float> fromValue(const AC2::ZolValue& value, float*)
{
    return UnitValue::toFloat(value.asDouble());
}

std::optional<std::string> fromValue(const AC2::ZolValue& value, std::string*)
{
    return value.toText();
}

} // namespace

template <typename T>
ControlSVT<T>::ControlSVT(int controlType, SV_ASPECT_TYPE nativeAspect, Crossroads::ControllerManager* manager,
                          const Crossroads::NetPath& path, const char* notValidMessage)
    : ControlSV(controlType, nativeAspect, manager, path), notValidMessage_(notValidMessage)
{
}

template <typename T>
std::optional<T> ControlSVT<T>::convert(const AC2::ZolValue& value) const
{
    // The null pointer only selects the fromValue overload for T; it is never dereferenced.
    return fromValue(value, static_cast<T*>(nullptr));
}

template <typename T>
void ControlSVT<T>::onValue(const GuiSV& sv)
{
    if (const std::optional<T> value = convert(sv.getValue(nativeAspect())))
        setControlsValue(*value);
}

template <typename T>
void ControlSVT<T>::attachControl(AC2GuiControl* control)
{
    auto* typed = dynamic_cast<Control*>(control);
    if (typed == nullptr)
        throw std::bad_cast();
    // Listed before setParent: if push_back throws, the binding is not yet the control's parent,
    // and attachNew still owns and deletes it.
    controls_.push_back(typed);
    typed->setParent(this);
}

template <typename T>
void ControlSVT<T>::setControlsValue(const T& value)
{
    // By index: a control may bind further controls from inside setValue.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        Control* control = controls_[i];
        // Asked just before each delivery, so a control that an earlier setValue in this loop
        // disabled is skipped too.
        if (!control->isEnabled())
            continue;
        control->setValue(value);
        control->setHasValue(true);
    }
}

template <typename T>
void ControlSVT<T>::setControlsEnabled(bool on)
{
    for (std::size_t i = 0; i < controls_.size(); ++i)
        controls_[i]->setEnabled(on);
}

template <typename T>
void ControlSVT<T>::setControlsEnabledAlt(bool on)
{
    for (std::size_t i = 0; i < controls_.size(); ++i)
        controls_[i]->setAvailable(on);
}

template <typename T>
std::optional<T> ControlSVT<T>::heldValue() const
{
    const GuiSV* sv = getSV();
    if (sv == nullptr || !sv->isValid(nativeAspect()))
        return std::nullopt;
    return convert(sv->getValue(nativeAspect()));
}

template <typename T>
T ControlSVT<T>::getValue() const
{
    // Empty stands for no handle, no valid value or a value that convert refuses; all three raise
    // the same message.
    const std::optional<T> value = heldValue();
    if (!value)
        throw AC2::AC2Exception(notValidMessage_);
    return *value;
}

template <typename T>
void ControlSVT<T>::setValue(const T& value, AC2GuiControl* source)
{
    (void)source;
    if (GuiSV* sv = getSV())
        sv->set(nativeAspect(), AC2::ZolValue(value));
}

template <typename T>
void ControlSVT<T>::bumpValue(const T& value, AC2GuiControl* source)
{
    (void)source;
    if (GuiSV* sv = getSV())
        sv->bump(nativeAspect(), AC2::ZolValue(value));
}

template <typename T>
void ControlSVT<T>::bumpStep(const T& value, AC2GuiControl* source)
{
    (void)source;
    if (GuiSV* sv = getSV())
        sv->bump(Crossroads::SV_ASPECT_STEP, AC2::ZolValue(value));
}

// The member bodies are visible only here, so another value type needs a fromValue overload, an
// instantiation here and a matching extern declaration in the header.
template class ControlSVT<float>;
template class ControlSVT<std::string>;
