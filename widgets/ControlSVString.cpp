/*
 * Creates text bindings and, for those made for a number's text, holds back texts that read as
 * numbers that are not finite.
 */
#include "widgets/ControlSVString.h"

#include "widgets/UnitValue.h"

ControlSVString* ControlSVString::create(AC2GuiControl* control, Crossroads::ControllerManager* manager,
                                         const Crossroads::NetPath& path, int controlType, bool numberText)
{
    return attachNew(std::make_unique<ControlSVString>(manager, path, controlType, numberText), control);
}

ControlSVString::ControlSVString(Crossroads::ControllerManager* manager,
                                 const Crossroads::NetPath& path, int controlType, bool numberText)
    : ControlSVT(controlType, Crossroads::SV_ASPECT_STRING, manager, path,
                 "ControlSVString cannot retrieve value as not valid"),
      numberText_(numberText)
{
}

// Both onValue and getValue come through here: with numberText_ set, "-inf dB" leaves the
// control's text as it was and makes getValue throw.
std::optional<std::string> ControlSVString::convert(const AC2::ZolValue& value) const
{
    std::optional<std::string> text = ControlSVT::convert(value);
    if (text && numberText_ && UnitValue::isNotFiniteNumberText(text->c_str()))
        return std::nullopt;
    return text;
}
