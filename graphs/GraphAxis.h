#pragma once

// One axis of a graph: the mapping (base-10 logarithmic or linear between
// min and max, in the axis's own unit: Hz or dB) and the values that get a
// line or a label. The panel loader fills it (applyGraphAxisPreset) before
// the graph is sized; the lists are only read afterwards.

#include <vector>

struct GraphAxis {
    int isLog = 0; // nonzero: logarithmic
    float min = 0.0f;
    float max = 0.0f;
    std::vector<float> fineGrid;   // faint lines
    std::vector<float> grid;       // grid lines
    std::vector<float> heavyLines; // heavy lines
    std::vector<float> labelTicks; // a tick outside the plot and a label
};
