#pragma once

// A row of the equipment chooser: brand, series and model as shown, and the
// choice text exactly as the unit lists it, which is what the chooser
// reports back. Rows are equal when their choice texts are equal.
//
// Threads: main thread only.

#include "widgets/DefinitionBase.h"

#include <string>

class EquipmentDefinitionBase : public DefinitionBase {
public:
    EquipmentDefinitionBase() = default;
    EquipmentDefinitionBase(std::string brand, std::string series, std::string model, std::string choice);
    EquipmentDefinitionBase(const EquipmentDefinitionBase&) = default;
    // Queues the row for redrawing and copies the texts; the flags stay.
    EquipmentDefinitionBase& operator=(const EquipmentDefinitionBase&) = default;

    // Flags false, texts empty.
    void clear() override;

    bool operator==(const EquipmentDefinitionBase& other) const { return choice == other.choice; }
    bool operator!=(const EquipmentDefinitionBase& other) const { return !(*this == other); }

    std::string brand;
    std::string series;
    std::string model;
    std::string choice;
};
