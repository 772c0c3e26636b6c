#include "widgets/AC2LabelString.h"

#include "widgets/CreateBound.h"

AC2LabelString* AC2LabelString::create(const char* text, const char* fontName, float fontSize,
                                       Crossroads::ControllerManager* manager, const Crossroads::NetPath& path)
{
    return createBound(
        new AC2LabelString(text != nullptr ? text : ""),
        [&](AC2LabelString* label) {
            return label->initWithString(text, fontName, fontSize, cocos2d::CCSizeZero, cocos2d::kCCTextAlignmentCenter,
                                         cocos2d::kCCVerticalTextAlignmentTop);
        },
        [&](AC2LabelString* label) { label->bindNumberText(manager, path, 0); });
}

void AC2LabelString::setValue(const std::string& text)
{
    setString(text.c_str());
}

void AC2LabelString::sendText(std::string text)
{
    AC2GuiControlT<std::string>::sendValue(text);
}
