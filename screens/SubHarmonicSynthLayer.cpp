/*
 * Ties the panel's controls to the synth's on/off state. buildControls looks the controls up by
 * name and subscribes to the state; onEnableState then records the last valid text in synthOff_
 * and switches the sliders, and update reads that flag to lock again any slider found enabled.
 */
#include "screens/SubHarmonicSynthLayer.h"

#include "widgets/AC2Button.h"
#include "widgets/AC2Slider.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/MakeControl.h"

#include "device/ControllerManager.h"
#include "device/NetPath.h"
#include "framework/CCString.h"

namespace {

const char* const kSliderIds[] = {"SubHarmonics", "SHS2436", "SHS3656"};

template <class Control>
Control* namedControl(const char* id)
{
    // Both an unknown id and a control of another type give null, so callers must test the result.
    const auto it = ControlLayer::controlsByName().find(id);
    return it != ControlLayer::controlsByName().end() ? dynamic_cast<Control*>(it->second) : nullptr;
}

} // namespace

SubHarmonicSynthLayer::SubHarmonicSynthLayer() = default;

SubHarmonicSynthLayer::~SubHarmonicSynthLayer() = default;

void SubHarmonicSynthLayer::buildControls()
{
    // Runs before the state control is made, so that a state delivered during its creation already
    // finds the sliders.
    for (std::size_t i = 0; i < sliders_.size(); ++i)
        sliders_[i] = namedControl<AC2Slider>(kSliderIds[i]);
    enableButton_ = namedControl<AC2Button>("EnableButton");
    if (enableButton_ != nullptr) {
        Crossroads::NetPath path;
        path.setNode(currentNodePath())
            .withVirtualDevice("Preset")
            .withObject("SubharmonicSynth")
            .withStateVariable("SubharmonicSynth");
        enableButton_->subscribe(path);
        // The callback captures this; the layer owns the control through enableStateControl_.
        enableStateControl_ = makeControl<AC2GuiSVString>(Crossroads::ControllerManager::instance(), path,
                                                          [this](std::string state) { onEnableState(state); }, 0);
        enableButton_->setTitleForState(cocos2d::CCString::create("Off"), cocos2d::extension::CCControlStateNormal);
        enableButton_->setTitleForState(cocos2d::CCString::create("On"),
                                        cocos2d::extension::CCControlStateHighlighted);
    }
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 0.02f);
    setTouchEnabled(true);
}

void SubHarmonicSynthLayer::onEnableState(const std::string& state)
{
    // Neither the flag nor the sliders change on other text, so an earlier "Off" stays in force.
    if (state != "On" && state != "Off")
        return;
    synthOff_ = state == "Off";
    for (AC2Slider* s : sliders_) {
        if (s != nullptr)
            s->setEnabled(state == "On");
    }
}

void SubHarmonicSynthLayer::update(float dt)
{
    (void)dt;
    if (!synthOff_)
        return;
    for (AC2Slider* s : sliders_) {
        // Skips sliders that are already locked, so setEnabled is called only on a change.
        if (s != nullptr && s->isEnabled())
            s->setEnabled(false);
    }
}
