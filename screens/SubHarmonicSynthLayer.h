#pragma once

// The subharmonic synth screen (menu state 13). The enable button is bound
// in code to the synth's on/off state variable ("Off" normally, "On" while
// lit), and the three sliders of the panel ("SubHarmonics", "SHS2436",
// "SHS3656") take no touches while the unit reports the synth "Off" - also
// when a slider's own binding enables it afterwards, as it does when its
// value arrives.
//
// Threads: main thread only.

#include "screens/ControlLayer.h"

#include "widgets/AC2GuiSVString.h"

#include <array>
#include <memory>
#include <string>

class AC2Button;
class AC2Slider;

class SubHarmonicSynthLayer : public ControlLayer {
public:
    CREATE_FUNC(SubHarmonicSynthLayer);
    SubHarmonicSynthLayer();
    ~SubHarmonicSynthLayer() override;

    const char* title() override { return "Subharmonic Synth"; }
    const char* panelName() override { return "SubharmonicSynth"; }
    std::string objectName() override { return "SubharmonicSynth"; }
    void buildControls() override;

    // "Off" disables the sliders, "On" enables them, any other text leaves them.
    void onEnableState(const std::string& state);
    // While the synth is off, a slider that its own binding enabled again
    // (its value arriving after the synth's state) is locked again.
    void update(float dt) override;

    // Null when the panel lacks them or they are of another kind.
    AC2Slider* slider(std::size_t index) const { return sliders_[index]; }
    AC2Button* enableButton() const { return enableButton_; }
    const AC2GuiSVString* enableStateControl() const { return enableStateControl_.get(); }

private:
    // Belong to the page.
    std::array<AC2Slider*, 3> sliders_{};
    AC2Button* enableButton_ = nullptr;
    std::unique_ptr<AC2GuiSVString> enableStateControl_;
    bool synthOff_ = false;
};
