#pragma once

// A row of the brand filter: one brand name.
//
// Threads: main thread only.

#include "widgets/NamedDefinition.h"

class FilterDefinitionBase : public NamedDefinition {
public:
    using NamedDefinition::NamedDefinition;

    bool operator==(const FilterDefinitionBase& other) const { return equals(other); }
    bool operator!=(const FilterDefinitionBase& other) const { return !equals(other); }
};
