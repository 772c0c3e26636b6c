#pragma once

// A row of the preset screen's unit table: the preset's name and its slot
// (two digits). Equality is the name's alone, as for every preset row.
//
// Threads: main thread only.

#include "widgets/PresetDefinitionBase.h"

#include <string>

class PresetDefinition : public PresetDefinitionBase {
public:
    PresetDefinition() = default;
    PresetDefinition(std::string name, std::string slot);
    PresetDefinition(const PresetDefinition&) = default;
    // Queues the row for redrawing, copies name and slot; the flags stay.
    PresetDefinition& operator=(const PresetDefinition&) = default;

    // Flags false, name and slot empty.
    void clear() override;

    std::string slot;
};
