#pragma once

// A combo box bound to a state variable in its text representation: a
// chosen row sends its value to the unit (and shows its label at once); a
// value the unit reports shows as its label, or as itself when no value of
// the box matches it. The unit's enabled report enables or disables the box.
//
// Both bases have a setValue: KX9ComboBox::setValue (by value) takes a chosen
// row, AC2GuiControlT::setValue (by reference) takes the unit's value. Call
// them through the base that is meant.
//
// Threads: main thread only.

#include "widgets/AC2GuiControlT.h"
#include "widgets/KX9ComboBox.h"

namespace Crossroads {
class ControllerManager;
class NetPath;
} // namespace Crossroads

class AC2ComboBox : public KX9ComboBox, public AC2GuiControlT<std::string> {
public:
    // Initialised, autoreleased and bound (control type 0); null when the
    // box cannot be made. Errors of the binding's subscribe leave here.
    static AC2ComboBox* create(const std::vector<std::string>& items, const std::map<std::string, std::string>& labels,
                               int selectedIndex, const cocos2d::CCSize& size, const char* mainBackground,
                               const char* dropDownButton, const char* dropDownButtonPressed,
                               const char* cellBackground, const char* listBackground, float fontSize, float inset,
                               int openDirection, Crossroads::ControllerManager* manager,
                               const Crossroads::NetPath& path, const char* fontFile);

    // Sends a chosen row's value while the control is enabled and bound;
    // the stored value stays.
    void setValue(std::string value) override;
    // The unit's value: shown as its label.
    void setValue(const std::string& value) override;
    void showEnabled(bool on) override;
    // One update for both bases; the box needs none.
    void update(float dt) override;
};
