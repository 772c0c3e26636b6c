#pragma once

// The compressor's static transfer curve: input level across, output level
// up, both -60..0 dB. It shows the curve of threshold, ratio, knee
// ("Softlane", half the knee width) and make-up gain, fills the areas under
// and above the curve up to the level the unit reports ("MaxInputLevel",
// 0..100 % for -60..0 dB), and lets the user drag the threshold, ratio and
// make-up gain handles. A drag sends the new value; the curve moves only
// when the unit reports it back.
//
// The panel loader makes it for the element "CompressorGraph"; the
// compressor screen finds it as "graph" and calls bindStateVariables once.
// The picture is rebuilt every frame from the reported values.
//
// Threads: main thread only (drawing, touches, and the bound values' writes
// inside ControllerManager::poll).

#include "graphs/KX9Graph.h"

#include "widgets/AC2GuiSVPercent.h"
#include "widgets/AC2GuiSVUnits.h"

#include <memory>
#include <vector>

class AC2GuiControl;

class CompressorGraph : public KX9Graph {
public:
    static CompressorGraph* create();

    CompressorGraph();
    ~CompressorGraph() override;

    bool init() override;
    void draw() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    // Binds "Threshold", "Ratio", "Gain" (units, float), "Softlane" (units,
    // int) and "MaxInputLevel" (percent) of the current unit's "Compressor".
    void bindStateVariables();

    // The output level in dB for an input level in dB.
    float transferCurve(float input) const;
    // The ratio handle: where the curve leaves the plot's top edge, or its
    // output at 0 dB input when it stays inside.
    cocos2d::CCPoint zeroDbCrossing(float input) const;
    // (T, T + G), held to the plot.
    cocos2d::CCPoint thresholdHandle() const;
    cocos2d::CCPoint gainHandle() const;
    void drawHandles() const;

    // As last reported by the unit (and made safe to draw: see draw()).
    float threshold = 0.0f;     // dB
    float ratio = 1.0f;         // input dB per output dB above the knee
    float gain = 0.0f;          // make-up gain, dB
    int softlane = 0;           // half the knee width, dB
    float maxInputLevel = 0.0f; // percent of -60..0 dB

    bool thresholdGrabbed = false;
    bool ratioGrabbed = false;
    bool gainGrabbed = false;

    std::size_t boundValueCount() const { return boundValues_.size(); }

private:
    // The values the drawing and the touches use: the reported ones, with
    // values no unit sends (not a number, beyond any plot) held to ranges
    // that keep every loop short and every vertex finite.
    struct Settings {
        float threshold, ratio, gain, knee, level;
    };
    Settings settings() const;
    static float transfer(const Settings& s, float input);
    static cocos2d::CCPoint ratioHandle(const Settings& s);

    void drawStrips(const Settings& s, std::vector<cocos2d::CCPoint>& kneeDots) const;
    void drawCurve(const Settings& s) const;
    void drawDashes(const Settings& s) const;

    std::vector<std::unique_ptr<AC2GuiControl>> boundValues_;
    AC2GuiSVUnits<float>* thresholdControl_ = nullptr;
    AC2GuiSVUnits<float>* ratioControl_ = nullptr;
    AC2GuiSVUnits<float>* gainControl_ = nullptr;
};
