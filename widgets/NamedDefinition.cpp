/*
 * Holds a row's name and empties it after the base part.
 */
#include "widgets/NamedDefinition.h"

#include <utility>

NamedDefinition::NamedDefinition(std::string name) : name(std::move(name)) {}

void NamedDefinition::clear()
{
    DefinitionBase::clear();
    name.clear();
}
