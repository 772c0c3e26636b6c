/*
 * Creates number bindings to the units representation; a control type outside 0 to 4 passes the
 * constructor and is refused by an exception only when a non-empty path is subscribed.
 */
#include "widgets/ControlSVUnits.h"

ControlSVUnits* ControlSVUnits::create(AC2GuiControl* control, Crossroads::ControllerManager* manager,
                                       const Crossroads::NetPath& path, int controlType)
{
    return attachNew(std::make_unique<ControlSVUnits>(manager, path, controlType), control);
}

ControlSVUnits::ControlSVUnits(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, int controlType)
    : ControlSVT(controlType, Crossroads::SV_ASPECT_UNITS, manager, path,
                 "ControlSVUnits cannot retrieve value as not valid")
{
}
