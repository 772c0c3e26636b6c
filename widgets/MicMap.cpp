/*
 * Draws a plan of two speakers, a triangle and up to four numbered microphone positions, and marks
 * the current one. The parts are built once from a fixed table, and afterwards refresh alone
 * changes them. Two text state variables of the wizard drive it: each callback turns its text into
 * a number, stores it and calls refresh, which works from both stored numbers, so either value may
 * arrive first. When the first position is forced, nothing is bound.
 */
#include "widgets/MicMap.h"

#include "widgets/DeviceDefinition.h"
#include "widgets/MakeControl.h"

#include "device/ControllerManager.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCSprite.h"

#include <utility>

USING_NS_CC;

namespace {

constexpr const char* kLabelFont = "Fonts/HelNeueBold30.fnt";
constexpr ccColor3B kCurrentColor = {255, 255, 255};
constexpr ccColor3B kOtherColor = {153, 153, 153};

struct PartLook {
    const char* image;  // null for a position label
    const char* text;   // the label's text
    CCPoint position;
    float scale;
    bool anchored;      // false keeps the node's own anchor
    CCPoint anchor;
};

// makeParts creates the nodes in the order of these rows and refresh reaches the labels as
// kLabelOne + k, so the four labels must stay consecutive, with the circle directly before "1" for
// position -1.
const PartLook kParts[MicMap::kPartCount] = {
    {"Wizard/AutoEQ_Speaker.png", nullptr, CCPoint(-130, 115), 0.5f, true, CCPoint(0.5f, 0.f)},
    {"Wizard/AutoEQ_Speaker.png", nullptr, CCPoint(130, 115), 0.5f, true, CCPoint(0.5f, 0.f)},
    {"Wizard/AutoEQ_EquiTri.png", nullptr, CCPoint(0, 0), 1.f, false, CCPoint()},
    {"Wizard/AutoEQ_RTAmic.png", nullptr, CCPoint(0, 0), 0.5f, true, CCPoint(0.5f, 1.f)},
    {"Wizard/CircleActive.png", nullptr, CCPoint(0, 0), 0.5f, true, CCPoint(0.5f, 0.5f)},
    {nullptr, "1", CCPoint(0, -115), 1.f, true, CCPoint(0.5f, 0.4f)},
    {nullptr, "2", CCPoint(-44, -57), 1.f, true, CCPoint(0.5f, 0.4f)},
    {nullptr, "3", CCPoint(44, -173), 1.f, true, CCPoint(0.5f, 0.4f)},
    {nullptr, "4", CCPoint(67, -231), 1.f, true, CCPoint(0.5f, 0.4f)},
};

// The text must match exactly; anything else, the empty text included, gives -1, which refresh
// treats as no measurements.
int countFromText(const std::string& text)
{
    if (text == "2 (Good)")
        return 2;
    if (text == "3 (Better)")
        return 3;
    if (text == "4 (Best)")
        return 4;
    return -1;
}

// Positions count from 0, so "Three" gives 2 and selects the label "3"; an unknown text gives -1.
int positionFromText(const std::string& text)
{
    static const char* const names[] = {"One", "Two", "Three", "Four"};
    for (int i = 0; i < 4; ++i)
        if (text == names[i])
            return i;
    return -1;
}

Crossroads::NetPath wizardPath(const char* stateVariable)
{
    Crossroads::NetPath path;
    path.setNode(currentNodePath()).withVirtualDevice("Node").withObject("Wizard").withStateVariable(stateVariable);
    return path;
}

} // namespace

MicMap* MicMap::create(bool forcePos1)
{
    return ccCreate<MicMap>([forcePos1](MicMap* map) { return map->initMap(forcePos1); });
}

// Destroying the map's controls ends the bindings, whose callbacks hold a plain `this`.
MicMap::~MicMap() = default;

bool MicMap::initMap(bool forcePos1)
{
    if (!CCNode::init())
        return false;
    // The parts exist before anything is bound: a value the unit has already
    // reported arrives inside the bind and redraws them at once.
    makeParts();
    if (forcePos1) {
        micPosition_ = 0;
    } else {
        Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
        measurementCountControl_ = makeControl<AC2GuiSVString>(
            manager, wizardPath("AutoEQMeasurements"),
            AC2GuiSVString::ValueCallback([this](std::string text) { onMeasurementCount(text); }), 0);
        micPositionControl_ = makeControl<AC2GuiSVString>(
            manager, wizardPath("CurrentMicPosition"),
            AC2GuiSVString::ValueCallback([this](std::string text) { onMicPosition(text); }), 0);
    }
    // Needed when nothing was bound or no value arrived during the binding, since no callback has
    // then set up the picture.
    refresh();
    return true;
}

void MicMap::makeParts()
{
    for (const PartLook& look : kParts) {
        CCNode* node = nullptr;
        if (look.image != nullptr)
            node = CCSprite::create(look.image);
        else
            node = CCLabelBMFont::create(look.text, kLabelFont);
        // An empty node stands in for a missing image or font, so that the parts after it keep
        // their index.
        if (node == nullptr)
            node = CCNode::create();
        node->setPosition(look.position);
        node->setScale(look.scale);
        if (look.anchored)
            node->setAnchorPoint(look.anchor);
        if (look.image == nullptr)
            node->setVisible(false);
        parts_.push_back(node);
    }
    for (CCNode* node : parts_)
        addChild(node);
}

void MicMap::onMeasurementCount(const std::string& text)
{
    measurementCount_ = countFromText(text);
    refresh();
}

void MicMap::onMicPosition(const std::string& text)
{
    micPosition_ = positionFromText(text);
    refresh();
}

void MicMap::refresh()
{
    for (int k = 0; k < 4; ++k)
        part(static_cast<Part>(kLabelOne + k))->setVisible(false);
    // A count of 3 with position 1 shows "1" to "3", with "2" in white and the others grey, and
    // puts the circle at (-44, -57). A count outside 2 to 4 shows no labels.
    const int shownLabels = measurementCount_ >= 2 && measurementCount_ <= 4 ? measurementCount_ : 0;
    for (int k = 0; k < shownLabels; ++k) {
        CCNode* label = part(static_cast<Part>(kLabelOne + k));
        label->setVisible(true);
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(label))
            rgba->setColor(micPosition_ == k ? kCurrentColor : kOtherColor);
    }

    CCNode* microphone = part(kMicrophone);
    // This choice holds only while the count is below 1; from 1 up, the circle takes over as the
    // marker and the microphone is hidden again at the end.
    if (micPosition_ == 0) {
        microphone->setPosition(part(kLabelOne)->getPosition());
        microphone->setVisible(true);
    } else {
        microphone->setVisible(false);
    }

    CCNode* circle = part(kCircle);
    if (measurementCount_ < 1) {
        circle->setVisible(false);
        return;
    }
    // Position -1 names the circle itself: it stays where it last stood.
    circle->setPosition(part(static_cast<Part>(kLabelOne + micPosition_))->getPosition());
    circle->setVisible(true);
    microphone->setVisible(false);
}
