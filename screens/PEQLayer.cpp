/*
 * Edits one band at a time by pointing a single set of panel controls at that band's state
 * variables. A band button writes its choice into the graph; update notices the difference from
 * selectedBand_, marks the button and sets rebindPending_, and the next tick runs selectBand to
 * move the controls. The band's type then arrives through bandTypeControl_ and decides what the
 * Q/slope controls edit. The graph therefore holds the wanted band and the overlay flags, while
 * selectedBand_ is the band last taken over.
 */
#include "screens/PEQLayer.h"

#include "graphs/PEQGraph.h"
#include "shell/MainScene.h"
#include "shell/ValueWaiter.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Slider.h"
#include "widgets/MakeControl.h"

#include "device/AC2Exception.h"
#include "device/ControllerManager.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCScale9Sprite.h"

namespace {

// The position of an id is its tag, so this list and ButtonTag must change together: "RunWizard"
// is entry 19, the value of kRunWizard.
const char* const kButtonIds[PEQLayer::kButtonCount] = {
    "Button1",         "Button2",         "Button3",         "Button4",
    "Button5",         "Button6",         "Button7",         "Button8",
    "TypeBellButton",  "TypeLowShelfButton", "TypeHighShelfButton", "FlatRestoreButton",
    "OnOffButton",     "FreqNudgeLeft",   "FreqNudgeRight",  "GainNudgeLeft",
    "GainNudgeRight",  "QSlopeNudgeLeft", "QSlopeNudgeRight", "RunWizard",
    "ResultButton",    "ResponseButton",  "TargetButton",    "RoomButton",
};

// The graph draws band n in colour n; the band's sliders are filled with it.
const cocos2d::ccColor3B kBandColours[PEQLayer::kBands] = {
    {243, 68, 68}, {247, 247, 146}, {131, 246, 131}, {207, 142, 234},
    {255, 134, 30}, {0, 233, 255},  {51, 153, 0},    {0, 100, 255},
};

constexpr int kBellType = 0;

// Without a main scene the result is 0, for which title and objectName throw while panelName
// answers "PEQ".
int menuSubState()
{
    const MainScene* scene = MainScene::instance();
    return scene != nullptr ? scene->menuSubState() : 0;
}

[[noreturn]] void unknownSubState()
{
    throw AC2::AC2Exception("Unknown PEQ layer menu sub state");
}

} // namespace

PEQLayer::PEQLayer() : buttons_(this, cccontrol_selector(PEQLayer::onButton)) {}

PEQLayer::~PEQLayer() = default;

const char* PEQLayer::title()
{
    switch (menuSubState()) {
    case 1:
        return "High Output Parametric EQ";
    case 2:
        return "Mid Output Parametric EQ";
    case 3:
        return "Low Output Parametric EQ";
    case kRoomEqSubState:
        return "AutoEQ";
    default:
        unknownSubState();
    }
}

const char* PEQLayer::panelName()
{
    return menuSubState() == kRoomEqSubState ? "AutoEQ" : "PEQ";
}

std::string PEQLayer::objectName()
{
    switch (menuSubState()) {
    case 1:
        return "High Outputs PEQ";
    case 2:
        return "Mid Outputs PEQ";
    case 3:
        return "Low Outputs PEQ";
    case kRoomEqSubState:
        return "RoomEQ";
    default:
        unknownSubState();
    }
}

cocos2d::ccColor3B PEQLayer::bandColour(int band)
{
    if (band < 0 || band >= kBands)
        return cocos2d::ccc3(255, 255, 255);
    return kBandColours[band];
}

Crossroads::NetPath PEQLayer::bandPath(int band, const std::string& parameter)
{
    // Bands count from 1 in the unit's names and from 0 in selectedBand_: the third band is
    // selectedBand_ 2, and its gain is "Band_3_Gain".
    Crossroads::NetPath path;
    path.setNode(currentNodePath())
        .withVirtualDevice("Preset")
        .withObject(objectName())
        .withStateVariable("Band_" + std::to_string(band) + "_" + parameter);
    return path;
}

PEQGraph* PEQLayer::findGraph() const
{
    const auto it = controlsByName().find("graph");
    return it != controlsByName().end() ? dynamic_cast<PEQGraph*>(it->second) : nullptr;
}

bool* PEQLayer::overlayFlag(int tag) const
{
    // Uses graph_ without a test, so callers must check it first. Any tag but the two named here
    // gives the room flag.
    switch (tag) {
    case kResponseButton:
        return &graph_->showResponse;
    case kTargetButton:
        return &graph_->showTarget;
    default:
        return &graph_->showRoomResponse;
    }
}

void PEQLayer::buildControls()
{
    buttons_.assign(kButtonIds, kButtonCount);
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 1.f / 30.f);
    setTouchEnabled(true);

    graph_ = findGraph();
    if (graph_ == nullptr)
        return;
    // A freshly opened screen shows every overlay.
    for (int tag = kResponseButton; tag <= kRoomButton; ++tag) {
        // The flag is set only where its button exists; otherwise the graph keeps its own setting.
        if (KX9ControlButton* b = buttons_.at(tag)) {
            *overlayFlag(tag) = true;
            b->setSelected(true);
        }
    }
}

void PEQLayer::onPageChanged(int page)
{
    (void)page;
    buttons_.bindAll();
    // -1 makes the next update take the selection over even if it is band 0 again. The graph is
    // looked up anew because it belongs to the page.
    selectedBand_ = -1;
    graph_ = findGraph();
    if (graph_ != nullptr)
        graph_->selectedBand = 0;
}

void PEQLayer::onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    auto* b = dynamic_cast<KX9ControlButton*>(sender);
    if (b == nullptr)
        return;
    const int tag = b->getTag();
    if (tag >= kBandButton1 && tag < kBandButton1 + kBands) {
        // The screen's controls follow in update.
        if (graph_ != nullptr)
            graph_->selectedBand = tag - kBandButton1;
    } else if (tag == kRunWizard) {
        // The main scene follows the unit's wizard state to the wizard screen.
        ValueWaiter::setAndWait("Node;Wizard;WizardState", "StartAutoEQ", nullptr);
    } else if (tag >= kResponseButton && tag <= kRoomButton && graph_ != nullptr) {
        // Flag and button change together, because update copies the flag back onto the button in
        // each tick.
        const bool on = !b->isSelected();
        *overlayFlag(tag) = on;
        b->setSelected(on);
    }
}

void PEQLayer::update(float dt)
{
    (void)dt;
    if (rebindPending_) {
        // A control that refuses the move throws out of here (the wrapper
        // drops it) and leaves the rebinding pending for the next tick.
        selectBand();
        rebindPending_ = false;
    }
    // If the graph goes from band 0 to 4, this tick stores 4 and lights the fifth button; the next
    // tick calls selectBand, which uses "Band_5_" names.
    if (selectedBand_ == -1 || (graph_ != nullptr && graph_->selectedBand != selectedBand_)) {
        if (graph_ != nullptr) {
            selectedBand_ = graph_->selectedBand;
            rebindPending_ = true;
        } else {
            // Without a graph the first band button is marked and no move is requested. As
            // selectedBand_ is no longer -1, later ticks skip this block.
            selectedBand_ = 0;
        }
        for (int i = 0; i < kBands; ++i)
            buttons_.setSelected(kBandButton1 + i, i == selectedBand_);
    }
    if (graph_ != nullptr) {
        for (int tag = kResponseButton; tag <= kRoomButton; ++tag)
            buttons_.setSelected(tag, *overlayFlag(tag));
    }
}

void PEQLayer::moveControls(std::initializer_list<const char*> ids, const Crossroads::NetPath& path)
{
    for (const char* id : ids)
        subscribeControl(id, path, false);
}

void PEQLayer::selectBand()
{
    const int band = selectedBand_ + 1;
    const Crossroads::NetPath typePath = bandPath(band, "Type");

    // The type's first value may arrive inside the factory: the Q/slope
    // controls move before it returns.
    bandTypeControl_.reset();
    // The callback builds its path from selectedBand_, which already names the new band. The
    // former binding had to go first, or the old band's type could choose between Q and slope for
    // the new one.
    bandTypeControl_ = makeControl<AC2GuiSVUnits<int>>(Crossroads::ControllerManager::instance(), typePath,
                                                       [this](int type) { bindQSlope(type); }, 0);

    moveControls({"FreqSlider", "FreqValueLabel", "FreqNudgeLeft", "FreqNudgeRight"}, bandPath(band, "Frequency"));
    moveControls({"GainSlider", "GainValueLabel", "GainNudgeLeft", "GainNudgeRight"}, bandPath(band, "Gain"));
    moveControls({"TypeBellButton", "TypeLowShelfButton", "TypeHighShelfButton"}, typePath);

    if (selectedBand_ < 0 || selectedBand_ >= kBands)
        return;
    for (const char* id : {"FreqSlider", "GainSlider", "QSlopeSlider"}) {
        const auto it = controlsByName().find(id);
        auto* slider = it != controlsByName().end() ? dynamic_cast<KX9Slider*>(it->second) : nullptr;
        if (slider != nullptr && slider->progressSprite() != nullptr)
            slider->progressSprite()->setColor(bandColour(selectedBand_));
    }
}

void PEQLayer::bindQSlope(int type)
{
    // The same word ends the path and becomes the label text: type 0 on band 2 gives "Band_2_Q",
    // and any other type gives "Band_2_Slope".
    const char* parameter = type == kBellType ? "Q" : "Slope";
    moveControls({"QSlopeSlider", "QSlopeValueLabel", "QSlopeNudgeLeft", "QSlopeNudgeRight"},
                 bandPath(selectedBand_ + 1, parameter));
    const auto it = controlsByName().find("QSlopeLabel");
    if (auto* label = it != controlsByName().end() ? dynamic_cast<cocos2d::CCLabelBMFont*>(it->second) : nullptr)
        label->setString(parameter);
}

void PEQLayer::onExitScreen()
{
    // The type callback captures this, so the binding ends when the screen is left.
    bandTypeControl_.reset();
}
