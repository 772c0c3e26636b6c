/*
 * Adds the slot to a preset row; clearing empties the base part first.
 */
#include "widgets/PresetDefinition.h"

#include <utility>

PresetDefinition::PresetDefinition(std::string name, std::string slot)
    : PresetDefinitionBase(std::move(name)), slot(std::move(slot))
{
}

void PresetDefinition::clear()
{
    PresetDefinitionBase::clear();
    slot.clear();
}
