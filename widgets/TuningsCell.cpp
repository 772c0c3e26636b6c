#include "widgets/TuningsCell.h"

#include "widgets/TuningLibrary.h"
#include "widgets/TuningNames.h"
#include "widgets/TuningsDefinitionBase.h"

std::vector<std::string> TuningsCell::texts(const DefinitionBase& row)
{
    const std::string& key = dynamic_cast<const TuningsDefinitionBase&>(row).name;
    if (key.empty())
        return {"Type", "Brand / Series", "State", "Action"};
    // The library drops and rebuilds its rows during a scan while the rows of
    // the last scan are still shown.
    const std::optional<TuningLibrary::Row> entry = tuningLibrary().row(key);
    if (!entry)
        return {"", "", "", ""};
    return {entry->amplifierData ? "AMP" : "SPK", entry->brand + " " + entry->series, tuningStateName(entry->state),
            tuningActionName(entry->state, entry->action)};
}
