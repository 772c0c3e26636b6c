#include "widgets/AC2GuiControlT.h"

#include "widgets/ControlSVT.h"

#include "device/AC2Exception.h"

template <typename T>
AC2GuiControlT<T>::~AC2GuiControlT()
{
    unbind();
    typed_ = nullptr;
}

template <typename T>
void AC2GuiControlT<T>::setParent(ControlSV* binding)
{
    AC2GuiControl::setParent(binding);
    typed_ = dynamic_cast<ControlSVT<T>*>(binding);
    if (typed_ == nullptr)
        throw AC2::AC2Exception("Expected parent while initilialising AC2GuiControl");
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

template class AC2GuiControlT<float>;
template class AC2GuiControlT<std::string>;
