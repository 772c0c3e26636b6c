/*
 * Turns a count from the unit into a caption by comparing it with the label's filter number.
 */
#include "widgets/AC2HWLFilterModeBMFloat.h"

#include <cstdint>

AC2HWLFilterModeBMFloat* AC2HWLFilterModeBMFloat::create(const char* text, const char* fontFile,
                                                         Crossroads::ControllerManager* manager,
                                                         const Crossroads::NetPath& path, float width,
                                                         cocos2d::CCTextAlignment alignment,
                                                         cocos2d::CCPoint imageOffset)
{
    return createLabel(new AC2HWLFilterModeBMFloat(text != nullptr ? text : ""), text, fontFile, width, alignment,
                       imageOffset, [&](AC2HWLFilterModeBMFloat* label) { label->bindUnits(manager, path, 0); });
}

void AC2HWLFilterModeBMFloat::setValue(const float& value)
{
    // Compared as double, which holds every 32-bit number exactly. With filter number 3, a value
    // of 3 shows "FIXED" and 2 shows "LIVE"; -1 becomes 4294967295.
    const auto number = static_cast<double>(static_cast<std::uint32_t>(filterNumber_));
    setString(static_cast<double>(value) >= number ? "FIXED" : "LIVE");
}

void AC2HWLFilterModeBMFloat::setFilterNumber(int number)
{
    filterNumber_ = number;
    // The caption depends on both numbers, so a new threshold needs the held value compared again.
    showHeldValue();
}

void AC2HWLFilterModeBMFloat::sendValue(float value)
{
    AC2GuiControlT<float>::sendValue(value);
}
