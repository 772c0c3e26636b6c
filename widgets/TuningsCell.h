#pragma once

// The tunings table's cells: type, brand and series, state and action of the
// library row that the row's key names, read from the library each time the
// cell is built or refreshed. The header row (empty key) shows the column
// titles; a key the library no longer holds shows empty texts.
//
// Threads: main thread only.

#include "widgets/LabelledCell.h"

#include <string>
#include <vector>

class TuningsCell : public LabelledCell<TuningsCell> {
public:
    static std::vector<std::string> texts(const DefinitionBase& row);
};
