#pragma once

// Screen 7: the input and output meters. The panel "IOMeters" binds its
// meters and mute buttons through their "sv" attributes; the screen adds, in
// code, the clip lamps of the two inputs, the threshold LEDs of the three
// output limiters for both sides (left and right of a band always show the
// same LED: the unit reports one threshold meter per band), and "MuteAll",
// which mutes all six outputs (nothing unmutes them all at once).
//
// Everything it shows follows the unit's values inside
// ControllerManager::poll; it has no scheduled update.
//
// Threads: main thread only.

#include "screens/ControlLayer.h"
#include "screens/IndicatorSprites.h"

#include "widgets/AC2GuiSVUnits.h"

#include "framework/CCPlatformMacros.h"

#include <array>
#include <memory>
#include <vector>

class KX9ControlButton;

class InputOutputMeterLayer : public ControlLayer {
public:
    // The output sides in the order of outputLeds, muteControls and muteStates.
    enum Output { kLowLeft, kLowRight, kMidLeft, kMidRight, kHighLeft, kHighRight, kOutputs };

    CREATE_FUNC(InputOutputMeterLayer);

    const char* title() override { return "Meters"; }
    const char* panelName() override { return "IOMeters"; }
    void buildControls() override;
    void onExitScreen() override;
    // Priority 1 (the screens' is 2), swallowing what it claims.
    void registerWithTouchDispatcher() override;

    // The unit's clip values (0 off, 1 on; held to 0..1).
    void onLeftInputClip(int clip) { leftClipNodes_.show(clip); }
    void onRightInputClip(int clip) { rightClipNodes_.show(clip); }
    // The unit's threshold meter of a band's limiter (held to 0..3) on both sides.
    void onLowThresholdMeter(int reading) { showThreshold(kLowLeft, reading); }
    void onMidThresholdMeter(int reading) { showThreshold(kMidLeft, reading); }
    void onHighThresholdMeter(int reading) { showThreshold(kHighLeft, reading); }
    // Touch-up-inside of "MuteAll": every output's mute is set.
    void onMuteAll(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);

    const IndicatorSprites& leftClipNodes() const { return leftClipNodes_; }
    const IndicatorSprites& rightClipNodes() const { return rightClipNodes_; }
    const IndicatorSprites& outputLeds(Output output) const { return outputLeds_.at(output); }
    const std::vector<std::unique_ptr<AC2GuiSVUnits<int>>>& meterControls() const { return meterControls_; }
    const std::vector<std::unique_ptr<AC2GuiSVUnits<bool>>>& muteControls() const { return muteControls_; }
    // The unit's mute of each output as last reported.
    const std::array<bool, kOutputs>& muteStates() const { return muteStates_; }
    KX9ControlButton* muteAllButton() const { return muteAllButton_; }

private:
    // `left` is the left side of the band; the right side follows it.
    void showThreshold(int left, int reading) const;
    void bindMeter(const std::string& object, const std::string& stateVariable, void (InputOutputMeterLayer::*show)(int));

    IndicatorSprites leftClipNodes_;
    IndicatorSprites rightClipNodes_;
    std::array<IndicatorSprites, kOutputs> outputLeds_;
    std::vector<std::unique_ptr<AC2GuiSVUnits<int>>> meterControls_;
    std::vector<std::unique_ptr<AC2GuiSVUnits<bool>>> muteControls_;
    std::array<bool, kOutputs> muteStates_{};
    KX9ControlButton* muteAllButton_ = nullptr; // a child of the page
};
