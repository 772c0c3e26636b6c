#pragma once

// The equipment chooser's cells: brand, series and model.
//
// Threads: main thread only.

#include "widgets/LabelledCell.h"

#include <string>
#include <vector>

class EquipmentCell : public LabelledCell<EquipmentCell> {
public:
    static std::vector<std::string> texts(const DefinitionBase& row);
};
