#pragma once

// Binds the text representation ("\$"); control types 0 and 1 mark the
// handle as a text state variable.
//
// A binding made for a number's text (the text the unit shows for a value,
// "-12.0 dB") follows the rule of the number bindings: a text that reads as
// a number that is not finite ("nan", "-inf dB", "1e+308") reaches no
// control, which keeps its last valid text, and cannot be read.
//
// Threads: main thread only.

#include "widgets/ControlSVT.h"

#include <string>

class ControlSVString : public ControlSVT<std::string> {
public:
    // A binding with a copy of the path, attached to the control (which owns
    // it from then on) and subscribed. Errors of the subscribe leave here.
    static ControlSVString* create(AC2GuiControl* control, Crossroads::ControllerManager* manager,
                                  const Crossroads::NetPath& path, int controlType, bool numberText = false);

    ControlSVString(Crossroads::ControllerManager* manager, const Crossroads::NetPath& path, int controlType,
                    bool numberText = false);

protected:
    std::optional<std::string> convert(const AC2::ZolValue& value) const override;

private:
    const bool numberText_;
};
