/*
 * Binds a TrueType label to a unit's text. Incoming text is cut to a bounded length and drawn,
 * while outgoing text is handed to the binding without touching the label here.
 */
#include "widgets/AC2LabelString.h"

#include "widgets/CreateBound.h"
#include "widgets/Utf8Text.h"

AC2LabelString* AC2LabelString::create(const char* text, const char* fontName, float fontSize,
                                       Crossroads::ControllerManager* manager, const Crossroads::NetPath& path)
{
    return createBound(
        new AC2LabelString(text != nullptr ? text : ""),
        [&](AC2LabelString* label) {
            // CCSizeZero gives no fixed box, so long text is neither wrapped nor clipped to one.
            return label->initWithString(text, fontName, fontSize, cocos2d::CCSizeZero, cocos2d::kCCTextAlignmentCenter,
                                         cocos2d::kCCVerticalTextAlignmentTop);
        },
        [&](AC2LabelString* label) { label->bindNumberText(manager, path, 0); });
}

void AC2LabelString::setValue(const std::string& text)
{
    // Whatever the unit sends, no more than a label can ever show is drawn.
    setString(Utf8Text::bounded(text).c_str());
}

void AC2LabelString::sendText(std::string text)
{
    AC2GuiControlT<std::string>::sendValue(text);
}
