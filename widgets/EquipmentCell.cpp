/*
 * Turns an equipment row into the three column texts of its cell.
 */
#include "widgets/EquipmentCell.h"

#include "widgets/EquipmentDefinitionBase.h"

std::vector<std::string> EquipmentCell::texts(const DefinitionBase& row)
{
    // A row of any other type makes this cast throw std::bad_cast.
    const auto& equipment = dynamic_cast<const EquipmentDefinitionBase&>(row);
    return {equipment.brand, equipment.series, equipment.model};
}
