/*
 * Creates number bindings to the percent representation; the control is attached before the
 * subscribe, so a valid value the shared handle already holds can reach it while create is still
 * running.
 */
#include "widgets/ControlSVPercent.h"

ControlSVPercent* ControlSVPercent::create(AC2GuiControl* control, Crossroads::ControllerManager* manager,
                                           const Crossroads::NetPath& path, int controlType)
{
    return attachNew(std::make_unique<ControlSVPercent>(manager, path, controlType), control);
}

ControlSVPercent::ControlSVPercent(Crossroads::ControllerManager* manager,
                                   const Crossroads::NetPath& path, int controlType)
    : ControlSVT(controlType, Crossroads::SV_ASPECT_PERCENT, manager, path,
                 "ControlSVPercent cannot retrieve value as not valid")
{
}
