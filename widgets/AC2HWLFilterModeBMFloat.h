#pragma once

// The "FIXED" / "LIVE" caption of one feedback-suppression filter: bound to
// the units of the number of fixed filters, it shows "FIXED" when that number
// reaches its filter number and "LIVE" below it. The filter number is taken
// as an unsigned 32-bit number, so a negative one always shows "LIVE".
//
// Threads: main thread only.

#include "widgets/AC2LabelBMFloat.h"

namespace Crossroads {
class ControllerManager;
class NetPath;
} // namespace Crossroads

class AC2HWLFilterModeBMFloat : public AC2LabelBMFloat {
public:
    // Bound to the units representation with control type 0. Null when the
    // font cannot be loaded; binding errors leave as AC2Exception.
    static AC2HWLFilterModeBMFloat* create(const char* text, const char* fontFile,
                                           Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                           float width, cocos2d::CCTextAlignment alignment,
                                           cocos2d::CCPoint imageOffset);

    using AC2LabelBMFloat::AC2LabelBMFloat;

    void setValue(const float& value) override;
    // To the unit while the binding has enabled the label.
    virtual void sendValue(float value);

    // Shows the unit's value that the binding holds against the new number.
    void setFilterNumber(int number);
    // The name the panels use.
    void setFilterNum(int number) { setFilterNumber(number); }
    int filterNumber() const { return filterNumber_; }

private:
    int filterNumber_ = 0;
};
