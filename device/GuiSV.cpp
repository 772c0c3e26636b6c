/*
 * Keeps a handle's path, stripped of its node, and its replaceable flags.
 */
#include "device/GuiSV.h"

namespace Crossroads {

GuiSV::GuiSV(const NetPath& path, int flags) : path_(path), flags_(flags)
{
    path_.clearNode();
}

GuiSV::~GuiSV() = default;

void GuiSV::setFlags(int flags)
{
    flags_ = flags;
}

} // namespace Crossroads
