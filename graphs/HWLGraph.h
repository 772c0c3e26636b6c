#pragma once

// The read-only graph of the Howl Guard screen: each of the unit's twelve
// feedback-suppression cut filters as a coloured fill hanging from the 0 dB
// line, and their combined cut as a grey line. The unit sets the filters;
// the graph reads their frequency, gain and Q and takes no touches.
//
// The panel loader makes it for the element "HWLGraph" and the graph binds
// itself in init. The curves are computed in draw() only when a filter
// parameter changed.
//
// Threads: main thread only.

#include "graphs/FilterSet.h"
#include "graphs/KX9Graph.h"

#include "widgets/AC2GuiSVUnits.h"

#include <array>
#include <memory>
#include <vector>

class HWLGraph : public KX9Graph {
public:
    static constexpr int kFilters = 12;
    static constexpr int kRows = 601;    // 20 Hz .. 20 kHz, 200 rows per decade
    static constexpr int kColumns = 13;  // the filters, then their sum
    static constexpr float kFloor = -20.0f;

    static HWLGraph* create();

    HWLGraph();
    ~HWLGraph() override;

    bool init() override;
    void draw() override;
    // Never claims a touch.
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    // Frequency of row 0..600 and the computed table (dB, clipped to -20..0).
    static float rowFrequency(int row);
    float curve(int row, int column) const { return curves_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; }

    // The twelve filters as the unit reported them (the bound values write here).
    FilterSet filters;
    int selectedFilter = 0;

private:
    using Table = std::array<std::array<float, kColumns>, kRows>;

    void recomputeIfNeeded();
    void drawFilterFill(int filter, const cocos2d::ccColor3B& color) const;
    void drawCurve(int column, const cocos2d::ccColor3B& color, float width) const;
    void updateRowPixels();

    std::vector<std::unique_ptr<AC2GuiSVUnits<double>>> frequencyValues_;
    std::vector<std::unique_ptr<AC2GuiSVUnits<double>>> gainValues_;
    std::vector<std::unique_ptr<AC2GuiSVUnits<double>>> qValues_;
    std::vector<std::unique_ptr<AC2GuiSVUnits<int>>> statusValues_;

    Table curves_{};
    std::array<float, kRows> rowPixels_{};
    // The parameters of the last computation, compared exactly.
    std::array<FilterBand, kFilters> computedFilters_{};
    bool curvesStale_ = true;
};
