/*
 * Builds and resets the texts of one equipment row.
 */
#include "widgets/EquipmentDefinitionBase.h"

#include <utility>

EquipmentDefinitionBase::EquipmentDefinitionBase(std::string brand, std::string series, std::string model,
                                                 std::string choice)
    : brand(std::move(brand)), series(std::move(series)), model(std::move(model)), choice(std::move(choice))
{
}

void EquipmentDefinitionBase::clear()
{
    // The base resets the row flags; the four texts are this class's own part.
    DefinitionBase::clear();
    brand.clear();
    series.clear();
    model.clear();
    choice.clear();
}
