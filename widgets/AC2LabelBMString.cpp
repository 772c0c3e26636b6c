/*
 * Shows a unit's text in a bitmap-font label: create binds it, setValue takes incoming text to the
 * display and sendText goes the other way, so showing a value sends nothing back.
 */
#include "widgets/AC2LabelBMString.h"

#include "widgets/Utf8Text.h"

AC2LabelBMString* AC2LabelBMString::create(const char* text, const char* fontFile,
                                           Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                           float width, cocos2d::CCTextAlignment alignment,
                                           cocos2d::CCPoint imageOffset)
{
    // A std::string cannot be built from a null pointer, so the constructor is given an empty text
    // for null.
    return createLabel(new AC2LabelBMString(text != nullptr ? text : ""), text, fontFile, width, alignment,
                       imageOffset, [&](AC2LabelBMString* label) { label->bindNumberText(manager, path, 0); });
}

void AC2LabelBMString::setValue(const std::string& text)
{
    // Whatever the unit sends, no more than a label can ever show is laid out.
    setString(Utf8Text::bounded(text).c_str());
}

void AC2LabelBMString::sendText(std::string text)
{
    AC2GuiControlT<std::string>::sendValue(text);
}
