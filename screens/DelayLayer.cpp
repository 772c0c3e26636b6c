/*
 * Shows and edits delay amounts, either for the input or for the three output bands, as the
 * shell's menu sub state decides. addBand runs once per band and fills parallel lists: a marker
 * and two bound value controls per band, and three boxes, labels and set buttons at 3 x band +
 * unit. Values come in through the two bindings, as text for the boxes in showDelayValue and as a
 * percent for the marker in onAmountPercent. An edit goes out through sendEntry as a number with
 * its unit label. When the keyboard would cover the box in use, the screen slides up, and it
 * slides back afterwards.
 */
#include "screens/DelayLayer.h"

#include "screens/NamedControl.h"
#include "screens/OutputBands.h"
#include "screens/PresetPath.h"

#include "widgets/AC2Button.h"
#include "widgets/AC2ButtonBump.h"
#include "widgets/AC2Slider.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9TextBox.h"
#include "widgets/MakeControl.h"
#include "widgets/ShellContext.h"
#include "widgets/UnitValue.h"

#include "device/AC2Exception.h"
#include "device/ControllerManager.h"
#include "framework/CCLabelProtocol.h"
#include "framework/CCMoveBy.h"

#include <cstdio>
#include <optional>

namespace {

// The output bands: the suffix of their controls' ids and their object.
struct OutputBand {
    const char* suffix;
    const char* object;
};
// Sub state s uses row s - 1, and layoutNodes_ and the result of outputBandsShown are read in the
// same order, so the rows cannot be reordered alone.
const OutputBand kOutputBands[] = {
    {"High", "High Outputs Delay"},
    {"Mid", "Mid Outputs Delay"},
    {"Low", "Low Outputs Delay"},
};

// The ids of a band's three boxes, labels and set buttons, in the order of DelayLayer::Unit.
const char* const kTextBoxIds[] = {"TextBoxMS", "TextBoxFT", "TextBoxMT"};
// These ids are looked up letter for letter. A label that is not found leaves its box unable to
// send, since both handlers skip an entry without one.
const char* const kUnitLabelIds[] = {"miliseconds", "feet", "meters"};
const char* const kSetButtonIds[] = {"setMS", "setFT", "setMT"};

// 0 is the input and 1 to 3 are the output bands. The check also protects objectName, which uses
// the value less one as an index.
int menuSubState()
{
    const int subState = shellContext().menuSubState();
    if (subState < 0 || subState > 3)
        throw AC2::AC2Exception("Unknown delay layer menu sub state");
    return subState;
}

// A figure of the unit's text: the number its start reads as (0 when none),
// at single precision, with two decimals; nothing for a number that is not
// finite, whose box keeps its figure.
std::optional<std::string> figure(const std::string& token)
{
    const std::optional<float> value = UnitValue::leadingNumber(token.c_str());
    if (!value)
        return std::nullopt;
    // Room enough for the longest float: 39 digits, a sign, the point, two decimals and the
    // closing zero make 44 characters. A value of 12.5 becomes "12.50".
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(*value));
    return std::string(text);
}

} // namespace

const char* DelayLayer::title()
{
    return menuSubState() == 0 ? "Input Delay" : "Output Delay";
}

// Sub states 1 to 3 share one panel, which holds all three bands; what differs between them is
// objectName.
const char* DelayLayer::panelName()
{
    return menuSubState() == 0 ? "PreDelay" : "Delay";
}

std::string DelayLayer::objectName()
{
    // Sub state 2, for example, picks row 1, "Mid Outputs Delay".
    const int subState = menuSubState();
    return subState == 0 ? kInputObject : kOutputBands[subState - 1].object;
}

void DelayLayer::buildControls()
{
    inputFace_ = objectName() == kInputObject;
    // The input is a single band whose ids carry no suffix. The output panel is loaded for one
    // object yet shows three bands, so retargetBandControls points each band's controls at that
    // band's own object.
    if (inputFace_) {
        addBand("", kInputObject);
    } else {
        for (std::size_t band = 0; band < layoutNodes_.size(); ++band)
            layoutNodes_[band] = namedControl<cocos2d::CCNode>(std::string("Layout") + kOutputBands[band].suffix);
        for (const OutputBand& band : kOutputBands) {
            retargetBandControls(band.suffix, band.object);
            addBand(band.suffix, band.object);
        }
    }

    // The lists are complete only after the addBand calls, so the handlers are attached from here
    // on. Null entries stand for controls that were not found.
    for (KX9ControlButton* button : setButtons_) {
        if (button != nullptr) {
            button->addTargetWithActionForControlEvents(this, cccontrol_selector(DelayLayer::onSetButton),
                                                        cocos2d::extension::CCControlEventTouchUpInside);
        }
    }
    for (KX9TextBox* box : textBoxes_) {
        if (box == nullptr)
            continue;
        // Return and loss of focus both count as the end of an edit.
        box->addListener(this, cccontrol_selector(DelayLayer::onTextBoxEdited),
                         KX9TextBox::kEventReturn | KX9TextBox::kEventFocusLost);
        box->addListener(this, cccontrol_selector(DelayLayer::onTextBoxFocus), KX9TextBox::kEventKeyboardShown);
        box->addListener(this, cccontrol_selector(DelayLayer::onTextBoxBlur), KX9TextBox::kEventKeyboardHidden);
    }
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 0.1f);
}

// The text boxes are left out here, because they are fed by the binding that addBand makes.
void DelayLayer::retargetBandControls(const std::string& suffix, const std::string& object)
{
    if (auto* onOff = namedControl<AC2Button>("OnOffButton" + suffix))
        onOff->subscribe(presetPath(object, "Delay"));
    const Crossroads::NetPath amount = presetPath(object, "Amount");
    for (const char* nudge : {"DelayLeft", "DelayRight"}) {
        if (auto* button = namedControl<AC2ButtonBump>(nudge + suffix))
            button->subscribe(amount);
    }
    if (auto* slider = namedControl<AC2Slider>("DelaySlider" + suffix))
        slider->subscribe(amount);
}

void DelayLayer::addBand(const std::string& suffix, const std::string& object)
{
    // Both callbacks below capture this number, so each value that arrives finds its own band's
    // entries.
    const int band = bandCount();
    speakerMarkers_.push_back(namedControl<cocos2d::CCNode>("DelaySpeaker" + suffix));
    // Entries stay in place when a control is missing: 3 x band + unit.
    for (int unit = 0; unit < kUnits; ++unit) {
        textBoxes_.push_back(namedControl<KX9TextBox>(kTextBoxIds[unit] + suffix));
        unitLabels_.push_back(namedControl<cocos2d::CCLabelProtocol>(kUnitLabelIds[unit] + suffix));
        setButtons_.push_back(namedControl<KX9ControlButton>(kSetButtonIds[unit] + suffix));
    }

    // The bindings come after the marker and the boxes are stored, because a value may arrive
    // while a binding is being made and the callbacks look in those lists. The callbacks also hold
    // this, so the bindings must not outlive the screen.
    Crossroads::ControllerManager* manager = Crossroads::ControllerManager::instance();
    const Crossroads::NetPath amount = presetPath(object, "Amount");
    amountTextControls_.push_back(makeControl<AC2GuiSVString>(
        manager, amount, AC2GuiSVString::ValueCallback([this, band](std::string text) { showDelayValue(band, text); }),
        0));
    amountPercentControls_.push_back(makeControl<AC2GuiSVPercent<float>>(
        manager, amount, AC2GuiSVPercent<float>::ValueCallback([this, band](float percent) {
            onAmountPercent(band, percent);
        }),
        0));
}

// The text holds figures parted by slashes, in the order of Unit. For band 1, "10/11.2/3.4" goes
// to entries 3, 4 and 5 as "10.00", "11.20" and "3.40". A text without a slash fills the first box
// only.
void DelayLayer::showDelayValue(int band, const std::string& text)
{
    if (textBoxes_.empty())
        return;
    std::vector<std::string> tokens;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        tokens.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // Three figures at most: a longer text never spills into the next band's boxes.
    for (std::size_t unit = 0; unit < tokens.size() && unit < kUnits; ++unit) {
        const std::size_t index = entry(band, static_cast<Unit>(unit));
        if (index >= textBoxes_.size())
            break;
        const std::optional<std::string> shown = figure(tokens[unit]);
        // A missing box or an unusable figure is skipped, and the next unit still goes to its own
        // box.
        if (textBoxes_[index] != nullptr && shown)
            textBoxes_[index]->setString(*shown);
    }
}

void DelayLayer::onAmountPercent(int band, float percent)
{
    // The percent the binding holds already arrives while it is made, before
    // the screen has it in its list: the marker takes it all the same.
    const auto index = static_cast<std::size_t>(band);
    if (index >= speakerMarkers_.size())
        return;
    cocos2d::CCNode* marker = speakerMarkers_[index];
    // The parent serves as the track and gives the scale: when it is 400 wide, 25 percent puts the
    // marker at x = 100. Without a parent there is no width to measure against, so nothing moves.
    if (marker == nullptr || marker->getParent() == nullptr)
        return;
    // Along the track, from its start to its end, however far the percent reaches.
    const float width = marker->getParent()->getContentSize().width;
    // When no coordinate comes back the marker keeps its place.
    if (const std::optional<float> x =
            UnitValue::toCoordinate(static_cast<double>(percent) * static_cast<double>(width) / 100.0, 0.f, width))
        marker->setPositionX(*x);
}

void DelayLayer::onTextBoxEdited(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    // Boxes and labels are appended together in addBand, so one index serves both lists. The label
    // is tested here because sendEntry uses the box and the label without a null check.
    for (std::size_t i = 0; i < textBoxes_.size(); ++i) {
        if (unitLabels_[i] != nullptr && textBoxes_[i] != nullptr && textBoxes_[i] == sender) {
            sendEntry(i);
            return;
        }
    }
}

void DelayLayer::onSetButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    for (std::size_t i = 0; i < setButtons_.size(); ++i) {
        if (unitLabels_[i] != nullptr && textBoxes_[i] != nullptr && setButtons_[i] != nullptr &&
            setButtons_[i] == sender) {
            // The entry is sent while the box is still being edited; only then does the box give
            // up the keyboard.
            sendEntry(i);
            textBoxes_[i]->detachWithIME();
            return;
        }
    }
}

void DelayLayer::sendEntry(std::size_t index)
{
    // An empty box, one left with text it refuses, or a sign alone has no
    // figure: sending its unit label alone would ask the unit for a delay of nothing.
    const KX9TextBox* box = textBoxes_[index];
    const char* end = nullptr;
    // Called for end alone, which stays at the first character when no number was read.
    UnitValue::leadingNumber(box->getString().c_str(), &end);
    if (!box->isTextValid() || end == box->getString().c_str())
        return;
    // The label says which unit the number is in: 12.5 beside a label reading "ms" is sent as
    // "12.5ms". Entry 5 belongs to band 5 / 3 = 1, and a band's three boxes share that band's one
    // text control for sending.
    const std::string text = box->getString() + unitLabels_[index]->getString();
    const std::size_t band = index / kUnits;
    if (band < amountTextControls_.size() && amountTextControls_[band] != nullptr)
        amountTextControls_[band]->sendValue(text);
}

void DelayLayer::onTextBoxFocus(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    // A slide still running is stopped first, so that the distances below are taken from where the
    // screen now stands.
    stopActionByTag(kSlideActionTag);
    auto* box = dynamic_cast<KX9TextBox*>(sender);
    if (box == nullptr || box->getParent() == nullptr)
        return;
    const cocos2d::CCIMEKeyboardNotificationInfo& keyboard = box->keyboardInfo();
    // The box's position is relative to its parent, so it is converted to world coordinates before
    // it is tested against the keyboard's frame. A box outside that frame starts no slide.
    const cocos2d::CCPoint where = box->getParent()->convertToWorldSpace(box->getPosition());
    // Slides up so that the box clears the keyboard.
    if (keyboard.end.containsPoint(where))
        slide(keyboard.duration, -getPositionX(), keyboard.end.size.height - getPositionY());
}

void DelayLayer::onTextBoxBlur(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    stopActionByTag(kSlideActionTag);
    auto* box = dynamic_cast<KX9TextBox*>(sender);
    if (box == nullptr)
        return;
    // Moving by minus the present position brings the screen back to 0, 0, wherever a stopped
    // slide left it.
    slide(box->keyboardInfo().duration, -getPositionX(), -getPositionY());
}

// Takes distances, not a target, so callers subtract the present position. With a keyboard 300
// high, a screen at y = 0 moves by 300 and one already at 300 by 0. The tag is what lets the focus
// and blur handlers stop the move.
void DelayLayer::slide(float duration, float dx, float dy)
{
    cocos2d::CCAction* move = cocos2d::CCMoveBy::create(duration, cocos2d::CCPoint(dx, dy));
    if (move == nullptr)
        return;
    move->setTag(kSlideActionTag);
    runAction(move);
}

void DelayLayer::update(float dt)
{
    (void)dt;
    // The input face has no band layouts to show or hide.
    if (inputFace_)
        return;
    // The configuration is read on each tick, so a change shows at the next one. Without an answer
    // the layouts stay as they are.
    const auto shown = outputBandsShown(shellContext().outputConfig());
    if (!shown)
        return;
    for (std::size_t band = 0; band < layoutNodes_.size(); ++band) {
        if (layoutNodes_[band] != nullptr)
            layoutNodes_[band]->setVisible((*shown)[band]);
    }
}
