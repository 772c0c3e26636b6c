/*
 * Runs the wizard's screen for the page the main scene names by number. panelName picks the panel,
 * buildControls resets the page's state and binds the device values it needs, onPageChanged
 * connects the buttons, and update then refreshes the page through the one branch that fits
 * pageState_. Bound values are read back by position, so bindPage and the reading code have to
 * agree on their order. Touches go through presses_ to act, which moves the wizard, starts a
 * library job or changes something on the page. The library page adds a job state of its own,
 * libraryState_, that decides which buttons show and work.
 */
#include "wizard/WizardLayer.h"

#include "wizard/FTPFileManager.h"
#include "wizard/TuningEntry.h"
#include "wizard/TuningsJobs.h"
#include "wizard/WizardPages.h"
#include "wizard/WizardWrites.h"

#include "graphs/PEQGraph.h"
#include "shell/MainScene.h"
#include "shell/PanelLoader.h"
#include "shell/PanelText.h"
#include "shell/ValueWaiter.h"
#include "widgets/AC2GuiSVPercent.h"
#include "widgets/AC2GuiSVString.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/EquipmentChooser.h"
#include "widgets/FilterTable.h"
#include "widgets/FitText.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9MessageBox.h"
#include "widgets/KnobAdjust.h"
#include "widgets/MakeControl.h"
#include "widgets/TuningsTable.h"
#include "widgets/UnitValue.h"
#include "widgets/Utf8Text.h"

#include "device/AC2Exception.h"
#include "device/ControllerManager.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCSprite.h"
#include "framework/CCTextureCache.h"

#include <set>

using WizardWrites::makeStringSV;
using WizardWrites::sendWizardNext;
using WizardWrites::writeWizardState;
using Effect = WizardPresses::Effect;

// A name's position is its button's tag: onPageChanged binds entry 14, "MenuBack", with tag 14,
// which is kMenuBack in the Tag enum. A button added to one list has to go in at the same position
// in the other, or its touches run another button's case in act.
const char* const WizardLayer::kButtonIds[kButtonCount] = {
    "NextButton",          "BackButton",        "CancelButton",       "ChooserNextButton", "WizardSelectRunAll",
    "WizardSelectSetup",   "WizardSelectAutoEQ", "WizardSelectHWL",   "WizardSelectOptions", "SetupSelectRunAll",
    "SetupSelectInput",    "SetupSelectGEQ",    "SetupSelectSpeakerAmp", "SetupManageTunings", "MenuBack",
    "MenuApply",           "UpdateFromCloud",   "Action1",            "Action2",           "Choice1",
    "Choice2",             "Choice3",           "Choice4",            "RoomButton",        "TargetButton",
    "ResponseButton",      "MenuCancel"};

namespace {

// The order matters beyond the match with kButtonIds. onButton takes kMenuBack to kAction2 as one
// range of library buttons, and act takes kChoice1 to kChoice4 as one range of choices, so nothing
// else may be put between them.
enum Tag {
    kNext,
    kBack,
    kCancel,
    kChooserNext,
    kWizardRunAll,
    kWizardSetup,
    kWizardAutoEQ,
    kWizardHWL,
    kWizardOptions,
    kSetupRunAll,
    kSetupInput,
    kSetupGEQ,
    kSetupSpeakerAmp,
    kSetupManageTunings,
    kMenuBack,
    kMenuApply,
    kUpdateFromCloud,
    kAction1,
    kAction2,
    kChoice1,
    // Tags 20 and 21 belong to "Choice2" and "Choice3" without names of their own; kChoice4 is 22
    // and kRoomButton goes on at 23.
    kChoice4 = kChoice1 + 3,
    kRoomButton,
    kTargetButton,
    kResponseButton,
    kMenuCancel,
};

// Wizard states with pages of their own work.
constexpr int kSelectMainSpeaker = 58;
constexpr int kAutoEQResult = 44;
constexpr int kDisplayError = 88;

// One selection page. The path has three parts separated by semicolons, which bindChoice takes as
// virtual device, object and state variable; with fewer parts it would bind nothing.
struct ChoicePage {
    int state;
    const char* path;
    int kind;
};

// The set-up selection pages: the unit value the chooser writes and how its
// candidates read.
constexpr ChoicePage kChoicePages[] = {
    {58, "Node;SetupWizardCurrentChoices;MainSpeaker", EquipmentChooser::kSpeakers},
    {61, "Node;SetupWizardCurrentChoices;SubSpeaker", EquipmentChooser::kSpeakers},
    {63, "Node;SetupWizardCurrentChoices;HighAmplifier", EquipmentChooser::kAmplifiers},
    {64, "Node;SetupWizardCurrentChoices;HighAmplifier", EquipmentChooser::kAmplifiers},
    {65, "Node;SetupWizardCurrentChoices;HighAmplifierSensitivity", EquipmentChooser::kSensitivities},
    {67, "Node;SetupWizardCurrentChoices;HighAmplifierSensitivity", EquipmentChooser::kSensitivities},
    {68, "Node;SetupWizardCurrentChoices;HighAmplifierLevel", EquipmentChooser::kSensitivities},
    {69, "Node;SetupWizardCurrentChoices;MidAmplifier", EquipmentChooser::kAmplifiers},
    {70, "Node;SetupWizardCurrentChoices;MidAmplifierSensitivity", EquipmentChooser::kSensitivities},
    {72, "Node;SetupWizardCurrentChoices;MidAmplifierSensitivity", EquipmentChooser::kSensitivities},
    {73, "Node;SetupWizardCurrentChoices;MidAmplifierLevel", EquipmentChooser::kSensitivities},
    {74, "Node;SetupWizardCurrentChoices;LowAmplifier", EquipmentChooser::kAmplifiers},
    {75, "Node;SetupWizardCurrentChoices;LowAmplifier", EquipmentChooser::kAmplifiers},
    {76, "Node;SetupWizardCurrentChoices;LowAmplifierSensitivity", EquipmentChooser::kSensitivities},
    {78, "Node;SetupWizardCurrentChoices;LowAmplifierSensitivity", EquipmentChooser::kSensitivities},
    {79, "Node;SetupWizardCurrentChoices;LowAmplifierLevel", EquipmentChooser::kSensitivities},
};

const ChoicePage* choicePage(int state)
{
    for (const ChoicePage& page : kChoicePages) {
        if (page.state == state)
            return &page;
    }
    return nullptr;
}

// The amplifier level pages: the value their knob shows.
const char* levelValue(int state)
{
    // These three numbers are absent from kChoicePages, so a page is either a choice page or a
    // level page and the order of the two tests in bindPage and update makes no difference.
    switch (state) {
    case 66:
        return "HighAmplifierLevel";
    case 71:
        return "MidAmplifierLevel";
    case 77:
        return "LowAmplifierLevel";
    default:
        return nullptr;
    }
}

// Left outputs come first, then right, each as high, mid, low. updateOutputActivity relies on this
// when it gives entries 0 to 2 to the first picture and 3 to 5 to the second.
const char* const kOutputMeters[WizardLayer::kOutputs] = {"HighLeftOutput",  "MidLeftOutput",  "LowLeftOutput",
                                                          "HighRightOutput", "MidRightOutput", "LowRightOutput"};

// The result graph's curve switches.
struct CurveSwitch {
    const char* button;
    // A pointer to the graph's own switch, so that one loop can set or read each curve's flag
    // without a case per button.
    bool PEQGraph::*flag;
};
const CurveSwitch kCurveSwitches[] = {{"ResponseButton", &PEQGraph::showResponse},
                                      {"TargetButton", &PEQGraph::showTarget},
                                      {"RoomButton", &PEQGraph::showRoomResponse}};

// The knob's label sits left of the knob; a longer level text is shortened.
constexpr float kLevelTextWidth = 190.f;

constexpr const char* kCustomRow = "Custom.Custom";
// Why "Next" on the main-speaker page stayed.
constexpr const char* kHiddenChoiceNote =
    "The brand filter hid your choice; all brands show again. Press Next to go on with it.";
constexpr const char* kNoChoiceNote = "Choose the main speakers, then press Next.";
constexpr const char* kStatusLineFont = "Fonts/HelMid24pt.fnt";
// The status line stands below the library's tables and the set-up menu's
// buttons, across most of the screen.
constexpr float kStatusLineHeight = 144.f;
constexpr float kStatusLineWidthShare = 0.85f;

// The status box's headline once a job has stopped.
std::string stoppedHeadline(const FTPFileManager& library)
{
    // Asked before the phase, so that a job the user cancelled is not headed as a failure,
    // whichever phase it was in.
    if (library.lastPhaseCancelled())
        return "Cancelled";
    switch (library.phase()) {
    case FTPFileManager::kPhaseScan:
        return "The scan failed";
    case FTPFileManager::kPhaseCloudUpdate:
        return "Update From Cloud failed";
    default:
        return "Applying failed";
    }
}

std::string joinedLines(const std::vector<std::string>& lines)
{
    // The line break goes in only when there is text already, so "a" and "b" give two lines with
    // no break at either end. An empty list gives an empty text, which clears the status line.
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}
constexpr const char* kMainSpeakerPath = "Node;SetupWizardCurrentChoices;MainSpeaker";

// The leading decimal number of a text; nothing when it has none, or one that
// is not finite as a float (UnitValue).
std::optional<float> readNumber(const std::string& text)
{
    const char* end = nullptr;
    const std::optional<float> number = UnitValue::leadingNumber(text.c_str(), &end);
    // An end pointer still at the start means that no number was read. Telling this apart from a
    // real 0 lets the caller choose its own fallback.
    if (end == text.c_str())
        return std::nullopt;
    return number;
}

void setNodeVisible(cocos2d::CCNode* node, bool visible)
{
    if (node != nullptr)
        node->setVisible(visible);
}

} // namespace

WizardLayer* WizardLayer::create()
{
    return cocos2d::ccCreate<WizardLayer>([](WizardLayer* layer) { return layer->init(); });
}

WizardLayer::~WizardLayer() = default;

const char* WizardLayer::title()
{
    return "Wizard";
}

// The returned pointer points into panelName_, so it holds only until the next call changes that
// string. buildControls also reads panelName_ to decide whether there are panel settings to take,
// so this has to run before it.
const char* WizardLayer::panelName()
{
    const MainScene* scene = MainScene::instance();
    panelName_ = scene != nullptr ? WizardPages::panelName(scene->wizardSubState(), scene->wizardStateIds())
                                  : std::string();
    return panelName_.empty() ? nullptr : panelName_.c_str();
}

std::string WizardLayer::objectName()
{
    return "RoomEQ";
}

// Gives null both for an id the panel lacks and for a control of another type. Callers look up
// controls that only some pages have, so each result needs a null test before use.
template <class Node>
Node* WizardLayer::control(const std::string& id) const
{
    const auto it = controlsByName().find(id);
    return it != controlsByName().end() ? dynamic_cast<Node*>(it->second) : nullptr;
}

// A missing setting and an empty one read the same. next and chooserNext count on that: either way
// they fall back to the wizard's ordinary step.
std::string WizardLayer::setting(const std::string& name) const
{
    const auto it = settings_.find(name);
    return it != settings_.end() ? it->second : std::string();
}

// Everything kept from the page before is reset ahead of bindPage, which sets choicePath_ and
// firstMeterIndex_ anew. Resetting after it would wipe what it has just bound, and pageState_ has
// to be known by then because it selects the bindings.
void WizardLayer::buildControls()
{
    statusBox_ = KX9MessageBox::create("", nullptr);
    if (statusBox_ != nullptr) {
        statusBox_->setPosition(WizardPages::screenCentre());
        addChild(statusBox_);
        statusBox_->setTouchPriority(1000);
        statusBox_->setVisible(false);
    }
    statusLine_ = cocos2d::CCLabelBMFont::create("", kStatusLineFont);
    if (statusLine_ != nullptr) {
        const cocos2d::CCPoint centre = WizardPages::screenCentre();
        statusLine_->setWidth(2.f * centre.x * kStatusLineWidthShare);
        statusLine_->setAlignment(cocos2d::kCCTextAlignmentCenter);
        statusLine_->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        statusLine_->setPosition(cocos2d::CCPoint(centre.x, kStatusLineHeight));
        addChild(statusLine_);
    }
    offersStood_ = 0.f;
    libraryState_ = LibraryState::Idle;
    // Without a panel the settings are emptied, so that setting() cannot answer with a next state
    // or choice kept from an earlier page.
    if (panelName_.empty())
        settings_.clear();
    else
        settings_ = PanelLoader::instance()->settings();

    EquipmentChooser* chooser = control<EquipmentChooser>("Chooser");

    const MainScene* scene = MainScene::instance();
    pageState_ = scene != nullptr ? scene->wizardSubState() : 0;
    lastChoice_.clear();
    choiceInFlight_ = false;
    choicePath_.clear();
    brandFilter_.clear();
    selectedTuning_.clear();
    statusText_.clear();
    busyShown_ = false;
    errorShown_ = false;
    // Marks a page without meters. Zero would not do, since it is the real first position on pages
    // that bind nothing before their meters.
    firstMeterIndex_ = -1;
    outputActivity_.fill(0);
    levelText_.clear();
    shownError_.clear();
    presses_ = WizardPresses();

    bindPage(chooser);
    for (const auto& value : boundValues_)
        value->refresh(true);
    if (levelPercent_)
        levelPercent_->refresh(true);
    // The library page shows the job that opened it from its first frame on.
    if (pageState_ == WizardPages::kManageTunings && FTPFileManager::instance().isBusy())
        enterLibraryState(LibraryState::Busy);
    // The set-up menu says what the apply before it did, from its first frame on.
    if (pageState_ == WizardPages::kSetupMenu)
        showApplyReport();
    // The page's refresh runs at kTickInterval. The two schedules that follow name no interval,
    // which in cocos2d means every frame, so press and offer times are counted finer than the
    // tick.
    schedule(schedule_selector(ControlLayer::scheduledUpdate), kTickInterval);
    schedule(schedule_selector(WizardLayer::followPresses));
    // Every frame, so that a library transfer's next request starts as soon
    // as one has ended; looking never waits on the network.
    schedule(schedule_selector(WizardLayer::advanceLibraryTransfer));
}

void WizardLayer::advanceLibraryTransfer(float dt)
{
    (void)dt;
    FTPFileManager::instance().advanceTransfer();
}

void WizardLayer::followPresses(float dt)
{
    presses_.advance(dt);
    // Seconds since the offers for the selected row last changed. updateTuningSelection sets it
    // back to 0 and offersSettled compares it with the settling time.
    offersStood_ += dt;
}

bool WizardLayer::takesPresses() const
{
    return presses_.takesPresses();
}

// Binds what the page's branch of update will read. The order of the bindValue calls is the
// contract: position 0 is the page's main value, and meters come last, so their count never shifts
// the others.
void WizardLayer::bindPage(EquipmentChooser* chooser)
{
    if (const ChoicePage* page = choicePage(pageState_)) {
        bindChoice(chooser, page->path, page->kind);
        return;
    }
    if (const char* level = levelValue(pageState_)) {
        bindValue("Node", "SetupWizardCurrentChoices", level, false);
        // The unit's own measure of where the level lies in its range: the
        // knob turns over the range and never past its ends.
        levelPercent_ = makeControl<AC2GuiSVPercent<float>>(
            Crossroads::ControllerManager::instance(),
            WizardWrites::unitPath(currentNodePath(), "Node", "SetupWizardCurrentChoices", level), nullptr, 0);
        return;
    }
    switch (pageState_) {
    case 9:  // SetChirpLevel
    case 34: // AutoEQMeasuring
        bindOutputMeters();
        break;
    // LevelAssistOutput takes position 0 and the six meters 1 to 6, so updatePrompts can read
    // position 0 here just as on the adjusting pages.
    case 16: // GetReference
    case 24: // MatchReference
        bindValue("Node", "Wizard", "LevelAssistOutput", false);
        bindOutputMeters();
        break;
    // This page and MatchReferenceAdjust differ only in the meter at position 1. updatePrompts
    // handles both in one case, so the output has to stay at 0 and the amount at 1 in each.
    case 23: // GetReferenceAdjust
        bindValue("Node", "Wizard", "LevelAssistOutput", false);
        bindValue("Preset", "LevelAssist", "SingleSpeakerAdjustAmountMeter", false);
        break;
    case 31: // MatchReferenceAdjust
        bindValue("Node", "Wizard", "LevelAssistOutput", false);
        bindValue("Preset", "LevelAssist", "AdjustAmountMeter", false);
        break;
    case 33: // AutoEQPlaceMic
        bindValue("Node", "Wizard", "CurrentMicPosition", false);
        bindOutputMeters();
        break;
    case kAutoEQResult:
        bindResultSwitches();
        break;
    case kDisplayError:
        bindValue("Node", "Wizard", "LastLoadStatus", false);
        break;
    default:
        break;
    }
}

// Splits the path, so that "Node;SetupWizardCurrentChoices;MainSpeaker" binds MainSpeaker of
// SetupWizardCurrentChoices on Node. choicePath_ keeps the whole text because followUnitChoice
// writes the user's choice to it.
void WizardLayer::bindChoice(EquipmentChooser* chooser, const std::string& path, int kind)
{
    if (chooser != nullptr)
        chooser->setKind(kind);
    choicePath_ = path;
    const std::vector<std::string_view> names = PanelText::split(path, ';');
    if (names.size() < 3)
        return;
    std::unique_ptr<AC2GuiSVString> value = makeStringSV(currentNodePath(), std::string(names[0]),
                                                         std::string(names[1]), std::string(names[2]), false);
    // With the count at 0, the first list of candidates that is not empty differs in length and
    // makes updateEquipmentChooser build the rows.
    choiceRowCount_ = 0;
    value->requestEnumList();
    boundValues_.push_back(std::move(value));
}

// Appends to boundValues_, so a value's position is the number of values bound before it. Only the
// output meters ask for polling.
void WizardLayer::bindValue(const char* virtualDevice, const char* object, const char* stateVariable, bool poll)
{
    boundValues_.push_back(makeStringSV(currentNodePath(), virtualDevice, object, stateVariable, poll));
}

void WizardLayer::bindOutputMeters()
{
    // Taken before the loop, this is the position the first meter is about to get: 0 on the chirp
    // level page, 1 on the reference pages.
    firstMeterIndex_ = static_cast<int>(boundValues_.size());
    for (const char* meter : kOutputMeters)
        bindValue("Preset", "OutputMeters", meter, true);
}

void WizardLayer::bindResultSwitches()
{
    auto* graph = control<PEQGraph>("graph");
    if (graph == nullptr)
        return;
    for (const CurveSwitch& curve : kCurveSwitches) {
        if (auto* button = control<KX9ControlButton>(curve.button)) {
            // Flag and button are switched on together, so every curve shows when the page opens
            // and updateResultSwitches finds nothing to correct.
            graph->*curve.flag = true;
            button->setSelected(true);
        }
    }
}

void WizardLayer::onExitScreen()
{
    // buildControls appends to this list without emptying it. Values left over would keep the low
    // positions, and readValue(0) would then give the old page's value.
    boundValues_.clear();
    levelPercent_.reset();
}

void WizardLayer::onPageChanged(int page)
{
    (void)page;
    const auto handler = cccontrol_selector(WizardLayer::onButton);
    for (int tag = 0; tag < kButtonCount; ++tag) {
        // Bound again on every page change: the earlier binding goes first, so
        // that one touch never runs the handler twice.
        if (auto* button = control<KX9ControlButton>(kButtonIds[tag]))
            button->removeTargetWithActionForControlEvents(this, handler,
                                                           cocos2d::extension::CCControlEventTouchUpInside);
        bindButton(kButtonIds[tag], tag, handler);
    }
}

// --- The tick -----------------------------------------------------------------

void WizardLayer::update(float dt)
{
    // Runs on every page, not just the library's, and ahead of the page's branch, so that what the
    // queued actions change can show in the same tick.
    FTPFileManager::instance().runQueuedActions();

    auto* chooser = control<EquipmentChooser>("Chooser");
    auto* knob = control<KnobAdjust>("Knob");
    // The page kinds are tested in the same order as in bindPage, so that each branch reads only
    // positions bound for it. Pages without a branch of their own end in updatePrompts, which
    // ignores states it has no text for.
    if (choicePage(pageState_) != nullptr)
        updateEquipmentChooser(chooser, dt);
    else if (levelValue(pageState_) != nullptr)
        updateLevelKnob(knob);
    else if (pageState_ == kAutoEQResult)
        updateResultSwitches();
    else if (pageState_ == WizardPages::kManageTunings)
        updateTunings(dt);
    else if (pageState_ == WizardPages::kSetupMenu)
        showApplyReport();
    else
        updatePrompts();

    // Stands apart from the branches because meters go along with prompts on some pages and come
    // alone on others, such as the chirp level page.
    if (firstMeterIndex_ != -1)
        updateOutputActivity();
}

// On failure the text stays as the caller passed it in, because value() throws before the
// assignment. Callers use this to keep showing the last reading. A position past the end counts as
// not reported, so pages with nothing bound need no check of their own.
bool WizardLayer::readValue(std::size_t index, std::string& text) const
{
    if (index >= boundValues_.size())
        return false;
    try {
        text = boundValues_[index]->value();
        return true;
    } catch (const AC2::AC2Exception&) {
        return false; // not (yet) reported
    }
}

// Called on every tick with mostly unchanged text, so the label is written only when the text
// differs. A panel without the label is passed over.
void WizardLayer::setLabel(const char* id, const std::string& text) const
{
    auto* label = control<cocos2d::CCLabelBMFont>(id);
    if (label != nullptr && text != label->getString())
        label->setString(text.c_str());
}

// --- Equipment choices ----------------------------------------------------------

void WizardLayer::updateEquipmentChooser(EquipmentChooser* chooser, float dt)
{
    auto* filter = control<FilterTable>("FilterTable");
    if (chooser != nullptr) {
        chooser->update(dt);
        // Has to come before the rows are rebuilt, while the user's selection can still be read.
        // After a rebuild, the next tick looks up the unit's value among the new rows.
        followUnitChoice(chooser);
        std::vector<std::string> names;
        if (!boundValues_.empty())
            boundValues_.front()->getEnumNames(names);
        // Only a list of another length counts as new.
        if (static_cast<int>(names.size()) != choiceRowCount_) {
            choiceRowCount_ = static_cast<int>(names.size());
            rebuildChoices(chooser, filter, names);
        }
    }
    if (filter != nullptr)
        updateBrandFilter(chooser, filter, dt);
}

void WizardLayer::rebuildChoices(EquipmentChooser* chooser, FilterTable* filter, const std::vector<std::string>& names)
{
    chooser->clearRows();
    // The candidates of the old list go with it, or a brand filter would show
    // them again beside the new ones.
    chooser->allRows().clearRows();
    for (const std::string& name : names)
        chooser->addEquipmentFile(name);
    if (filter != nullptr) {
        // The brands come from the chooser's rows, so the filter can be filled only after the loop
        // above has added them.
        filter->clearRows();
        for (const std::string& brand : WizardPages::brandFilterRows(chooser->brandNames()))
            filter->addBrand(brand);
    }
}

// Keeps the selected row and the unit's value in step. Say lastChoice_ is "A" and the user picks
// "B": this tick writes "B" and marks it in flight. While the unit still reports "A" nothing
// happens; once it reports "B" the mark is cleared and the two agree. From then on, a different
// value from the unit moves the selection.
void WizardLayer::followUnitChoice(EquipmentChooser* chooser)
{
    const bool selected = chooser->shownRows().hasSelection();
    const std::string name = selected ? chooser->selectedName() : std::string();
    std::string unit;
    const bool known = !boundValues_.empty() && readValue(0, unit);

    // The user's choice wins.
    if (selected && name != lastChoice_) {
        ValueWaiter::setAndWait(choicePath_, name, {});
        lastChoice_ = name;
        // Nothing is in flight when the unit already reports this very name, as when the row was
        // selected from the unit's value in the tick before.
        choiceInFlight_ = !(known && unit == name);
        return;
    }
    if (!known)
        return;
    if (choiceInFlight_) {
        // Without this wait the unit's old value would select the old row again and undo the
        // choice while it is still on its way.
        if (unit != lastChoice_)
            return; // the unit has not taken the choice yet
        choiceInFlight_ = false;
    }
    // Otherwise the unit's value wins.
    if (!selected || unit != name) {
        try {
            chooser->selectDefinition(EquipmentDefinitionBase("", "", "", unit));
        } catch (const AC2::AC2Exception&) {
            // No row holds the unit's value (yet): tried again next tick.
        }
    }
}

void WizardLayer::updateBrandFilter(EquipmentChooser* chooser, FilterTable* filter, float dt)
{
    filter->update(dt);
    // Falls back to showing all brands when nothing is selected. The selection is tested again
    // afterwards, because the filter may have no such row yet; the next tick then tries again.
    if (!filter->rows().hasSelection())
        filter->selectDefinition(FilterDefinitionBase(WizardPages::kShowAll));
    if (!filter->rows().hasSelection())
        return;
    const std::string brand = filter->selectedName();
    // brandFilter_ holds the brand last applied, so the chooser is filtered once per change and
    // not on every tick. It starts out empty on each page, so the first selected brand counts as a
    // change.
    if (brand == brandFilter_)
        return;
    brandFilter_ = brand;
    if (chooser != nullptr)
        chooser->applyBrandFilter(brand);
}

// The knob has two sources: the value at position 0 gives the label its text and levelPercent_
// gives the pointer its place. Either may be missing for a while, and the knob then keeps what it
// last showed of it.
void WizardLayer::updateLevelKnob(KnobAdjust* knob)
{
    if (knob == nullptr)
        return;
    std::string text;
    if (readValue(0, text))
        levelText_ = text;
    if (levelPercent_) {
        try {
            // A percent that is not a number keeps the pointer where it was.
            const std::optional<float> percent = UnitValue::limited(levelPercent_->value(), 0.f, 100.f);
            // The pointer has to be set before the label is compared below. In the other order the
            // percent text would stand on the knob until the next tick.
            if (percent && *percent != knob->value())
                knob->setPercent(*percent); // it writes its own "%" text, replaced below
        } catch (const AC2::AC2Exception&) {
            // not (yet) reported
        }
    }
    // The level as the unit writes it ("-6 dB"), never a percent of the program's.
    if (cocos2d::CCLabelBMFont* label = knob->label()) {
        // The label is compared with the shortened text, not with levelText_. A level too long for
        // the width would otherwise differ on every tick and be written each time.
        const std::string shown = FitText::fitted(*label, levelText_, kLevelTextWidth);
        if (shown != label->getString())
            label->setString(shown.c_str());
    }
}

// --- Level assist and measurement ------------------------------------------------

void WizardLayer::updatePrompts()
{
    std::string text;
    switch (pageState_) {
    case 16: // GetReference
    case 24: // MatchReference
        if (readValue(0, text))
            setLabel("Text1", WizardPages::levelCheckPrompt(text));
        break;
    case 23: // GetReferenceAdjust
    case 31: // MatchReferenceAdjust
        if (readValue(0, text))
            setLabel("Text1", WizardPages::amplifierAdjustPrompt(text));
        // Two conditions guard this label: the amount has been reported, and turnPrompt has
        // something to say about it. Otherwise the previous advice stays.
        if (readValue(1, text))
            if (const std::optional<std::string> prompt = WizardPages::turnPrompt(text))
                setLabel("Text2", *prompt);
        break;
    case 33: // AutoEQPlaceMic
        if (readValue(0, text))
            setLabel("Text1", WizardPages::micPositionPrompt(text));
        break;
    case kDisplayError:
        // shownError_ keeps the text as the unit sent it. The label holds a bounded and wrapped
        // form that cannot be compared with it, so without this copy the wrapping would be done
        // anew on every tick.
        if (readValue(0, text) && text != shownError_) {
            shownError_ = text;
            showError(Utf8Text::bounded(text));
        }
        break;
    default:
        break;
    }
}

void WizardLayer::showError(const std::string& text)
{
    auto* label = control<cocos2d::CCLabelBMFont>("ErrorMessage");
    if (label == nullptr)
        return;
    // Within the page's error area (the frame less a margin without one),
    // as many lines as its height holds.
    const cocos2d::CCNode* area = control<cocos2d::CCNode>("ErrorArea");
    const cocos2d::CCSize frame = PanelLoader::instance()->frameRect().size;
    // Without an error area the box has the frame's width less 64 and no height, which limits the
    // message to one line below.
    const cocos2d::CCSize box = area != nullptr ? area->getContentSize() : cocos2d::CCSize(frame.width - 64.f, 0.f);
    const float lineHeight = label->getConfiguration() != nullptr ? label->getConfiguration()->getLineHeight() : 0.f;
    // Whole lines only: a height of 100 with lines of 30 gives 3. An unknown line height, or a box
    // lower than one line, still gives 1, so the message is never dropped for lack of room and
    // nothing is divided by zero.
    const int lines = lineHeight > 0.f && box.height >= lineHeight ? static_cast<int>(box.height / lineHeight) : 1;
    // The label's own wrapping is switched off first, as wrappedWithin puts the line breaks into
    // the text itself.
    label->setWidth(cocos2d::kCCLabelAutomaticWidth);
    label->setAlignment(cocos2d::kCCTextAlignmentCenter);
    label->setString(WizardPages::wrappedWithin(*label, text, box.width, lines).c_str());
}

// The graph's flags lead and the buttons follow, so a flag changed elsewhere shows on its button
// by the next tick.
void WizardLayer::updateResultSwitches()
{
    auto* graph = control<PEQGraph>("graph");
    if (graph == nullptr)
        return;
    for (const CurveSwitch& curve : kCurveSwitches) {
        auto* button = control<KX9ControlButton>(curve.button);
        if (button != nullptr && button->isSelected() != graph->*curve.flag)
            button->setSelected(graph->*curve.flag);
    }
}

void WizardLayer::toggleCurve(KX9ControlButton* button, bool PEQGraph::*flag)
{
    auto* graph = control<PEQGraph>("graph");
    if (graph == nullptr || button == nullptr)
        return;
    // Both lines work from the button's state before the touch, so the flag goes first. With a
    // selected button both end up false; in the other order the button would turn false and the
    // flag then true.
    graph->*flag = !button->isSelected();
    button->setSelected(!button->isSelected());
}

void WizardLayer::updateOutputActivity()
{
    for (int i = 0; i < kOutputs; ++i) {
        const std::size_t index = static_cast<std::size_t>(firstMeterIndex_ + i);
        // Used when the meter has not reported or its text does not begin with a number.
        float level = -120.0f;
        std::string text;
        if (readValue(index, text)) {
            level = readNumber(text).value_or(-120.0f);
            boundValues_[index]->requestMeter(true);
        }
        // Ticks left for which the output still counts as active. A loud reading sets it to
        // kActivityTicks and each tick takes one off, so short pauses in the signal do not make
        // the picture flicker. Counting down before the test lets a loud tick end with the full
        // count.
        int& counter = outputActivity_[static_cast<std::size_t>(i)];
        if (counter > 0)
            --counter;
        if (level >= kActiveLevel)
            counter = kActivityTicks;
    }
    const auto show = [this](const char* id, int high, int mid, int low) {
        auto* sprite = control<cocos2d::CCSprite>(id);
        if (sprite == nullptr)
            return;
        // cocos2d's texture cache loads an image once and hands out the same texture afterwards,
        // so asking on every tick is cheap and the pointers can be compared. If the image cannot
        // be loaded, the sprite keeps its old one.
        cocos2d::CCTexture2D* texture =
            cocos2d::CCTextureCache::sharedTextureCache()->addImage(WizardPages::autoLevelsImageName(high, mid, low));
        if (texture != nullptr && texture != sprite->getTexture())
            sprite->setTexture(texture);
    };
    show("Image1", outputActivity_[0], outputActivity_[1], outputActivity_[2]);
    show("Image2", outputActivity_[3], outputActivity_[4], outputActivity_[5]);
}

// --- The library page ------------------------------------------------------------

void WizardLayer::setTunableButtonsVisible(bool visible)
{
    for (const char* id : {"MenuBack", "MenuApply", "UpdateFromCloud"})
        setNodeVisible(control<KX9ControlButton>(id), visible);
}

// Goes together with the visibility set in enterLibraryState: a running job shows and takes only
// Cancel, a stopped one only Back. While cancelling, nothing is taken, so Cancel cannot be sent
// twice. A change to one of the two methods needs the same change in the other.
bool WizardLayer::libraryTakes(LibraryState state, int tag)
{
    switch (state) {
    case LibraryState::Idle:
        return tag == kMenuBack || tag == kMenuApply || tag == kUpdateFromCloud || tag == kAction1 ||
               tag == kAction2;
    case LibraryState::Busy:
        return tag == kMenuCancel;
    case LibraryState::Cancelling:
        return false;
    case LibraryState::Stopped:
        return tag == kMenuBack;
    }
    return false;
}

// An empty selectedTuning_ means that no row is selected or that the offers are about to be made
// anew, as after setRowAction. An action press is refused in both cases.
bool WizardLayer::offersSettled() const
{
    return !selectedTuning_.empty() && offersStood_ >= WizardPresses::kSettleSeconds;
}

std::string WizardLayer::statusLine() const
{
    return statusLine_ != nullptr ? statusLine_->getString() : std::string();
}

void WizardLayer::setStatusLine(const std::string& text)
{
    if (statusLine_ != nullptr && statusLine_->getString() != text)
        statusLine_->setString(text.c_str());
}

// The one place where the library page changes state, so that flags, buttons, tables, status box
// and status line change together. Calling it again with the same state starts that state's texts
// afresh.
void WizardLayer::enterLibraryState(LibraryState state)
{
    FTPFileManager& library = FTPFileManager::instance();
    auto* tunings = control<TuningsTable>("TuningsTable");
    auto* filter = control<FilterTable>("FilterTable");
    libraryState_ = state;
    busyShown_ = state != LibraryState::Idle;
    errorShown_ = state == LibraryState::Stopped;
    const bool idle = state == LibraryState::Idle;

    setTunableButtonsVisible(idle);
    // Has to follow the call above, which hides Back with the other menu buttons in every state
    // but Idle. This line brings it back for Stopped, where it is the only way off the page.
    setNodeVisible(control<KX9ControlButton>("MenuBack"), idle || state == LibraryState::Stopped);
    setNodeVisible(control<KX9ControlButton>("MenuCancel"), state == LibraryState::Busy);
    if (tunings != nullptr) {
        tunings->setVisible(idle);
        setNodeVisible(filter, idle);
    }
    // The action buttons are only hidden here, never shown: on the way back to Idle,
    // updateTuningSelection decides from the row's offers which of them appear.
    if (!idle) {
        setNodeVisible(control<KX9ControlButton>("Action1"), false);
        setNodeVisible(control<KX9ControlButton>("Action2"), false);
    }
    // The next idle tick offers anew for the selected row.
    selectedTuning_.clear();

    switch (state) {
    case LibraryState::Idle:
        if (statusBox_ != nullptr) {
            statusBox_->hide(false);
            statusBox_->setVisible(false);
        }
        // What the job left to say: broken cloud copies, dropped marks.
        setStatusLine(joinedLines(library.notes()));
        break;
    case LibraryState::Busy:
        if (statusBox_ != nullptr) {
            statusBox_->showMessage(TuningsJobs::startText(library.phase()),
                                    KX9MessageBox::kPersistent | KX9MessageBox::kTransparent);
            statusBox_->setVisible(true);
        }
        // Drops progress text left from an earlier job and tells showLibraryProgress that this
        // job's start text has yet to stand for a tick.
        statusText_.clear();
        startShown_ = false;
        setStatusLine(library.stepText().empty() ? "Starting..." : library.stepText());
        break;
    case LibraryState::Cancelling:
        // Only the line changes; the status box keeps the last message of the running job until
        // the job has ended.
        setStatusLine("Cancelling...");
        break;
    case LibraryState::Stopped:
        if (statusBox_ != nullptr) {
            statusBox_->showMessage(stoppedHeadline(library), KX9MessageBox::kPersistent | KX9MessageBox::kTransparent);
            statusBox_->setVisible(true);
        }
        setStatusLine(library.failure());
        break;
    }
}

void WizardLayer::showLibraryProgress()
{
    FTPFileManager& library = FTPFileManager::instance();
    // The job's start text stands for the first tick at least.
    if (!startShown_) {
        // Progress that came in before the first tick is thrown away here, so that it does not
        // replace the start text at once.
        startShown_ = true;
        statusText_.clear();
    }
    // The newest progress stays until the next replaces it: no fade.
    if (!statusText_.empty()) {
        if (statusBox_ != nullptr)
            statusBox_->showMessage(statusText_, KX9MessageBox::kPersistent | KX9MessageBox::kTransparent);
        statusText_.clear();
    }
    // Left out while cancelling, because the job may still name steps as it winds down and these
    // would overwrite "Cancelling...".
    if (libraryState_ == LibraryState::Busy) {
        const std::string step = library.stepText();
        // Between two steps the line keeps the last one.
        if (!step.empty())
            setStatusLine(step);
    }
}

void WizardLayer::updateTunings(float dt)
{
    auto* tunings = control<TuningsTable>("TuningsTable");
    auto* filter = control<FilterTable>("FilterTable");
    FTPFileManager& library = FTPFileManager::instance();

    // The error is looked at before isBusy. Otherwise a job that has failed and is no longer busy
    // would pass for one that ended well, and the page would go back to Idle without showing the
    // failure. The flag is cleared so that it is handled once.
    if (library.errorFlag()) {
        library.setErrorFlag(false);
        enterLibraryState(LibraryState::Stopped);
    }
    if (libraryState_ == LibraryState::Stopped)
        return; // until the page is left

    if (library.isBusy()) {
        // Catches a job this layer did not start itself. Only Idle turns into Busy, so a job being
        // cancelled keeps its state while it is still running.
        if (libraryState_ == LibraryState::Idle)
            enterLibraryState(LibraryState::Busy);
        showLibraryProgress();
        return;
    }
    if (libraryState_ != LibraryState::Idle) {
        statusText_.clear();
        // The apply's end has asked for the set-up menu already.
        if (library.phase() == FTPFileManager::kPhaseScan || library.phase() == FTPFileManager::kPhaseCloudUpdate)
            rebuildTunings(tunings, filter);
        // The rows are rebuilt before this call, so the tables come back into view with their new
        // content.
        enterLibraryState(LibraryState::Idle);
    }

    if (tunings != nullptr)
        updateTuningSelection(tunings, dt);
    if (filter != nullptr)
        updateTuningsFilter(tunings, filter, dt);
}

void WizardLayer::showApplyReport()
{
    // This runs on every tick of the set-up menu. An empty report leaves the status line alone, so
    // a text set once stays readable.
    const std::vector<std::string> report = FTPFileManager::instance().takeApplyReport();
    if (!report.empty())
        setStatusLine("Applied:\n" + joinedLines(report));
}

void WizardLayer::rebuildTunings(TuningsTable* tunings, FilterTable* filter)
{
    if (filter != nullptr)
        filter->clearRows();
    // A set, so that each brand is offered once however many rows carry it.
    std::set<std::string> brands;
    for (const auto& row : FTPFileManager::instance().tuningEntries()) {
        // The custom row is passed over here just as in fillTunings, so the filter does not offer
        // a brand on its account that would lead to an empty table.
        if (row.first != kCustomRow)
            brands.insert(row.second.brand);
    }
    if (tunings != nullptr)
        fillTunings(tunings, WizardPages::kShowAll);
    if (filter != nullptr) {
        for (const std::string& brand : WizardPages::brandFilterRows(brands))
            filter->addBrand(brand);
    }
}

void WizardLayer::fillTunings(TuningsTable* tunings, const std::string& brand)
{
    tunings->clearRows();
    // Adds rows by their key in the library's map. updateTuningSelection later uses the selected
    // name to find the entry again, so the table must be given the key and not a display text.
    const bool all = brand == WizardPages::kShowAll;
    for (const auto& row : FTPFileManager::instance().tuningEntries()) {
        if (row.first != kCustomRow && (all || row.second.brand == brand))
            tunings->addTuning(row.first);
    }
}

// Works only when the selected key changes. Clearing selectedTuning_ is therefore how other
// methods ask for new offers: the row still selected then looks like a new one. Without a
// selection the key is empty.
void WizardLayer::updateTuningSelection(TuningsTable* tunings, float dt)
{
    tunings->update(dt);
    const std::string key = tunings->rows().hasSelection() ? tunings->selectedName() : std::string();
    if (key == selectedTuning_)
        return;
    selectedTuning_ = key;
    // Starts the settling time again, so that a press aimed at the previous row's button is not
    // taken for this row.
    offersStood_ = 0.f;
    WizardPages::ActionOffers offers;
    const LibraryIndex::RowMap& rows = FTPFileManager::instance().tuningEntries();
    const auto row = rows.find(key);
    if (row != rows.end())
        offers = WizardPages::actionOffers(row->second.state, row->second.action);
    // Kept for the press: act passes these codes to setRowAction, so what is stored matches the
    // title on the button.
    action1Code_ = offers.first.code;
    action2Code_ = offers.second.code;
    const auto offer = [this](const char* id, const WizardPages::ActionOffer& o) {
        auto* button = control<KX9ControlButton>(id);
        if (button == nullptr)
            return;
        // A code of -1 means that there is nothing to offer in this place; the button is hidden
        // and its title emptied.
        button->setVisible(o.code != -1);
        WizardPages::setButtonTitleAllStates(button, o.code != -1 ? o.title : std::string());
    };
    offer("Action1", offers.first);
    offer("Action2", offers.second);
}

void WizardLayer::updateTuningsFilter(TuningsTable* tunings, FilterTable* filter, float dt)
{
    filter->update(dt);
    // Without a selection the brand counts as "show all" in this very tick. As brandFilter_ is
    // empty when the page opens, the first tick differs from it and fills the table.
    std::string brand = WizardPages::kShowAll;
    if (filter->rows().hasSelection())
        brand = filter->selectedName();
    else
        filter->selectDefinition(FilterDefinitionBase(WizardPages::kShowAll));
    if (brand == brandFilter_)
        return;
    brandFilter_ = brand;
    if (tunings != nullptr)
        fillTunings(tunings, brand);
}

void WizardLayer::setRowAction(int code)
{
    // A reference to the library's own map, so the action is stored with the library and outlives
    // this page. If the row is gone by now, nothing is stored.
    LibraryIndex::RowMap& rows = FTPFileManager::instance().tuningEntries();
    const auto row = rows.find(selectedTuning_);
    if (row != rows.end())
        row->second.action = code;
    // The next tick finds the row still selected and offers anew.
    selectedTuning_.clear();
    if (auto* tunings = control<TuningsTable>("TuningsTable"))
        tunings->refreshRows();
}

// --- Buttons ---------------------------------------------------------------------

void WizardLayer::onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    auto* node = dynamic_cast<cocos2d::CCNode*>(sender);
    MainScene* scene = MainScene::instance();
    if (node == nullptr || scene == nullptr)
        return;
    // A page takes a press only while it is ready for one (WizardPresses):
    // the second press of a double press is refused, also on the page the
    // first one opened. The library page further takes only the presses its
    // job state names (libraryTakes), and a row's action only once its offer
    // has stood as long as a page must.
    const int tag = node->getTag();
    if (!presses_.takesPresses())
        return;
    // Tags 14 to 18 and 26. Cancel was added at the end of the list and needs its own test. Other
    // buttons are not held back by the job state.
    const bool libraryButton = (tag >= kMenuBack && tag <= kAction2) || tag == kMenuCancel;
    if (pageState_ == WizardPages::kManageTunings && libraryButton) {
        if (!libraryTakes(libraryState_, tag))
            return;
        if ((tag == kAction1 || tag == kAction2) && !offersSettled())
            return; // the offer changed under the press
    }
    // act runs first, and its answer tells presses_ whether the press led on from the page or left
    // it standing.
    presses_.taken(act(tag, node, scene));
}

// Cases that end in break lead on and report kMovesOn at the bottom; cases that work within the
// page return kKeepsPage themselves. A new case has to pick the right one, since presses_ goes by
// it.
Effect WizardLayer::act(int tag, cocos2d::CCNode* node, MainScene* scene)
{
    switch (tag) {
    case kNext:
        next(true);
        break;
    case kBack:
        next(false);
        break;
    case kCancel:
        scene->wizardCancel();
        break;
    case kChooserNext:
        return chooserNext();
    case kWizardRunAll:
        startWizard("Wizards", "StartSetupWizard");
        break;
    case kWizardSetup:
        scene->setWizardSubState(WizardPages::kSetupMenu);
        break;
    case kWizardAutoEQ:
        startWizard("None", "StartAutoEQ");
        break;
    case kWizardHWL:
        startWizard("None", "StartHWL");
        break;
    case kWizardOptions:
        scene->setWizardSubState(WizardPages::kOptionsMenu);
        break;
    case kSetupRunAll:
        startWizard("Setup", "StartSetupWizard");
        break;
    case kSetupInput:
        startWizard("None", "StartInput");
        break;
    case kSetupGEQ:
        startWizard("None", "StartGEQ");
        break;
    case kSetupSpeakerAmp:
        startWizard("None", "StartSpeaker");
        break;
    case kSetupManageTunings:
        // The library page opens only if the scan could be started. buildControls then finds the
        // library busy and shows the job from the start.
        if (TuningsJobs::startTuningsScan())
            scene->setWizardSubState(WizardPages::kManageTunings);
        break;
    case kMenuBack:
        // One button serves several menus: from the library it leads to the set-up menu, from
        // anywhere else to the main menu.
        scene->setWizardSubState(scene->wizardSubState() == WizardPages::kManageTunings ? WizardPages::kSetupMenu
                                                                                         : WizardPages::kMainMenu);
        break;
    case kMenuApply:
        // The state changes right here rather than on the next tick, so libraryTakes refuses a
        // further Apply at once. If no job was started, the page stays as it is.
        if (TuningsJobs::startApplyChanges())
            enterLibraryState(LibraryState::Busy);
        return Effect::kKeepsPage;
    case kUpdateFromCloud:
        if (TuningsJobs::startCloudUpdate())
            enterLibraryState(LibraryState::Busy);
        return Effect::kKeepsPage;
    case kMenuCancel:
        // The page shows "Cancelling..." only if the library accepted the request; otherwise the
        // state is unchanged and Cancel can be pressed again.
        if (FTPFileManager::instance().cancel())
            enterLibraryState(LibraryState::Cancelling);
        return Effect::kKeepsPage;
    case kAction1:
        setRowAction(action1Code_);
        return Effect::kKeepsPage;
    case kAction2:
        setRowAction(action2Code_);
        return Effect::kKeepsPage;
    case kRoomButton:
        toggleCurve(dynamic_cast<KX9ControlButton*>(node), &PEQGraph::showRoomResponse);
        return Effect::kKeepsPage;
    case kTargetButton:
        toggleCurve(dynamic_cast<KX9ControlButton*>(node), &PEQGraph::showTarget);
        return Effect::kKeepsPage;
    case kResponseButton:
        toggleCurve(dynamic_cast<KX9ControlButton*>(node), &PEQGraph::showResponse);
        return Effect::kKeepsPage;
    default:
        if (tag >= kChoice1 && tag <= kChoice4)
            return choose(tag - kChoice1 + 1);
        return Effect::kKeepsPage; // tags above 25 are not the wizard's
    }
    return Effect::kMovesOn;
}

// A state named in the panel's settings takes precedence over the scene's own order of steps. The
// scene is used without a null test because onButton has already turned away presses without one.
void WizardLayer::next(bool forward)
{
    MainScene* scene = MainScene::instance();
    const std::string state = setting(forward ? "nextState" : "backState");
    if (!state.empty())
        scene->setWizardState(state);
    else if (forward)
        scene->wizardNext();
    else
        scene->wizardPrevious();
}

Effect WizardLayer::chooserNext()
{
    auto* chooser = control<EquipmentChooser>("Chooser");
    // Only the main-speaker page goes on through this button; on other pages, or without a
    // chooser, the press changes nothing.
    if (pageState_ != kSelectMainSpeaker || chooser == nullptr)
        return Effect::kKeepsPage;
    if (!chooser->shownRows().hasSelection()) {
        // The brand filter hides the chosen row (or none is chosen yet):
        // nothing to go on with. Every row shows again, the chosen one
        // selected by the next tick, and the page says why it stayed.
        auto* filter = control<FilterTable>("FilterTable");
        const bool filtered = filter != nullptr && !brandFilter_.empty() && brandFilter_ != WizardPages::kShowAll;
        if (filtered)
            filter->selectDefinition(FilterDefinitionBase(WizardPages::kShowAll));
        setLabel("ChoiceNote", filtered ? kHiddenChoiceNote : kNoChoiceNote);
        return Effect::kKeepsPage;
    }
    setLabel("ChoiceNote", "");
    const std::string name = chooser->selectedName();
    // Copied into the continuation, which runs once the unit has answered. It captures no pointer
    // to this layer, so it does not matter whether the page still exists by then.
    const std::string nextState = setting("nextState");
    // The tick must not write the same choice again: a second request on the
    // path would replace this one, and its continuation with it.
    lastChoice_ = name;
    // Makes followUnitChoice wait until the unit reports the new name, instead of selecting the
    // old row again.
    choiceInFlight_ = true;
    ValueWaiter::setAndWait(kMainSpeakerPath, name, [nextState](const std::string&, const std::string&) {
        if (!nextState.empty())
            writeWizardState(nextState);
        else
            sendWizardNext();
    });
    return Effect::kMovesOn;
}

// The start state is written only once the unit holds the run-all value. The order matters:
// "Wizards" and "Setup" both begin with StartSetupWizard, so this value is all that tells the two
// runs apart.
void WizardLayer::startWizard(const char* runAll, const char* startState)
{
    const std::string state = startState;
    ValueWaiter::setAndWait(WizardWrites::kWizardRunAllPath, runAll,
                            [state](const std::string&, const std::string&) { writeWizardState(state); });
}

Effect WizardLayer::choose(int n)
{
    const std::string digit = std::to_string(n);
    // Choice 2 takes its path from the setting "choice2sv" and its text from "choice2value", so a
    // panel defines its choices without code of their own here.
    const std::string path = setting("choice" + digit + "sv");
    if (PanelText::split(path, ';').size() < 3)
        return Effect::kKeepsPage; // no value to choose: nothing is written
    // "Next" is sent once the unit holds the choice, every time: also when
    // the unit still reports "Next" from an earlier press.
    ValueWaiter::setAndWait(path, setting("choice" + digit + "value"),
                            [](const std::string&, const std::string&) { sendWizardNext(); });
    return Effect::kMovesOn;
}
