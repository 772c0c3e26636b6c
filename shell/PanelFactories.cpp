/*
 * Builds the cocos2d node for one panel element. find() maps the element's name to a function in
 * the table; that function reads the attributes with their defaults, creates and sets up the
 * widget, and returns it without giving it a parent or a position. Where a kind can be bound and
 * "isAC2" is on, the widget also gets the shared controller manager and the element's path, which
 * tie it to a state variable. A widget that cannot be created comes back as null, and no state
 * passes from one call to the next.
 */
#include "shell/PanelFactories.h"

#include "shell/PanelElement.h"
#include "shell/PanelLoader.h"
#include "shell/PanelText.h"

#include "graphs/CompressorGraph.h"
#include "graphs/CrossoverGraph.h"
#include "graphs/GEQGraph.h"
#include "graphs/HWLGraph.h"
#include "graphs/LimiterGraph.h"
#include "graphs/PEQGraph.h"
#include "graphs/RTAGraph.h"
#include "widgets/AC2Button.h"
#include "widgets/AC2ButtonBump.h"
#include "widgets/AC2ComboBox.h"
#include "widgets/AC2CompRatioSlider.h"
#include "widgets/AC2HWLFilterModeBMFloat.h"
#include "widgets/AC2LabelBMString.h"
#include "widgets/AC2LabelString.h"
#include "widgets/AC2Meter.h"
#include "widgets/AC2Slider.h"
#include "widgets/EquipmentChooser.h"
#include "widgets/FilterTable.h"
#include "widgets/KX9ComboBox.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Meter.h"
#include "widgets/KX9Slider.h"
#include "widgets/KX9TextBox.h"
#include "widgets/KnobAdjust.h"
#include "widgets/MicMap.h"
#include "widgets/PeakMeter.h"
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

// Several names share a function: makeLabel, makeSlider and makeGraph look at the element's name
// again to choose the class. A new graph name therefore needs a row here and a branch in
// createGraph, or makeGraph returns null for it.
const PanelFactories::Entry kTable[] = {
    {"Group", &PanelFactories::makeGroup},
    {"Blank", &PanelFactories::makeBlank},
    {"TextBox", &PanelFactories::makeTextBox},
    {"Button", &PanelFactories::makeButton},
    {"Image", &PanelFactories::makeImage},
    {"Label", &PanelFactories::makeLabel},
    {"HWLFilterMode", &PanelFactories::makeLabel},
    {"Meter", &PanelFactories::makeMeter},
    {"PeakMeter", &PanelFactories::makePeakMeter},
    {"Slider", &PanelFactories::makeSlider},
    {"CompRatioSlider", &PanelFactories::makeSlider},
    {"GEQGraph", &PanelFactories::makeGraph},
    {"PEQGraph", &PanelFactories::makeGraph},
    {"HWLGraph", &PanelFactories::makeGraph},
    {"CrossoverGraph", &PanelFactories::makeGraph},
    {"RTAGraph", &PanelFactories::makeGraph},
    {"LimiterGraph", &PanelFactories::makeGraph},
    {"CompressorGraph", &PanelFactories::makeGraph},
    {"EquipmentChooser", &PanelFactories::makeEquipmentChooser},
    {"FilterTable", &PanelFactories::makeFilterTable},
    {"TuningsTable", &PanelFactories::makeTuningsTable},
    {"KnobAdjust", &PanelFactories::makeKnobAdjust},
    {"MicMap", &PanelFactories::makeMicMap},
    {"ComboBox", &PanelFactories::makeComboBox},
};

// The graph of an element name. The equaliser and limiter graphs bind under
// the screen's device object; the others are bound by their screens or use
// fixed objects.
KX9Graph* createGraph(const std::string& name, const std::string& objectName)
{
    if (name == "GEQGraph")
        return GEQGraph::create(objectName);
    if (name == "PEQGraph")
        return PEQGraph::create(objectName);
    if (name == "LimiterGraph")
        return LimiterGraph::create(objectName);
    if (name == "HWLGraph")
        return HWLGraph::create();
    if (name == "CrossoverGraph")
        return CrossoverGraph::create();
    if (name == "RTAGraph")
        return RTAGraph::create();
    if (name == "CompressorGraph")
        return CompressorGraph::create();
    // A name without a branch above ends here; makeGraph passes the null on and the element makes
    // no node.
    return nullptr;
}

// (x, y) is the point of the label that "align" names.
CCPoint labelAnchor(const std::string& align)
{
    // Anchors are fractions of the label's own size, with (0, 0) at its bottom left. "left" is (0,
    // 0.5), so the text starts at the position and grows to the right, while "right" makes it end
    // there.
    static const std::map<std::string, CCPoint> anchors = {
        {"left", CCPoint(0.f, 0.5f)},      {"right", CCPoint(1.f, 0.5f)},     {"bottom", CCPoint(0.5f, 0.f)},
        {"top", CCPoint(0.5f, 1.f)},       {"leftbottom", CCPoint(0.f, 0.f)}, {"lefttop", CCPoint(0.f, 1.f)},
        {"rightbottom", CCPoint(1.f, 0.f)}, {"righttop", CCPoint(1.f, 1.f)},
    };
    const auto it = anchors.find(align);
    // "center" has no entry and is answered here, as is a spelling outside the map, such as
    // "topleft".
    return it == anchors.end() ? CCPoint(0.5f, 0.5f) : it->second;
}

// The attribute's text, or null when absent (for "none" defaults).
const char* optional(const PanelElement& element, const char* attribute)
{
    // text() would turn an absent attribute into an empty string; this keeps the difference. The
    // pointer belongs to the XML element and is valid no longer than that is.
    return element.attribute(attribute);
}

// "numeric" 2 ... "ipv6" 8; 0 for "any", "custom" and anything else.
int inputType(const std::string& mode)
{
    static const std::map<std::string, int> types = {
        {"numeric", 2}, {"decimal", 3}, {"phonenumber", 4}, {"email", 5}, {"url", 6}, {"ipv4", 7}, {"ipv6", 8},
    };
    // Zero doubles as "no fixed type", which lets makeTextBox use the result directly as a
    // condition.
    const auto it = types.find(mode);
    return it == types.end() ? 0 : it->second;
}

} // namespace

const PanelFactories::Entry* PanelFactories::begin()
{
    return std::begin(kTable);
}

// One past the last row: it ends a loop from begin() and must not be read.
const PanelFactories::Entry* PanelFactories::end()
{
    return std::end(kTable);
}

const PanelFactories::Entry* PanelFactories::find(const char* name)
{
    // The first row with the name wins. strcmp needs a real string, so the name must not be null.
    for (const Entry& entry : kTable) {
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

CCNode* PanelFactories::makeGroup(const PanelElement& element)
{
    // A group draws nothing itself; it is a sized node for others to sit in. A plain node is
    // anchored at its bottom left corner, so the centre is set to match the images, buttons and
    // meters made here.
    CCNode* group = CCNode::create();
    group->setContentSize(element.size());
    group->setAnchorPoint(CCPoint(0.5f, 0.5f));
    return group;
}

CCNode* PanelFactories::makeBlank(const PanelElement& element)
{
    (void)element;
    // The table row still lets find() tell this name from an unknown one, although neither yields
    // a node.
    return nullptr;
}

CCNode* PanelFactories::makeImage(const PanelElement& element)
{
    const std::string file = element.text("imageName");
    // Without "stretchMode" the image is a nine-part sprite, whose corners keep their size while
    // the middle stretches to the element's size. The other modes scale a plain sprite, and a mode
    // that is neither "fill" nor "aspect-fit" leaves it at the texture's own size.
    const std::string mode = element.text("stretchMode", "scale9");
    // An absent "color" reaches parseColor3 as null. The resulting colour tints the image,
    // multiplying the colours of its texture.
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
    // The texture's sides are divisors below, so an empty texture keeps its scale.
    if (tw > 0.f && th > 0.f) {
        // A 50 by 50 texture in a 200 by 100 element gets the scales 4 and 2 from "fill", which
        // distorts it to the full rectangle. "aspect-fit" compares the shapes, 1 against 2, and
        // takes the height's factor 2, giving 100 by 100. A 100 by 20 texture has the shape 5,
        // takes the width's factor 2 and gives 200 by 40.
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
    const std::string text = element.text("text");
    Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
    CCNode* label = nullptr;
    // "fontFile" decides between a system font and a bitmap font, and "font" is read when it is
    // absent. Neither branch uses the element's size: a label is as large as its text.
    if (!element.has("fontFile")) {
        // Bound "HWLFilterMode" without a bitmap font is a plain bound text label.
        const std::string font = element.text("font", "Arial");
        // The size comes from the loader, not from an attribute, so bound and unbound labels share
        // it.
        const float size = element.loader().labelFontSize();
        cocos2d::CCLabelTTF* ttf =
            element.isBound() ? AC2LabelString::create(text.c_str(), font.c_str(), size, manager, element.path())
                              : cocos2d::CCLabelTTF::create(text.c_str(), font.c_str(), size);
        if (!ttf)
            return nullptr;
        ttf->setColor(PanelLoader::parseColor3(element.attribute("color")));
        label = ttf;
    } else {
        const char* font = element.attribute("fontFile");
        cocos2d::CCLabelBMFont* bm = nullptr;
        if (!element.isBound()) {
            bm = cocos2d::CCLabelBMFont::create(text.c_str(), font);
        } else if (std::strcmp(element.name(), "HWLFilterMode") == 0) {
            AC2HWLFilterModeBMFloat* mode = AC2HWLFilterModeBMFloat::create(
                text.c_str(), font, manager, element.path(), -1.f, cocos2d::kCCTextAlignmentLeft, CCPoint());
            // setFilterNum belongs to the derived class, so it is called before the pointer goes
            // into bm. A failed creation is left to the shared null check below, and an absent
            // "filterNum" counts as 0.
            if (mode)
                mode->setFilterNum(element.integer("filterNum"));
            bm = mode;
        } else {
            bm = AC2LabelBMString::create(text.c_str(), font, manager, element.path(), -1.f,
                                          cocos2d::kCCTextAlignmentLeft, CCPoint());
        }
        if (!bm)
            return nullptr;
        bm->setScale(1.f);
        bm->setColor(PanelLoader::parseColor3(element.attribute("color")));
        label = bm;
    }
    label->setAnchorPoint(labelAnchor(element.text("align", "center")));
    // This replaces the scale set earlier and does not multiply it: a text 30 units high is drawn
    // about 20 high on the mobile layout. The anchor is a fraction of the size, so the alignment
    // holds at either scale.
    if (!element.isTablet())
        label->setScale(0.666f);
    return label;
}

CCNode* PanelFactories::makeTextBox(const PanelElement& element)
{
    // The one font file fills both font arguments of the text box, and both are null when the
    // panel names none.
    const char* font = optional(element, "fontFile");
    KX9TextBox* box = KX9TextBox::create(cocos2d::ccc3(0, 0, 0), optional(element, "placeholderText"),
                                         element.size(), cocos2d::kCCTextAlignmentCenter, font, font, 15.f,
                                         static_cast<float>(element.number("margin", 0.0)), cocos2d::ccc3(255, 255, 255),
                                         cocos2d::ccc3(0, 0, 0));
    if (box == nullptr)
        return nullptr;
    const std::string mode = element.text("inputMode", "any");
    // "ipv4" sets type 7, and a "regex" beside it is not read. A regex counts with the mode
    // "custom" alone; "any", an unknown mode, or "custom" without a regex leaves the box as it was
    // created.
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
    // The label and the normal background go into each create call below, so a failure of either
    // ends the button.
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
    // For a bound button, an absent or zero "bumpPercent" gives AC2Button; another number,
    // negative ones included, gives AC2ButtonBump, for which "onValue" is not read. An unbound
    // button uses neither attribute. The exact comparison with 0.0 works for an absent attribute
    // because the default is exactly that.
    const double bump = element.number("bumpPercent", 0.0);
    if (!element.isBound()) {
        button = KX9ControlButton::create(label, background);
    } else if (bump == 0.0) {
        // With "onValue" both values are it: several buttons on one state
        // variable then act as a choice; without it the button toggles 0 and 1.
        const double on = element.number("onValue", 1.0);
        // The presence of "onValue" decides, not its value: "3" gives 3 and 3, "0" gives 0 and 0,
        // and an absent one gives 0 for off and 1 for on.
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
    // An absent and an empty text count alike, and both fall back on the label's. With the label
    // text "Mute" and "onText" "Muted", the button reads "Mute" in the normal state and "Muted"
    // when selected.
    button->setTitleForState(cocos2d::CCString::create(offText.empty() ? labelText : offText),
                             cocos2d::extension::CCControlStateNormal);
    button->setTitleForState(cocos2d::CCString::create(onText.empty() ? labelText : onText),
                             cocos2d::extension::CCControlStateSelected);
    // Unlike the normal background, these two images may be missing: the button is still made, and
    // that state gets no sprite of its own.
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
    // A value other than the exact text "up", or none at all, opens the list downwards.
    const int direction = element.text("openDirection") == "up" ? KX9ComboBox::kOpenUp : KX9ComboBox::kOpenDown;
    // "key;shown|key|..." : the keys in order, each key's first shown text.
    std::vector<std::string> keys;
    std::map<std::string, std::string> shown;
    // Options beyond the first 1023 characters are dropped, so the last entry may be cut short.
    // The text needs a named variable because the pieces split from it are views that must not
    // outlive it.
    const std::string options = element.text("options").substr(0, 1023);
    for (std::string_view entry : PanelText::split(options, '|')) {
        const std::vector<std::string_view> parts = PanelText::split(entry, ';');
        if (parts.empty())
            continue;
        // "0;Off|1;On|2" gives the keys 0, 1 and 2, shown as "Off", "On" and "2", since a key
        // without a text shows itself. A third part of an entry is ignored. A repeated key is
        // added to the list again, but emplace keeps its first text, so both rows show the same.
        const std::string key(parts[0]);
        keys.push_back(key);
        shown.emplace(key, std::string(parts.size() > 1 ? parts[1] : parts[0]));
    }
    // These names are read with text(), not image(), so the defaults get no "_mobile" suffix and
    // both layouts use the same pictures.
    const std::string main = element.text("mainBackground", "Common/Picker.png");
    const std::string button = element.text("dropDownButton", "Common/ArrowButtonDown.png");
    const std::string cell = element.text("cellBackground", "Common/Picker.png");
    const std::string list = element.text("tableBackground", "Common/ComboBox.png");
    const float inset = static_cast<float>(element.number("inset", 0.0));
    const char* font = optional(element, "fontFile");
    const int select = element.integer("select");
    // The same arrow image fills two arguments in either form. A failed creation passes to the
    // caller as null, and the anchor stays as the combo box sets it.
    if (!element.isBound())
        return KX9ComboBox::create(keys, shown, select, element.size(), main.c_str(), button.c_str(), button.c_str(),
                                   cell.c_str(), list.c_str(), 20.f, inset, direction, font);
    return AC2ComboBox::create(keys, shown, select, element.size(), main.c_str(), button.c_str(), button.c_str(),
                               cell.c_str(), list.c_str(), 20.f, inset, direction,
                               Crossroads::ControllerManager::instance(), element.path(), font);
}

CCNode* PanelFactories::makeMeter(const PanelElement& element)
{
    const std::string background = element.image("backgroundImage", "Common/MeterBG.png");
    const std::string fill = element.image("fillImage", "Common/MeterFill.png");
    // The range is read before the kinds part because a bound meter takes it at creation, while an
    // unbound one gets it from the setters below.
    const float minimum = static_cast<float>(element.number("min", 0.0));
    const float maximum = static_cast<float>(element.number("max", 1.0));
    const float value = static_cast<float>(element.number("value", 1.0));
    KX9Meter* meter = nullptr;
    if (!element.isBound()) {
        meter = KX9Meter::create(background.c_str(), fill.c_str());
    } else {
        // Control type 3 leaves the asking for values to the screen.
        const int controlType = element.flag("manual") ? 3 : 2;
        meter = AC2Meter::create(background.c_str(), fill.c_str(), Crossroads::ControllerManager::instance(),
                                 element.path(), controlType, element.flag("horizontal"), element.flag("inverted"),
                                 minimum, maximum);
    }
    if (meter == nullptr)
        return nullptr;
    // The range goes in ahead of the value, so the value is never set against a range other than
    // the panel's.
    meter->setMinimum(minimum);
    meter->setMaximum(maximum);
    // The text is copied into a local string because the pieces split from it are views.
    // "0.2,0.5,0.8" adds three breakpoints, in that order.
    const std::string steps(PanelText::shortText(element.text("step")));
    for (std::string_view step : PanelText::split(steps, ','))
        meter->addBreakpoint(static_cast<float>(PanelText::leadingNumber(step)));
    // A bound meter's panel value stands in only until the unit's first
    // answer: a value the shared handle already holds stays on the bar.
    if (element.isBound())
        static_cast<AC2Meter*>(meter)->showStandIn(value);
    else
        meter->setValue(value);
    meter->setSize(element.size());
    meter->setAnchorPoint(CCPoint(0.5f, 0.5f));
    return meter;
}

CCNode* PanelFactories::makePeakMeter(const PanelElement& element)
{
    // The meter needs a path to follow, so an unbound element makes nothing, whatever its other
    // attributes say.
    if (!element.isBound())
        return nullptr;
    const std::string background = element.image("backgroundImage", "Common/MeterBG.png");
    const std::string fill = element.image("fillImage", "Common/MeterFill.png");
    const std::string peak = element.text("peakImage", "Common/levelTop.png"); // one image for both layouts
    PeakMeter* meter = PeakMeter::create(background.c_str(), fill.c_str(), peak.c_str(),
                                         Crossroads::ControllerManager::instance(), element.path());
    if (meter == nullptr)
        return nullptr;
    const float value = static_cast<float>(element.number("value", 1.0));
    meter->setSize(element.size());
    meter->setAnchorPoint(CCPoint(0.5f, 0.5f));
    meter->setMinimum(static_cast<float>(element.number("min", 0.0)));
    meter->setMaximum(static_cast<float>(element.number("max", 1.0)));
    // The peak moves to the panel's value only when showStandIn() returns true. Setting it
    // regardless would put the panel's value on the peak even where the bar did not take it.
    if (meter->showStandIn(value))
        meter->setPeak(value);
    // Both thresholds default to 1, which is also the default maximum, so a panel with another
    // range has to give its own.
    meter->setUpperThreshold(static_cast<float>(element.number("ust", 1.0)));
    meter->setLowerThreshold(static_cast<float>(element.number("lst", 1.0)));
    return meter;
}

CCNode* PanelFactories::makeSlider(const PanelElement& element)
{
    const std::string background = element.image("backgroundImage", "Common/SliderBG.png");
    const std::string progress = element.image("progressImage", "Common/SliderProgress.png");
    const std::string knob = element.image("knobImage", "Common/SliderKnob.png");
    KX9Slider* slider = nullptr;
    // Only the unbound slider reads "min", "max" and "value". With none of them given it runs from
    // 0 to 1 and starts in the middle, at 0.5.
    if (!element.isBound()) {
        slider = KX9Slider::create(background.c_str(), progress.c_str(), knob.c_str());
        if (slider == nullptr)
            return nullptr;
        slider->setMinimum(static_cast<float>(element.number("min", 0.0)));
        slider->setMaximum(static_cast<float>(element.number("max", 1.0)));
        slider->setValue(static_cast<float>(element.number("value", 0.5)));
    } else {
        // 0 to 100: the slider binds the percent representation, whatever the panel's range.
        Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
        // The name matters for a bound slider alone; an unbound "CompRatioSlider" is a plain
        // KX9Slider.
        if (std::strcmp(element.name(), "CompRatioSlider") == 0)
            slider = AC2CompRatioSlider::create(background.c_str(), progress.c_str(), knob.c_str(), nullptr, manager,
                                                element.path(), 0.f, 100.f);
        else
            slider = AC2Slider::create(background.c_str(), progress.c_str(), knob.c_str(), nullptr, manager,
                                       element.path(), 0.f, 100.f);
        if (slider == nullptr)
            return nullptr;
    }
    // The colour tints the progress bar and leaves the background and knob alone. A slider without
    // that sprite is still returned, just untinted.
    if (cocos2d::extension::CCScale9Sprite* bar = slider->progressSprite())
        bar->setColor(PanelLoader::parseColor3(element.attribute("color")));
    slider->setSize(element.size());
    slider->setAnchorPoint(CCPoint(0.5f, 0.5f));
    return slider;
}

CCNode* PanelFactories::makeGraph(const PanelElement& element)
{
    // "isAC2" is not consulted: the class alone settles how a graph is bound, and the object name
    // reaches just the three classes that take it.
    KX9Graph* graph = createGraph(element.name(), element.objectName());
    if (graph == nullptr)
        return nullptr;
    // The axis preset is looked up by the same element name as the class, so a new graph kind has
    // to be known in both places.
    PanelLoader::configureGraphAxes(*graph, element.name());
    graph->setGraphSize(element.size());
    graph->setAnchorPoint(CCPoint(0.5f, 0.5f));
    return graph;
}

CCNode* PanelFactories::makeKnobAdjust(const PanelElement& element)
{
    (void)element;
    // No attribute is used, not even the element's size, so the widget's own dimensions apply.
    return KnobAdjust::create();
}

CCNode* PanelFactories::makeMicMap(const PanelElement& element)
{
    // This attribute is on for the exact text "yes", so flag(), which accepts "true", would not
    // do.
    return MicMap::create(element.text("forcePos1") == "yes");
}

CCNode* PanelFactories::makeEquipmentChooser(const PanelElement& element)
{
    // The size is the one thing taken from the element; the chooser gets no path here, even when
    // "sv" is given.
    return EquipmentChooser::create(element.size());
}

CCNode* PanelFactories::makeFilterTable(const PanelElement& element)
{
    // The size is fixed at creation, and a failed creation reaches the caller as null.
    return FilterTable::create(element.size());
}

CCNode* PanelFactories::makeTuningsTable(const PanelElement& element)
{
    // As with the filter table, the element's size goes in at creation and "isAC2" has no effect.
    return TuningsTable::create(element.size());
}
