#pragma once

// A bound value without a widget: it gives each value of its state variable to
// a variable of its owner (the target) and to up to two callbacks, and sends
// the owner's values to the unit like any bound widget. GuiType is what the
// binding carries (float or std::string), ValueType what the owner receives.
//
// The owner creates it with a makeControl factory (MakeControl.h), owns it and
// deletes it to unbind. It starts disabled and without a value like every
// control; values reach it only while it is enabled.
//
// Threads: main thread only; targets are written and callbacks called inside
// ControllerManager::poll (or inside the bind call when the value is valid).

#include "widgets/AC2GuiControlT.h"
#include "widgets/AC2GuiSV.h"
#include "widgets/UnitValue.h"

#include <functional>
#include <string>

namespace AC2GuiSVConversion {

inline double toValue(float v, double*)
{
    return v;
}

inline float toValue(float v, float*)
{
    return v;
}

// Toward zero; beyond int's range the nearest end of it (UnitValue). The
// binding hands on finite numbers only; anything else gives 0.
inline int toValue(float v, int*)
{
    return UnitValue::toInt(v).value_or(0);
}

// Every value but 0 is true, a value that is not a number too.
inline bool toValue(float v, bool*)
{
    return v != 0.0f;
}

inline std::string toValue(const std::string& v, std::string*)
{
    return v;
}

} // namespace AC2GuiSVConversion

template <typename GuiType, typename ValueType>
class AC2GuiSVT : public AC2GuiSV, public AC2GuiControlT<GuiType> {
public:
    using Value = ValueType;
    using ValueCallback = std::function<void(ValueType)>;
    // Receives the bound value too, so that one handler can serve several.
    using ControlCallback = std::function<void(ValueType, AC2GuiControl*)>;

    // Each replaces the previous one; null or empty means none.
    void setTarget(ValueType* target) { target_ = target; }
    void setCallback(ValueCallback callback) { valueCallback_ = std::move(callback); }
    void setControlCallback(ControlCallback callback) { controlCallback_ = std::move(callback); }

    // From the binding: applyValue.
    void setValue(const GuiType& value) override { applyValue(value); }
    // The owner's value to the unit, while enabled (sendValue).
    virtual void setGuiValue(GuiType value) { this->sendValue(value); }

    // Converts, then calls the value callback, then the control callback, and
    // writes the target last (so a callback reading the target sees the
    // previous value).
    void applyValue(const GuiType& value)
    {
        const ValueType converted = AC2GuiSVConversion::toValue(value, static_cast<ValueType*>(nullptr));
        if (valueCallback_)
            valueCallback_(converted);
        if (controlCallback_)
            controlCallback_(converted, this);
        if (target_ != nullptr)
            *target_ = converted;
    }

private:
    ValueType* target_ = nullptr;
    ValueCallback valueCallback_;
    ControlCallback controlCallback_;
};
