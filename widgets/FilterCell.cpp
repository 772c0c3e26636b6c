/*
 * Supplies the filter cell's single text; another row type throws std::bad_cast.
 */
#include "widgets/FilterCell.h"

#include "widgets/FilterDefinitionBase.h"

std::vector<std::string> FilterCell::texts(const DefinitionBase& row)
{
    return {dynamic_cast<const FilterDefinitionBase&>(row).name};
}
