#pragma once

// A row of the preset screen's file table: the name of a preset file. Preset
// rows are found, replaced and kept selected by name alone.
//
// Threads: main thread only.

#include "widgets/NamedDefinition.h"

class PresetDefinitionBase : public NamedDefinition {
public:
    using NamedDefinition::NamedDefinition;

    bool operator==(const PresetDefinitionBase& other) const { return equals(other); }
    bool operator!=(const PresetDefinitionBase& other) const { return !equals(other); }
};
