#include "widgets/AC2ComboBox.h"

#include "widgets/Utf8Text.h"

AC2ComboBox* AC2ComboBox::create(const std::vector<std::string>& items,
                                 const std::map<std::string, std::string>& labels, int selectedIndex,
                                 const cocos2d::CCSize& size, const char* mainBackground, const char* dropDownButton,
                                 const char* dropDownButtonPressed, const char* cellBackground,
                                 const char* listBackground, float fontSize, float inset, int openDirection,
                                 Crossroads::ControllerManager* manager, const Crossroads::NetPath& path,
                                 const char* fontFile)
{
    // A box that cannot be made is not handed out half-built.
    AC2ComboBox* box = cocos2d::ccCreate<AC2ComboBox>([&](AC2ComboBox* created) {
        return created->initWithItems(items, labels, selectedIndex, size, mainBackground, dropDownButton,
                                      dropDownButtonPressed, cellBackground, listBackground, fontSize, inset,
                                      openDirection, fontFile);
    });
    if (box) {
        // Nothing to choose from until the unit has reported the value: a
        // choice made before that would change the label and send nothing.
        box->showEnabled(false);
        box->bindString(manager, path, 0);
    }
    return box;
}

void AC2ComboBox::setValue(std::string value)
{
    sendValue(value);
}

void AC2ComboBox::setValue(const std::string& value)
{
    // A value outside the list is shown as it is: no more than a box can ever show.
    showValue(Utf8Text::bounded(value));
}

void AC2ComboBox::showEnabled(bool on)
{
    KX9ComboBox::setEnabled(on);
}

void AC2ComboBox::update(float dt)
{
    KX9ComboBox::update(dt);
}
