#pragma once

// A control of the shown screen by its panel id, as the kind the caller
// needs: null when the id is missing or names another kind of control. The
// lookup allocates nothing, so a screen may call it every frame.
//
// Threads: main thread only.

#include "screens/ControlLayer.h"

#include <string_view>

template <class Node>
Node* namedControl(std::string_view id)
{
    const ControlLayer::ControlMap& controls = ControlLayer::controlsByName();
    const auto it = controls.find(id);
    return it == controls.end() ? nullptr : dynamic_cast<Node*>(it->second);
}
