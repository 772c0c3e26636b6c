/*
 * Creates text bindings fixed to control type 0 and the plain representation; delivery, reading
 * and sending come from ControlSVT, which throws the message given here when getValue finds
 * nothing.
 */
#include "widgets/ControlAttribute.h"

ControlAttribute* ControlAttribute::create(AC2GuiControl* control, Crossroads::ControllerManager* manager,
                                           const Crossroads::NetPath& path)
{
    return attachNew(std::make_unique<ControlAttribute>(manager, path), control);
}

ControlAttribute::ControlAttribute(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path)
    : ControlSVT(0, Crossroads::SV_ASPECT_PLAIN, manager, path, "ControlAttribute cannot retrieve value as not valid")
{
}
