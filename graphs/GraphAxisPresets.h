#pragma once

// The axes a graph gets from its panel element: the panel loader calls this
// right after it has created a graph and before it sizes it. Known element
// names are "GEQGraph", "RTAGraph", "PEQGraph", "HWLGraph",
// "CompressorGraph", "LimiterGraph" and "CrossoverGraph"; each sets the flag
// and both ends of the x and y axes and appends its values to their lists.
// Any other name leaves the axes alone and returns false.

#include <string>

class KX9Graph;

bool applyGraphAxisPreset(KX9Graph& graph, const std::string& elementName);
