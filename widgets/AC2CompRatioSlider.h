#pragma once

// The compressor's ratio slider: an AC2Slider whose track holds 38 evenly
// spaced detents, one per ratio of the table (1.0:1 to 100:1). The unit only
// ever receives table values; the knob sits at the detent of the unit's value.
//
// A touch at x along the track picks detent (x / width) * 37 rounded half up;
// pressing, moving and (while held) lifting each send that detent's value.
// A value from the unit goes to the first detent whose table value, plus
// 0.0001, reaches it, and the knob to that detent's place, i / 37 of the track
// (a value beyond the last entry lands on the last detent).
//
// Threads: main thread only.

#include "widgets/AC2Slider.h"

#include <array>

class AC2CompRatioSlider : public AC2Slider {
public:
    static constexpr int kDetents = 38;

    // As AC2Slider::create.
    static AC2CompRatioSlider* create(const char* backgroundFile, const char* progressFile, const char* thumbFile,
                                      const char* selectedThumbFile, Crossroads::ControllerManager* manager,
                                      const Crossroads::NetPath& path, float minimum, float maximum);

    // The value sent for each detent: (ratio - 1) / 99 * 100 in single precision.
    static const std::array<float, kDetents>& ratioTable();
    // The detent of a value from the unit (kDetents when beyond the last entry).
    static int detentForValue(float value);

    using AC2Slider::setValue;
    void setValue(const float& value) override;
    void sliderBegan(cocos2d::CCPoint location) override;
    void sliderMoved(cocos2d::CCPoint location) override;
    void sliderEnded(cocos2d::CCPoint location) override;

private:
    int detentAt(float x) const;
    void sendDetentAt(float x);
};
