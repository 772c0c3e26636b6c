#pragma once

// The real-time analyser: one bar per third-octave band whose colour runs
// from blue to red with the level, and a peak line above each bar that holds
// for half a second and then falls by 10 dB per second. Levels map to the
// fixed range -50 .. +10 dB.
//
// The panel loader makes it for the element "RTAGraph"; the analyser screen
// hands it a text value bound to "AllMeters" of "RTA" (levelText), which the
// graph then owns and reads every drawn frame. Until the first level text
// has arrived the graph draws nothing at all.
//
// Threads: main thread only. The peak hold advances once per drawn frame.

#include "graphs/KX9Graph.h"
#include "graphs/RTABand.h"

#include "widgets/AC2GuiSVString.h"

#include <array>
#include <memory>
#include <string>

class RTAGraph : public KX9Graph {
public:
    static constexpr int kBands = 31;

    static RTAGraph* create();

    RTAGraph();
    ~RTAGraph() override;

    bool init() override;
    void draw() override;

    // Levels from a text of numbers separated by single blanks, band 0 first;
    // bands beyond the numbers given, and numbers that are no finite level,
    // keep the previous level; levels are held to -100 .. +100 dB; numbers
    // after the 31st are ignored.
    void applyLevels(const std::string& text);
    // One frame of the peak hold of every band.
    void advancePeaks();

    std::array<RTABand, kBands> bands{};
    // The analyser screen's bound text of the band levels; owned.
    std::unique_ptr<AC2GuiSVString> levelText;

private:
    std::string lastText_;
};
