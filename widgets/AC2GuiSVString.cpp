/*
 * Stores the callback before binding, because a valid value can arrive during the bind call.
 */
#include "widgets/AC2GuiSVString.h"

void AC2GuiSVString::bindWithCallback(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                      ControlCallback callback, int controlType)
{
    setControlCallback(std::move(callback));
    bindString(manager, path, controlType);
}
