#pragma once

// A bar meter bound to a state variable of the unit. Meters read the unit by
// polling: control type 2 asks by itself, 3 leaves the asking to the owning
// screen (requestMeter). A range of exactly 0 to 100 binds the percent
// representation and shows p / 100 of the bar, not clamped (120 overfills
// it); any other range binds the units representation and shows the value on
// the meter's scale.
//
// Its bounds refuse to cross instead of moving each other: a minimum above the
// maximum throws AC2Exception "AC2Meter attempt to set min > max", a maximum
// below the minimum "AC2Meter attempt to set max < min"; the old bound stays.
// A new meter's range is 0 to 1 and create sets the maximum first: a negative
// maximum, or a minimum above the new maximum, is refused there. A value of
// the meter's own is not re-applied when a bound or a breakpoint changes; the
// unit's value that the binding holds is, so that a meter bound before its
// panel's scale is set shows that value on the scale it ends with.
//
// Two setValue overloads meet here: setValue(float) is the meter's (which a
// bound meter sends to the unit, like every bound widget) and
// setValue(const float&) the binding's (the unit's value, shown). An
// unqualified call is ambiguous; a panel's value stands in through
// showStandIn.
// Likewise setEnabled, isEnabled, getParent, setParent and addChild
// unqualified are the framework's.
//
// Threads: main thread only.

#include "widgets/AC2GuiControlT.h"
#include "widgets/KX9Meter.h"

namespace Crossroads {
class ControllerManager;
class NetPath;
} // namespace Crossroads

class AC2Meter : public KX9Meter, public AC2GuiControlT<float> {
public:
    using KX9Meter::addChild;
    using KX9Meter::getParent;
    using KX9Meter::isEnabled;
    using KX9Meter::setEnabled;
    using KX9Meter::setParent;

    // Null when the framework's initialiser fails; range and binding errors
    // leave as AC2Exception.
    static AC2Meter* create(const char* backgroundFile, const char* fillFile, Crossroads::ControllerManager* manager,
                            const Crossroads::NetPath& path, int controlType, bool horizontal, bool inverted,
                            float minimum, float maximum);

    AC2Meter(bool horizontal, bool inverted) : KX9Meter(horizontal, inverted) {}

    // To the unit while the binding has enabled the meter.
    void setValue(float value) override;
    // The unit's value.
    void setValue(const float& value) override;
    void setMinimumValue(float value) override;
    void setMaximumValue(float value) override;
    void addBreakpoint(float value) override;
    // Both bases' update; nothing to do on it here.
    void update(float dt) override;

protected:
    // The percent representation's range.
    bool showsPercent() const { return getMinimumValue() == 0.f && getMaximumValue() == 100.f; }
};
