#pragma once

// The brand filter's cells: the brand name.
//
// Threads: main thread only.

#include "widgets/LabelledCell.h"

#include <string>
#include <vector>

class FilterCell : public LabelledCell<FilterCell> {
public:
    static std::vector<std::string> texts(const DefinitionBase& row);
};
