#pragma once

// The static transfer curve of one output limiter: input level across,
// output level up, -60..0 dB. The output follows the input up to the knee
// and then stays at the threshold, with a soft knee of "Softlane" dB either
// side; the areas under and above the curve are filled up to the level the
// unit reports ("MaxInputLevel", 0..100 % for -60..0 dB). The threshold
// handle drags along the diagonal; a drag sends the new threshold and the
// curve moves only when the unit reports it back.
//
// The panel loader makes it for the element "LimiterGraph" with the screen's
// object name ("High Outputs Limiter", ...); the limiter screen calls
// subscribe on its "graph" and "readOnlyGraph".
//
// Threads: main thread only.

#include "graphs/KX9Graph.h"

#include "widgets/AC2GuiSVPercent.h"
#include "widgets/AC2GuiSVUnits.h"

#include <memory>
#include <string>
#include <vector>

class AC2GuiControl;

class LimiterGraph : public KX9Graph {
public:
    static LimiterGraph* create(const std::string& objectName);

    explicit LimiterGraph(const std::string& objectName);
    ~LimiterGraph() override;

    bool init() override;
    void draw() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    // Binds "Threshold" (units, float), "Softlane" (units, int) and
    // "MaxInputLevel" (percent) of the graph's object on the current unit.
    void subscribe();

    // The output level in dB for an input level in dB.
    float softKneeOutput(float input) const;

    // As last reported by the unit.
    float threshold = 0.0f;     // dB
    int softlane = 0;           // half the knee width, dB
    float maxInputLevel = 0.0f; // percent of -60..0 dB

    bool thresholdGrabbed = false;

    std::size_t boundValueCount() const { return boundValues_.size(); }

private:
    // The reported values held to ranges that keep every vertex finite.
    struct Settings {
        float threshold, knee, level;
    };
    Settings settings() const;
    static float output(const Settings& s, float input);

    std::vector<std::unique_ptr<AC2GuiControl>> boundValues_;
    AC2GuiSVUnits<float>* thresholdControl_ = nullptr;
};
