#pragma once

// A bitmap-font label showing the text of a state variable of the unit.
//
// Threads: main thread only.

#include "widgets/AC2LabelBMT.h"

#include <string>

namespace Crossroads {
class ControllerManager;
class NetPath;
} // namespace Crossroads

class AC2LabelBMString : public AC2LabelBMT<std::string> {
public:
    // Bound to the text representation with control type 0, as a value's
    // text: one that reads as a number that is not finite leaves the label as
    // it was (AC2GuiControlT::bindNumberText). Null when the font cannot be
    // loaded; binding errors leave as AC2Exception.
    static AC2LabelBMString* create(const char* text, const char* fontFile, Crossroads::ControllerManager* manager,
                                    const Crossroads::NetPath& path, float width, cocos2d::CCTextAlignment alignment,
                                    cocos2d::CCPoint imageOffset);

    using AC2LabelBMT<std::string>::AC2LabelBMT;

    void setValue(const std::string& text) override;
    // To the unit while the binding has enabled the label.
    virtual void sendText(std::string text);
};
