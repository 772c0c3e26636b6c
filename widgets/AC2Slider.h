#pragma once

// A slider bound to a state variable of the unit: every position the user
// drags to is sent (a "set"), and the knob moves only when the unit reports
// the value back. Nothing is sent on release.
//
// The range is set once by create: a range of exactly 0 to 100 binds the
// percent representation, any other the units representation (control type
// 0). Its bounds refuse to cross instead of moving each other: a minimum above
// the maximum throws AC2Exception "AC2Meter attempt to set min > max", a
// maximum below the minimum "AC2Meter attempt to set max < min", and the old
// bound stays. The factory sets the minimum first on a slider whose range is
// still 0 to 0, so a range starting above 0 is refused there.
//
// Disabled by its binding, the slider takes no touches, its knob drops to the
// minimum at opacity 100 and the progress bar disappears; enabled again, the
// knob returns to the unit's value that the binding holds.
//
// Two setValue overloads meet here: setValue(float) is the slider's (the
// user's value, sent to the unit) and setValue(const float&) the binding's
// (the unit's value, shown). An unqualified call is ambiguous; call through
// KX9Slider or AC2GuiControlT<float>. Likewise setEnabled, isEnabled,
// getParent, setParent and addChild unqualified are the framework's.
//
// Threads: main thread only.

#include "widgets/AC2GuiControlT.h"
#include "widgets/KX9Slider.h"

#include <string>

namespace Crossroads {
class ControllerManager;
class NetPath;
} // namespace Crossroads

class AC2Slider : public KX9Slider, public AC2GuiControlT<float> {
public:
    using KX9Slider::addChild;
    using KX9Slider::getParent;
    using KX9Slider::isEnabled;
    using KX9Slider::setEnabled;
    using KX9Slider::setParent;

    // selectedThumbFile may be null: the thumb keeps its image while held.
    // Null when the framework's initialiser fails; range and binding errors
    // leave as AC2Exception.
    static AC2Slider* create(const char* backgroundFile, const char* progressFile, const char* thumbFile,
                             const char* selectedThumbFile, Crossroads::ControllerManager* manager,
                             const Crossroads::NetPath& path, float minimum, float maximum);

    // The user's value: to the unit while the binding has enabled the slider.
    void setValue(float value) override;
    // The unit's value: the knob moves there and value-changed (256) fires.
    void setValue(const float& value) override;
    void setMinimumValue(float value) override;
    void setMaximumValue(float value) override;
    void sliderEnded(cocos2d::CCPoint location) override;
    // Once the unit has given a value, holding the slider shows the
    // selected-thumb image (when there is one) and letting go the thumb image.
    void setSelected(bool selected) override;
    void showEnabled(bool on) override;
    // Both bases' update; a slider has nothing to do on it.
    void update(float dt) override;

    // Keeps copies of the thumb file names.
    virtual bool initWithFiles(const char* backgroundFile, const char* progressFile, const char* thumbFile,
                               const char* selectedThumbFile);

protected:
    // The creation of AC2Slider and its subclasses: initialised, ranged, bound.
    template <class Slider>
    static Slider* createSlider(Slider* slider, const char* backgroundFile, const char* progressFile,
                                const char* thumbFile, const char* selectedThumbFile,
                                Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                float minimum, float maximum);

private:
    void bindRange(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, float minimum,
                   float maximum);

    std::string thumbFile_;
    std::string selectedThumbFile_;
};

#include "widgets/CreateBound.h"

template <class Slider>
Slider* AC2Slider::createSlider(Slider* slider, const char* backgroundFile, const char* progressFile,
                                const char* thumbFile, const char* selectedThumbFile,
                                Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, float minimum,
                                float maximum)
{
    return createBound(
        slider,
        [&](Slider* s) { return s->initWithFiles(backgroundFile, progressFile, thumbFile, selectedThumbFile); },
        [&](Slider* s) { s->bindRange(manager, path, minimum, maximum); });
}
