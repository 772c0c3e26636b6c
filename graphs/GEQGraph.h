#pragma once

// The gains of one graphic equaliser of the unit (31 third-octave bands) as
// vertical bars from 0 dB with a level marker per band. The user drags a
// band's gain or, in draw mode, sweeps a finger across the graph to set
// every band it passes. The bars move only when the unit reports the gains.
//
// The panel loader makes it with the screen's object name ("StereoGEQ",
// "LeftGEQ" or "RightGEQ"); the graph binds its bands itself in init; the
// graphic EQ screen writes drawMode.
//
// Threads: main thread only.

#include "graphs/KX9Graph.h"

#include "widgets/AC2GuiSVUnits.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class GEQGraph : public KX9Graph {
public:
    static constexpr int kBands = 31;

    static GEQGraph* create(const std::string& objectName);

    explicit GEQGraph(const std::string& objectName);
    ~GEQGraph() override;

    bool init() override;
    void draw() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    // The state-variable name ("20 Hz" .. "20.0 kHz") and centre frequency of a band.
    static const char* bandLabel(int band);
    static float bandCentre(int band);

    // (centre frequency, gain) of a band in pixels.
    cocos2d::CCPoint bandPoint(int band) const;

    // The gains as the unit reported them, dB.
    std::array<float, kBands> gains{};
    bool drawMode = false;
    int selectedBand = -1;

private:
    std::vector<std::unique_ptr<AC2GuiSVUnits<float>>> gainValues_;
    // The previous touch position: clamped (frequency, gain) and pixels.
    cocos2d::CCPoint lastValue_;
    cocos2d::CCPoint lastPoint_;
};
