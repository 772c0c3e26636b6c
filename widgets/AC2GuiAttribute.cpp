/*
 * Binds the control to an attribute by creating its ControlAttribute.
 */
#include "widgets/AC2GuiAttribute.h"

#include "widgets/ControlAttribute.h"

void AC2GuiAttribute::bindAttribute(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path)
{
    ControlAttribute::create(this, manager, path);
}
