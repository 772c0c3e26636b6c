#include "widgets/ControlSVString.h"

ControlSVString* ControlSVString::create(AC2GuiControl* control, Crossroads::ControllerManager* manager,
                                         const Crossroads::NetPath& path, int controlType)
{
    return attachNew(std::make_unique<ControlSVString>(manager, path, controlType), control);
}

ControlSVString::ControlSVString(Crossroads::ControllerManager* manager,
                                 const Crossroads::NetPath& path, int controlType)
    : ControlSVT(controlType, Crossroads::SV_ASPECT_STRING, manager, path,
                 "ControlSVString cannot retrieve value as not valid")
{
}
