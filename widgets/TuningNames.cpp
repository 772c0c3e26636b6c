#include "widgets/TuningNames.h"

std::string tuningStateName(int state)
{
    switch (state) {
    case 1:
        return "Has Update";
    case 2:
        return "Loaded";
    case 3:
        return "Not Loaded";
    case 4:
        return "Broken on the unit";
    default:
        return "?";
    }
}

std::string tuningActionName(int state, int action)
{
    // By state (rows), then action (columns). Removing what is not loaded, or
    // loading what is loaded and current, changes nothing.
    static const char* const kTexts[4][3] = {
        {"No Change", "Will Remove", "Will Update"},        // has an update
        {"No Change", "Will Remove", "No Change"},          // loaded
        {"No Change", "No Change", "Will Load"},            // not loaded
        {"No Change", "Will Remove Broken", "Will Update"}, // broken on the unit
    };
    if (state < 1 || state > 4 || action < 0 || action > 2)
        return "?";
    return kTexts[state - 1][action];
}
