#pragma once

// A TrueType label showing the text of a state variable of the unit.
//
// Threads: main thread only.

#include "widgets/AC2LabelT.h"

#include <string>

namespace Crossroads {
class ControllerManager;
class NetPath;
} // namespace Crossroads

class AC2LabelString : public AC2LabelT<std::string> {
public:
    // Natural size, centred, top-aligned; bound to the text representation
    // with control type 0, as a value's text: one that reads as a number that
    // is not finite leaves the label as it was (AC2GuiControlT::bindNumberText).
    // Null when no font can be loaded; binding errors leave as AC2Exception.
    static AC2LabelString* create(const char* text, const char* fontName, float fontSize,
                                  Crossroads::ControllerManager* manager, const Crossroads::NetPath& path);

    using AC2LabelT<std::string>::AC2LabelT;

    void setValue(const std::string& text) override;
    // To the unit while the binding has enabled the label.
    virtual void sendText(std::string text);
};
