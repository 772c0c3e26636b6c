/*
 * Connects the unit's clip and threshold values to rows of lamps and mutes the outputs together.
 * buildControls looks up the lamps and then makes bindings whose callbacks light them, with one
 * threshold reading going to two neighbouring rows. The mute bindings report into muteStates_ and
 * are also the senders that onMuteAll uses. Leaving the screen drops both sets of bindings.
 */
#include "screens/InputOutputMeterLayer.h"

#include "screens/NamedControl.h"
#include "screens/PresetPath.h"

#include "widgets/KX9ControlButton.h"
#include "widgets/MakeControl.h"

#include "device/ControllerManager.h"
#include "framework/CCDirector.h"
#include "framework/CCTouchDispatcher.h"

namespace {

// The outputs as the unit names them, in the order of InputOutputMeterLayer::Output.
const char* const kOutputNames[] = {"LowLeft", "LowRight", "MidLeft", "MidRight", "HighLeft", "HighRight"};

} // namespace

void InputOutputMeterLayer::buildControls()
{
    // The lamps come before the meters, since a first value may arrive while its binding is still
    // being made.
    leftClipNodes_ = IndicatorSprites({"LeftInputClipOff", "LeftInputClipOn"});
    rightClipNodes_ = IndicatorSprites({"RightInputClipOff", "RightInputClipOn"});
    bindMeter("InputMeters", "LeftInputClip", &InputOutputMeterLayer::onLeftInputClip);
    bindMeter("InputMeters", "RightInputClip", &InputOutputMeterLayer::onRightInputClip);

    for (int output = 0; output < kOutputs; ++output) {
        // Output 0 gives "LowLeftOutputLEDGreen" and so on. The order of the ids sets the meaning
        // of a reading: 0 lights green and 3 lights the off lamp.
        const std::string prefix = std::string(kOutputNames[output]) + "OutputLED";
        outputLeds_[static_cast<std::size_t>(output)] =
            IndicatorSprites({prefix + "Green", prefix + "Yellow", prefix + "Red", prefix + "Off"});
    }
    bindMeter("Low Outputs Limiter", "ThresholdMeter", &InputOutputMeterLayer::onLowThresholdMeter);
    bindMeter("Mid Outputs Limiter", "ThresholdMeter", &InputOutputMeterLayer::onMidThresholdMeter);
    bindMeter("High Outputs Limiter", "ThresholdMeter", &InputOutputMeterLayer::onHighThresholdMeter);

    muteAllButton_ = namedControl<KX9ControlButton>("MuteAll");
    if (muteAllButton_ != nullptr) {
        muteAllButton_->addTargetWithActionForControlEvents(
            this, cccontrol_selector(InputOutputMeterLayer::onMuteAll),
            cocos2d::extension::CCControlEventTouchUpInside);
    }

    for (int output = 0; output < kOutputs; ++output) {
        muteControls_.push_back(makeControl<AC2GuiSVUnits<bool>>(
            Crossroads::ControllerManager::instance(),
            presetPath("OutputGains", std::string(kOutputNames[output]) + "OutputMute"),
            &muteStates_[static_cast<std::size_t>(output)], 0));
        // Enabled at once, so that "MuteAll" can send before the unit has answered.
        muteControls_.back()->refresh(true);
    }
}

void InputOutputMeterLayer::bindMeter(const std::string& object, const std::string& stateVariable,
                                      void (InputOutputMeterLayer::*show)(int))
{
    // The callback captures this, so the binding must not outlive the screen; onExitScreen clears
    // it.
    meterControls_.push_back(makeControl<AC2GuiSVUnits<int>>(Crossroads::ControllerManager::instance(),
                                                             presetPath(object, stateVariable),
                                                             [this, show](int value) { (this->*show)(value); }, 0));
}

void InputOutputMeterLayer::showThreshold(int left, int reading) const
{
    outputLeds_[static_cast<std::size_t>(left)].show(reading);
    // Relies on each right side following its left in Output: kMidLeft is 2, so rows 2 and 3
    // change. Passing a right side would mix two bands.
    outputLeds_[static_cast<std::size_t>(left + 1)].show(reading);
}

void InputOutputMeterLayer::onMuteAll(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    // muteAllButton_ is null when the panel has no such button, and a null sender would then match
    // it.
    if (sender == nullptr || sender != muteAllButton_)
        return;
    for (const auto& mute : muteControls_)
        mute->sendValue(1.0f);
}

void InputOutputMeterLayer::onExitScreen()
{
    meterControls_.clear();
    muteControls_.clear();
}

void InputOutputMeterLayer::registerWithTouchDispatcher()
{
    cocos2d::CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 1, true);
}
