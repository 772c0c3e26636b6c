#pragma once

// The factories of bound values without a widget. Each creates the bound
// value, stores its target or callback (before anything is bound) and binds it
// to the path with the control type (ControlSV.h); the caller owns the result
// and destroys it to unbind. When the state variable's value is already valid,
// the target is written or the callback called before the factory returns.
// Errors of the binding leave the factory as AC2Exception.
//
//   makeControl<AC2GuiSVUnits<int>>(manager, path, &level, 0);
//   makeControl<AC2GuiSVPercent<float>>(manager, path, [this](float p) { ... }, 3);
//   makeControl<AC2GuiSVString>(manager, path, [this](std::string v, AC2GuiControl* c) { ... }, 0);
//   makeControl<AC2GuiAttribute>(manager, path, [this](std::string v, AC2GuiControl* c) { ... });
//
// All but the attribute form put the bound value into the control registry.
//
// Threads: main thread only.

#include "widgets/AC2GuiAttribute.h"
#include "widgets/AC2GuiSVPercent.h"
#include "widgets/AC2GuiSVString.h"
#include "widgets/AC2GuiSVUnits.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace MakeControlBinding {

template <typename ValueType>
void bind(AC2GuiSVUnits<ValueType>& control, Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
          int controlType)
{
    control.bindUnits(manager, path, controlType);
}

template <typename ValueType>
void bind(AC2GuiSVPercent<ValueType>& control, Crossroads::ControllerManager* manager,
          const Crossroads::NetPath& path, int controlType)
{
    control.bindPercent(manager, path, controlType);
}

inline void bind(AC2GuiSVString& control, Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                 int controlType)
{
    control.bindString(manager, path, controlType);
}

// A new bound value, given its target or callback by `store`, then bound.
template <class Control, class Store>
std::unique_ptr<Control> make(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                              int controlType, Store&& store)
{
    auto control = std::make_unique<Control>();
    store(*control);
    bind(*control, manager, path, controlType);
    return control;
}

} // namespace MakeControlBinding

// With a target to write (null: none, for a value that is only sent).
template <class Control>
std::unique_ptr<Control> makeControl(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                     typename Control::Value* target, int controlType)
{
    return MakeControlBinding::make<Control>(manager, path, controlType,
                                             [&](Control& control) { control.setTarget(target); });
}

template <class Control>
std::unique_ptr<Control> makeControl(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                     std::nullptr_t, int controlType)
{
    return makeControl<Control>(manager, path, static_cast<typename Control::Value*>(nullptr), controlType);
}

// With a callback taking the value.
template <class Control>
std::unique_ptr<Control> makeControl(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                     typename Control::ValueCallback callback, int controlType)
{
    return MakeControlBinding::make<Control>(manager, path, controlType,
                                             [&](Control& control) { control.setCallback(std::move(callback)); });
}

// With a callback taking the value and the bound value.
template <class Control>
std::unique_ptr<Control> makeControl(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                     typename Control::ControlCallback callback, int controlType)
{
    return MakeControlBinding::make<Control>(
        manager, path, controlType, [&](Control& control) { control.setControlCallback(std::move(callback)); });
}

// An attribute of the unit, with a callback taking the text and the bound value.
template <class Control>
std::unique_ptr<Control> makeControl(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                     typename Control::ControlCallback callback)
{
    static_assert(std::is_same<Control, AC2GuiAttribute>::value, "only attributes are made without a control type");
    auto control = std::make_unique<Control>();
    control->setControlCallback(std::move(callback));
    control->bindAttribute(manager, path);
    return control;
}
