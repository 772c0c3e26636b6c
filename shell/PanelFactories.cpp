#include "shell/PanelFactories.h"

#include "shell/PanelElement.h"
#include "shell/PanelLoader.h"
#include "shell/PanelText.h"

#include "widgets/AC2Button.h"
#include "widgets/AC2ButtonBump.h"
#include "widgets/AC2ComboBox.h"
#include "widgets/EquipmentChooser.h"
#include "widgets/FilterTable.h"
#include "widgets/KX9ComboBox.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9TextBox.h"
#include "widgets/TuningsTable.h"

#include "device/ControllerManager.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCLabelTTF.h"
#include "framework/CCScale9Sprite.h"
#include "framework/CCSprite.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

using cocos2d::CCNode;
using cocos2d::CCPoint;

namespace {

const PanelFactories::Entry kTable[] = {
    {"Group", &PanelFactories::makeGroup},
    {"Blank", &PanelFactories::makeBlank},
    {"TextBox", &PanelFactories::makeTextBox},
    {"Button", &PanelFactories::makeButton},
    {"Image", &PanelFactories::makeImage},
    {"Label", &PanelFactories::makeLabel},
    {"HWLFilterMode", &PanelFactories::makeLabel},
    {"EquipmentChooser", &PanelFactories::makeEquipmentChooser},
    {"FilterTable", &PanelFactories::makeFilterTable},
    {"TuningsTable", &PanelFactories::makeTuningsTable},
    {"ComboBox", &PanelFactories::makeComboBox},
};

// Says once per kind that a panel asked for a form not made yet.
void reportMissing(const std::string& what)
{
    static std::map<std::string, bool> reported;
    if (!reported[what]) {
        reported[what] = true;
        std::fprintf(stderr, "PanelLoader: no factory yet for %s\n", what.c_str());
    }
}

// (x, y) is the point of the label that "align" names.
CCPoint labelAnchor(const std::string& align)
{
    static const std::map<std::string, CCPoint> anchors = {
        {"left", CCPoint(0.f, 0.5f)},      {"right", CCPoint(1.f, 0.5f)},     {"bottom", CCPoint(0.5f, 0.f)},
        {"top", CCPoint(0.5f, 1.f)},       {"leftbottom", CCPoint(0.f, 0.f)}, {"lefttop", CCPoint(0.f, 1.f)},
        {"rightbottom", CCPoint(1.f, 0.f)}, {"righttop", CCPoint(1.f, 1.f)},
    };
    const auto it = anchors.find(align);
    return it == anchors.end() ? CCPoint(0.5f, 0.5f) : it->second;
}

// The attribute's text, or null when absent (for "none" defaults).
const char* optional(const PanelElement& element, const char* attribute)
{
    return element.attribute(attribute);
}

// "numeric" 2 ... "ipv6" 8; 0 for "any", "custom" and anything else.
int inputType(const std::string& mode)
{
    static const std::map<std::string, int> types = {
        {"numeric", 2}, {"decimal", 3}, {"phonenumber", 4}, {"email", 5}, {"url", 6}, {"ipv4", 7}, {"ipv6", 8},
    };
    const auto it = types.find(mode);
    return it == types.end() ? 0 : it->second;
}

} // namespace

const PanelFactories::Entry* PanelFactories::begin()
{
    return std::begin(kTable);
}

const PanelFactories::Entry* PanelFactories::end()
{
    return std::end(kTable);
}

const PanelFactories::Entry* PanelFactories::find(const char* name)
{
    for (const Entry& entry : kTable) {
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

CCNode* PanelFactories::makeGroup(const PanelElement& element)
{
    CCNode* group = CCNode::create();
    group->setContentSize(element.size());
    group->setAnchorPoint(CCPoint(0.5f, 0.5f));
    return group;
}

CCNode* PanelFactories::makeBlank(const PanelElement& element)
{
    (void)element;
    return nullptr;
}

CCNode* PanelFactories::makeImage(const PanelElement& element)
{
    const std::string file = element.text("imageName");
    const std::string mode = element.text("stretchMode", "scale9");
    const cocos2d::ccColor3B color = PanelLoader::parseColor3(element.attribute("color"));
    if (mode == "scale9") {
        auto* sprite = cocos2d::extension::CCScale9Sprite::create(file.c_str());
        if (!sprite)
            return nullptr; // the image is missing: the control is left out
        sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
        sprite->setPreferredSize(element.size());
        sprite->setColor(color);
        return sprite;
    }
    cocos2d::CCSprite* sprite = cocos2d::CCSprite::create(file.c_str());
    if (!sprite)
        return nullptr;
    sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    const float tw = sprite->getTextureRect().size.width;
    const float th = sprite->getTextureRect().size.height;
    const float w = element.size().width;
    const float h = element.size().height;
    if (tw > 0.f && th > 0.f) {
        if (mode == "fill") {
            sprite->setScaleX(w / tw);
            sprite->setScaleY(h / th);
        } else if (mode == "aspect-fit") {
            // Keeps the aspect and fits the whole image in.
            sprite->setScale(tw / th >= w / h ? w / tw : h / th);
        }
    }
    sprite->setColor(color);
    return sprite;
}

CCNode* PanelFactories::makeLabel(const PanelElement& element)
{
    if (element.isBound()) {
        reportMissing(std::string("bound ") + element.name());
        return nullptr;
    }
    const std::string text = element.text("text");
    CCNode* label = nullptr;
    if (!element.has("fontFile")) {
        auto* ttf = cocos2d::CCLabelTTF::create(text.c_str(), element.text("font", "Arial").c_str(),
                                                 element.loader().labelFontSize());
        if (!ttf)
            return nullptr;
        ttf->setColor(PanelLoader::parseColor3(element.attribute("color")));
        label = ttf;
    } else {
        auto* bm = cocos2d::CCLabelBMFont::create(text.c_str(), element.attribute("fontFile"));
        if (!bm)
            return nullptr;
        bm->setScale(1.f);
        bm->setColor(PanelLoader::parseColor3(element.attribute("color")));
        label = bm;
    }
    label->setAnchorPoint(labelAnchor(element.text("align", "center")));
    if (!element.isTablet())
        label->setScale(0.666f);
    return label;
}

CCNode* PanelFactories::makeTextBox(const PanelElement& element)
{
    const char* font = optional(element, "fontFile");
    KX9TextBox* box = KX9TextBox::create(cocos2d::ccc3(0, 0, 0), optional(element, "placeholderText"),
                                         element.size(), cocos2d::kCCTextAlignmentCenter, font, font, 15.f,
                                         static_cast<float>(element.number("margin", 0.0)), cocos2d::ccc3(255, 255, 255),
                                         cocos2d::ccc3(0, 0, 0));
    if (box == nullptr)
        return nullptr;
    const std::string mode = element.text("inputMode", "any");
    if (const int type = inputType(mode))
        box->setInputType(type);
    else if (mode == "custom" && element.has("regex"))
        box->setRegex(element.text("regex"));
    box->setAnchorPoint(CCPoint(0.5f, 0.5f));
    return box;
}

CCNode* PanelFactories::makeButton(const PanelElement& element)
{
    const std::string labelText = element.text("labelText");
    auto* label = cocos2d::CCLabelBMFont::create(labelText.c_str(),
                                                 element.text("labelFontFile", "Fonts/HelNeue22.fnt").c_str());
    if (label == nullptr)
        return nullptr;
    label->setColor(PanelLoader::parseColor3(element.attribute("labelColor")));
    if (!element.isTablet())
        label->setScale(0.666f);
    const std::string normal = element.image("normalImage", "Common/Button.png");
    const std::string highlighted = element.image("highlightedImage", "Common/ButtonHighlighted.png");
    const std::string selected = element.image("selectedImage", "Common/ButtonOn.png");
    auto* background = cocos2d::extension::CCScale9Sprite::create(normal.c_str());
    if (background == nullptr)
        return nullptr;

    KX9ControlButton* button = nullptr;
    const double bump = element.number("bumpPercent", 0.0);
    if (!element.isBound()) {
        button = KX9ControlButton::create(label, background);
    } else if (bump == 0.0) {
        // With "onValue" both values are it: several buttons on one state
        // variable then act as a choice; without it the button toggles 0 and 1.
        const double on = element.number("onValue", 1.0);
        const double off = element.has("onValue") ? on : 0.0;
        button = AC2Button::create(label, background, Crossroads::ControllerManager::instance(), element.path(), off,
                                   on);
    } else {
        button = AC2ButtonBump::create(label, background, Crossroads::ControllerManager::instance(), element.path(),
                                       bump);
    }
    if (button == nullptr)
        return nullptr;

    const std::string offText = element.text("offText");
    const std::string onText = element.text("onText");
    button->setTitleForState(cocos2d::CCString::create(offText.empty() ? labelText : offText),
                             cocos2d::extension::CCControlStateNormal);
    button->setTitleForState(cocos2d::CCString::create(onText.empty() ? labelText : onText),
                             cocos2d::extension::CCControlStateSelected);
    if (auto* sprite = cocos2d::extension::CCScale9Sprite::create(highlighted.c_str()))
        button->setBackgroundSpriteForState(sprite, cocos2d::extension::CCControlStateHighlighted);
    if (auto* sprite = cocos2d::extension::CCScale9Sprite::create(selected.c_str()))
        button->setBackgroundSpriteForState(sprite, cocos2d::extension::CCControlStateSelected);
    button->setAnchorPoint(CCPoint(0.5f, 0.5f));
    button->setPreferredSize(element.size());
    return button;
}

CCNode* PanelFactories::makeComboBox(const PanelElement& element)
{
    const int direction = element.text("openDirection") == "up" ? KX9ComboBox::kOpenUp : KX9ComboBox::kOpenDown;
    // "key;shown|key|..." : the keys in order, each key's first shown text.
    std::vector<std::string> keys;
    std::map<std::string, std::string> shown;
    const std::string options = element.text("options").substr(0, 1023);
    for (std::string_view entry : PanelText::split(options, '|')) {
        const std::vector<std::string_view> parts = PanelText::split(entry, ';');
        if (parts.empty())
            continue;
        const std::string key(parts[0]);
        keys.push_back(key);
        shown.emplace(key, std::string(parts.size() > 1 ? parts[1] : parts[0]));
    }
    const std::string main = element.text("mainBackground", "Common/Picker.png");
    const std::string button = element.text("dropDownButton", "Common/ArrowButtonDown.png");
    const std::string cell = element.text("cellBackground", "Common/Picker.png");
    const std::string list = element.text("tableBackground", "Common/ComboBox.png");
    const float inset = static_cast<float>(element.number("inset", 0.0));
    const char* font = optional(element, "fontFile");
    const int select = element.integer("select");
    if (!element.isBound())
        return KX9ComboBox::create(keys, shown, select, element.size(), main.c_str(), button.c_str(), button.c_str(),
                                   cell.c_str(), list.c_str(), 20.f, inset, direction, font);
    return AC2ComboBox::create(keys, shown, select, element.size(), main.c_str(), button.c_str(), button.c_str(),
                               cell.c_str(), list.c_str(), 20.f, inset, direction,
                               Crossroads::ControllerManager::instance(), element.path(), font);
}

CCNode* PanelFactories::makeEquipmentChooser(const PanelElement& element)
{
    return EquipmentChooser::create(element.size());
}

CCNode* PanelFactories::makeFilterTable(const PanelElement& element)
{
    return FilterTable::create(element.size());
}

CCNode* PanelFactories::makeTuningsTable(const PanelElement& element)
{
    return TuningsTable::create(element.size());
}
