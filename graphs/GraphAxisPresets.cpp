/*
 * Picks a fixed pair of axis scales by exact element name and copies them into the graph's xAxis
 * and yAxis. Each branch writes its values as a positional AxisPreset, and apply moves them into
 * the GraphAxis. The ends and the log flag are overwritten, but the lists grow, so a graph should
 * pass through here once.
 */
#include "graphs/GraphAxisPresets.h"

#include "graphs/KX9Graph.h"

#include <initializer_list>

namespace {

// Filled by position, and the lists run from heavy to faint, the reverse of GraphAxis; swapping
// two of them still compiles but draws the wrong lines.
struct AxisPreset {
    int isLog;
    float min;
    float max;
    std::initializer_list<float> heavyLines;
    std::initializer_list<float> grid;
    std::initializer_list<float> fineGrid;
    std::initializer_list<float> labelTicks;
};

// The values must be copied here: an initializer_list does not own its elements, and those of a
// preset written in the call are gone once the call ends.
void apply(GraphAxis& axis, const AxisPreset& preset)
{
    axis.isLog = preset.isLog;
    axis.min = preset.min;
    axis.max = preset.max;
    axis.heavyLines.insert(axis.heavyLines.end(), preset.heavyLines);
    axis.grid.insert(axis.grid.end(), preset.grid);
    axis.fineGrid.insert(axis.fineGrid.end(), preset.fineGrid);
    axis.labelTicks.insert(axis.labelTicks.end(), preset.labelTicks);
}

} // namespace

bool applyGraphAxisPreset(KX9Graph& graph, const std::string& elementName)
{
    if (elementName == "GEQGraph") {
        // A logarithmic axis needs a minimum above 0. The range reaches past the outermost band
        // centres, 20 Hz and 20 kHz, on both sides.
        apply(graph.xAxis, {1, 18, 22500, {18}, {40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000}, {}, {20, 40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000}});
        apply(graph.yAxis, {0, -12, 12, {-12, 0}, {-8, -4, 4, 8, 12}, {}, {-12, -8, -4, 0, 4, 8, 12}});
    } else if (elementName == "RTAGraph") {
        // The analyser's last grid line is its right edge, not the 20 kHz label.
        apply(graph.xAxis, {1, 18, 22000, {18}, {40, 80, 200, 500, 1000, 2000, 5000, 10000, 22000}, {}, {20, 40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000}});
        apply(graph.yAxis,
              {0, -50, 10, {0}, {-50, -40, -30, -20, -10, 10}, {}, {-50, -40, -30, -20, -10, 0, 10}});
    } else if (elementName == "PEQGraph") {
        apply(graph.xAxis, {1, 20, 22000, {20}, {40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000}, {}, {20, 40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000}});
        apply(graph.yAxis, {0, -20, 20, {-20, 0}, {-12, -6, 6, 12, 20}, {}, {-20, -12, -6, 0, 6, 12, 20}});
    } else if (elementName == "HWLGraph") {
        apply(graph.xAxis, {1, 20, 20000, {20}, {40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000}, {}, {20, 40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000}});
        apply(graph.yAxis, {0, -20, 0, {-20, 0}, {-15, -10, -5}, {}, {-20, -15, -10, -5, 0}});
    } else if (elementName == "CompressorGraph" || elementName == "LimiterGraph") {
        // One preset serves both axes, so an edit here changes x and y together.
        const AxisPreset level{0, -60, 0, {-60}, {-40, -20, 0}, {-50, -30, -10}, {-60, -50, -40, -30, -20, -10, 0}};
        apply(graph.xAxis, level);
        apply(graph.yAxis, level);
    } else if (elementName == "CrossoverGraph") {
        apply(graph.xAxis, {1, 16, 20000, {16}, {20, 40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000}, {}, {20, 40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000}});
        apply(graph.yAxis, {0, -60, 20, {-60, 0}, {-50, -40, -30, -20, -10, 10, 20}, {},
                            {-60, -50, -40, -30, -20, -10, 0, 10, 20}});
    } else {
        return false;
    }
    return true;
}
