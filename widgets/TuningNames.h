#pragma once

// The texts the tunings table shows for a library row's state and planned
// action; "?" for any state or action outside the table.
//
// States: 1 has an update, 2 loaded, 3 not loaded, 4 broken on the unit (the
// unit's newest copy fails its check and no whole copy of it exists).
// Actions: 0 no change, 1 remove, 2 load or update.

#include <string>

std::string tuningStateName(int state);
std::string tuningActionName(int state, int action);
