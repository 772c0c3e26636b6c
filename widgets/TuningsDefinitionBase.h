#pragma once

// A row of the tunings table: the key of a library row (brand "." series),
// or empty for the header row. Everything the row shows is read from the
// library by that key whenever its cell is built.
//
// Threads: main thread only.

#include "widgets/NamedDefinition.h"

class TuningsDefinitionBase : public NamedDefinition {
public:
    using NamedDefinition::NamedDefinition;

    bool operator==(const TuningsDefinitionBase& other) const { return equals(other); }
    bool operator!=(const TuningsDefinitionBase& other) const { return !equals(other); }
};
