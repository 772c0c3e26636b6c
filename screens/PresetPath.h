#pragma once

// The path of a state variable of a module object on the connected unit:
// node = the current unit's address, virtual device "Preset", the object and
// the state variable. The screens re-target their controls and make their own
// bindings on such paths; the node is read when the path is made, so a path
// belongs to the unit that was current then.
//
// Threads: main thread only (it reads the current unit).

#include "widgets/DeviceDefinition.h"

#include "device/NetPath.h"

#include <string>

inline Crossroads::NetPath presetPath(const std::string& object, const std::string& stateVariable)
{
    Crossroads::NetPath path(0);
    path.setNode(currentNodePath()).withVirtualDevice("Preset").withObject(object).withStateVariable(stateVariable);
    return path;
}
