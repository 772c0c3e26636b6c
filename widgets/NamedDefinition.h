#pragma once

// A table row that shows one text, its name: the brand filter's rows, the
// tunings table's rows and the preset screen's file rows. Rows of those
// tables are told apart by their own classes, which add nothing but their
// constructors; two rows are equal when their names are equal byte for byte.
//
// Threads: main thread only.

#include "widgets/DefinitionBase.h"

#include <string>

class NamedDefinition : public DefinitionBase {
public:
    explicit NamedDefinition(std::string name = {});
    NamedDefinition(const NamedDefinition&) = default;
    // Queues the row for redrawing and copies the name; the flags stay.
    NamedDefinition& operator=(const NamedDefinition&) = default;

    // Flags false, name empty.
    void clear() override;

    bool equals(const NamedDefinition& other) const { return name == other.name; }

    std::string name;
};
