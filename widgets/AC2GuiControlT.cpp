/*
 * Adds the value type to a control: typed_ is a non-owning view of the binding the base owns, and
 * values are sent, read and shown again through it.
 */
#include "widgets/AC2GuiControlT.h"

#include "widgets/ControlSVT.h"

#include "device/AC2Exception.h"

#include <optional>

template <typename T>
AC2GuiControlT<T>::~AC2GuiControlT()
{
    unbind();
    typed_ = nullptr;
}

template <typename T>
void AC2GuiControlT<T>::setParent(ControlSV* binding)
{
    // Ownership passes before the type check, so a binding of the wrong type is still owned, and
    // later deleted, when this throws.
    AC2GuiControl::setParent(binding);
    typed_ = dynamic_cast<ControlSVT<T>*>(binding);
    if (typed_ == nullptr)
        throw AC2::AC2Exception("Expected parent while initilialising AC2GuiControl");
}

template <typename T>
bool AC2GuiControlT<T>::showStandIn(const T& value)
{
    if (hasValue() || (typed_ != nullptr && typed_->heldValue()))
        return false;
    setValue(value);
    return true;
}

template <typename T>
bool AC2GuiControlT<T>::showHeldValue()
{
    if (!isEnabled() || typed_ == nullptr)
        return false;
    const std::optional<T> held = typed_->heldValue();
    if (!held)
        return false;
    setValue(*held);
    // Marked here because this path bypasses the binding's delivery; value() needs the mark.
    setHasValue(true);
    return true;
}

template <typename T>
void AC2GuiControlT<T>::sendValue(const T& value)
{
    if (isEnabled() && typed_ != nullptr)
        typed_->setValue(value, this);
}

template <typename T>
T AC2GuiControlT<T>::value() const
{
    if (!isEnabled() || !hasValue() || typed_ == nullptr)
        throw AC2::AC2Exception("AC2GuiControl unable to retrieve value");
    return typed_->getValue();
}

template <typename T>
void AC2GuiControlT<T>::requestValue(bool asText)
{
    if (typed_ != nullptr)
        typed_->requestValue(asText);
}

template <typename T>
void AC2GuiControlT<T>::requestMeter(bool asText)
{
    if (typed_ != nullptr)
        typed_->requestMeter(asText);
}

// The member bodies are visible only here, so another value type needs its own instantiation line
// to link.
template class AC2GuiControlT<float>;
template class AC2GuiControlT<std::string>;
