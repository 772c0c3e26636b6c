// The wizard screen against the simulated unit, built by the main scene from
// the program's own wizard panels: the writes its buttons make (and in which
// order the unit receives them), a double press taken as one press, the
// equipment choosers following and writing the unit's choices, the options
// box, the prompts and activity pictures of the measurement pages, the level
// knob, the set-up error, and the page a unit state opens.

#include "tests/wizard/WizardStage.h"

#include "wizard/WizardPages.h"

#include "widgets/AC2ComboBox.h"
#include "widgets/EquipmentChooser.h"
#include "widgets/FilterTable.h"
#include "widgets/KnobAdjust.h"
#include "graphs/PEQGraph.h"
#include "widgets/NamedDefinition.h"
#include "widgets/Utf8Text.h"

#include "framework/CCLabelBMFont.h"
#include "framework/CCLabelProtocol.h"
#include "framework/CCSprite.h"
#include "framework/CCTextureCache.h"

#include "shell/PanelLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace kx9test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

const std::string kWizardState = R"(\\Node\Wizard\SV\WizardState)";
const std::string kMainSpeaker = R"(\\Node\SetupWizardCurrentChoices\SV\MainSpeaker)";
const std::string kSubSpeaker = R"(\\Node\SetupWizardCurrentChoices\SV\SubSpeaker)";
const std::string kTX15 = R"(<Cabinet Brand="Tessaline" Series="TX" Model="TX15"/>)";
const std::string kTX12 = R"(<Cabinet Brand="Tessaline" Series="TX" Model="TX12"/>)";
const std::string kNF118 = R"(<Cabinet Brand="Northfold" Series="NF Sub" Model="NF118"/>)";
const std::string kTXS18 = R"(<Cabinet Brand="Tessaline" Series="TXS" Model="TXS18"/>)";
const std::string kEvent = R"(\\Node\Wizard\SV\WizardEvent)";
const std::string kRunAll = R"(\\Node\Wizard\SV\WizardRunAll)";
const std::string kMeasurements = R"(\\Node\Wizard\SV\AutoEQMeasurements)";

std::string setLine(const std::string& path, const std::string& value)
{
    // A value with double quotes goes in single ones.
    const char quote = value.find('"') != std::string::npos ? '\'' : '"';
    return "set \"" + path + "\\$\" " + quote + value + quote;
}

std::string unitPath(const char* object, const char* value)
{
    return std::string(R"(\\Node\)") + object + R"(\SV\)" + value;
}

class WizardScreen : public WizardStage {
protected:
    // The choices of the unit's enumeration, in table order, as names.
    static std::vector<std::string> brands(FilterTable* filter)
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < filter->rows().size(); ++i)
            out.push_back(static_cast<NamedDefinition&>(filter->rows().definitionAt(i)).name);
        return out;
    }
    static int rowOf(EquipmentChooser* chooser, const std::string& choice)
    {
        TableDataSource& rows = chooser->shownRows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows.equipmentDefinitionAt(i).choice == choice)
                return static_cast<int>(i);
        }
        return -1;
    }
    static std::string selected(EquipmentChooser* chooser)
    {
        return chooser->shownRows().hasSelection() ? chooser->selectedName() : std::string("(none)");
    }
    std::string label(const char* id)
    {
        auto* l = control<cocos2d::CCLabelBMFont>(id);
        return l != nullptr ? l->getString() : "(no label)";
    }
    static bool shows(cocos2d::CCSprite* sprite, const char* image)
    {
        return sprite != nullptr &&
               sprite->getTexture() == cocos2d::CCTextureCache::sharedTextureCache()->addImage(image);
    }
};

// The buttons that start a wizard make the unit hold the run-all mode first
// and only then write the start state; the unit's answer opens the wizard's
// first page.
TEST_F(WizardScreen, StartButtonsWriteTheRunAllModeBeforeTheStartState)
{
    struct Case {
        int menu;
        const char* button;
        const char* runAll;
        const char* state;
        int page;
    };
    const Case cases[] = {
        {103, "WizardSelectRunAll", "Wizards", "StartSetupWizard", 47},
        {103, "WizardSelectAutoEQ", "None", "StartAutoEQ", 2},
        {103, "WizardSelectHWL", "None", "StartHWL", 89},
        {104, "SetupSelectRunAll", "Setup", "StartSetupWizard", 47},
        {104, "SetupSelectInput", "None", "StartInput", 51},
        {104, "SetupSelectGEQ", "None", "StartGEQ", 53},
        {104, "SetupSelectSpeakerAmp", "None", "StartSpeaker", 57},
    };
    login();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        sim.setValue(unitPath("Wizard", "WizardRunAll"), "No");
        open(c.menu);
        const std::uint64_t from = sim.receivedCount();
        ASSERT_TRUE(press(c.button));
        ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == c.page; }));
        EXPECT_THAT(sets(from), ElementsAre(setLine(unitPath("Wizard", "WizardRunAll"), c.runAll),
                                            setLine(kWizardState, c.state)));
        sim.setValue(kWizardState, "Inactive");
        framesFor(std::chrono::milliseconds(100));
    }
}

// Next, Back and Cancel send their events (on pages whose panel names no
// state), a choice sends "Next" once the unit holds its value, and the menus
// move between themselves.
TEST_F(WizardScreen, StepButtonsAndMenus)
{
    const std::string event = unitPath("Wizard", "WizardEvent");
    const std::string measurements = unitPath("Wizard", "AutoEQMeasurements");
    struct Case {
        int page;
        const char* button;
        std::vector<std::string> lines; // in the order the unit receives them
        int nextPage;                   // the page shown afterwards (the same when none)
    };
    const Case cases[] = {
        {47, "NextButton", {setLine(event, "Next")}, 47},
        {47, "BackButton", {setLine(event, "Previous")}, 47},
        {47, "CancelButton", {setLine(event, "Cancel")}, 47},
        // A choice: the unit holds the value before it receives "Next".
        {7, "Choice3", {setLine(measurements, "4 (Best)"), setLine(event, "Next")}, 7},
        {7, "Choice1", {setLine(measurements, "2 (Good)"), setLine(event, "Next")}, 7},
        {103, "WizardSelectSetup", {}, 104},
        {103, "WizardSelectOptions", {}, 105},
        {104, "MenuBack", {}, 103},
        {105, "MenuBack", {}, 103},
        {102, "MenuBack", {}, 104},
    };
    login();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + c.button);
        open(c.page);
        const std::uint64_t from = sim.receivedCount();
        ASSERT_TRUE(press(c.button));
        framesFor(std::chrono::milliseconds(200));
        settle();
        EXPECT_THAT(sets(from), ElementsAreArray(c.lines));
        EXPECT_EQ(c.nextPage, scene->wizardSubState());
        // The unit's event value goes back to empty, as the unit's own would.
        sim.setValue(unitPath("Wizard", "WizardEvent"), "");
    }
}

// Every button of the wizard's pages takes a double press (two taps at its
// place, 67 or 133 ms apart) as one press: the unit receives what one press
// writes, and a page that the first tap leaves is left once.
TEST_F(WizardScreen, ADoublePressIsOnePress)
{
    struct Case {
        int page;
        const char* button;
        std::vector<std::string> lines; // in the order the unit receives them
        int pageAfter;
    };
    const Case cases[] = {
        {47, "NextButton", {setLine(kEvent, "Next")}, 47},
        {47, "BackButton", {setLine(kEvent, "Previous")}, 47},
        {47, "CancelButton", {setLine(kEvent, "Cancel")}, 47},
        // The unit holds "3 (Better)": choosing it only moves on.
        {7, "Choice1", {setLine(kMeasurements, "2 (Good)"), setLine(kEvent, "Next")}, 7},
        {7, "Choice2", {setLine(kEvent, "Next")}, 7},
        {7, "Choice3", {setLine(kMeasurements, "4 (Best)"), setLine(kEvent, "Next")}, 7},
        // The unit holds the main speaker already: only the next state goes.
        {58, "ChooserNextButton", {setLine(kWizardState, "SelectMainSpeakerMode")}, 59},
        {103, "WizardSelectRunAll", {setLine(kRunAll, "Wizards"), setLine(kWizardState, "StartSetupWizard")}, 47},
        {103, "WizardSelectAutoEQ", {setLine(kRunAll, "None"), setLine(kWizardState, "StartAutoEQ")}, 2},
        {103, "WizardSelectHWL", {setLine(kRunAll, "None"), setLine(kWizardState, "StartHWL")}, 89},
        {104, "SetupSelectRunAll", {setLine(kRunAll, "Setup"), setLine(kWizardState, "StartSetupWizard")}, 47},
        {104, "SetupSelectInput", {setLine(kRunAll, "None"), setLine(kWizardState, "StartInput")}, 51},
        {104, "SetupSelectGEQ", {setLine(kRunAll, "None"), setLine(kWizardState, "StartGEQ")}, 53},
        {104, "SetupSelectSpeakerAmp", {setLine(kRunAll, "None"), setLine(kWizardState, "StartSpeaker")}, 57},
        {103, "WizardSelectSetup", {}, 104},
        {103, "WizardSelectOptions", {}, 105},
        {104, "MenuBack", {}, 103},
        {105, "MenuBack", {}, 103},
        // A scan of the library (no file store answers here): the library page.
        {104, "SetupManageTunings", {}, WizardPages::kManageTunings},
    };
    login();
    int i = 0;
    for (const Case& c : cases) {
        const int gap = ++i % 2 == 0 ? 4 : 2; // frames of 1/30 s
        SCOPED_TRACE(std::to_string(c.page) + " " + c.button + ", " + std::to_string(gap) + " frames apart");
        // The unit as it stood before any press.
        sim.setValue(kWizardState, "Inactive");
        sim.setValue(kRunAll, "No");
        sim.setValue(kEvent, "");
        sim.setValue(kMeasurements, "3 (Better)");
        sim.setValue(kMainSpeaker, kTX12);
        settle();
        open(c.page);
        if (c.page == 58) {
            ASSERT_TRUE(framesUntil([&] {
                auto* chooser = control<EquipmentChooser>("Chooser");
                return chooser != nullptr && selected(chooser) == kTX12;
            }));
        }
        const std::uint64_t from = sim.receivedCount();
        doubleTap(c.button, gap);
        ASSERT_TRUE(pageShown(c.pageAfter));
        // Whatever the two taps could still cause has happened once the page
        // shown takes presses again.
        ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->takesPresses(); }));
        settle();
        EXPECT_THAT(sets(from), ElementsAreArray(c.lines));
        EXPECT_EQ(c.pageAfter, scene->wizardSubState());
    }
    // The library's scan has ended (without a file store: a network error).
    EXPECT_TRUE(framesUntil([] { return !FTPFileManager::instance().isBusy(); }, kAnswerBound));
}

// The unit answers the first tap of a double tap with its next page before
// the second tap comes: the page just shown does not take the second tap,
// and takes a tap made once it has been seen.
TEST_F(WizardScreen, APageJustShownDoesNotTakeTheSecondTapOfADoubleTap)
{
    login();
    open(47); // StartSetupWizard
    const std::uint64_t from = sim.receivedCount();
    tap("NextButton");
    // The unit moves on as soon as it has the event.
    ASSERT_TRUE(framesUntil([&] { return setsOf(from, kEvent).size() == 1; }));
    sim.setValue(kWizardState, "StartFromWhat");
    ASSERT_TRUE(pageShown(48));
    EXPECT_FALSE(wizard()->takesPresses());
    tap("NextButton");
    settle();
    EXPECT_EQ(1u, setsOf(from, kEvent).size());
    ASSERT_TRUE(framesUntil([&] { return wizard()->takesPresses(); }));
    tap("NextButton");
    settle();
    EXPECT_THAT(setsOf(from, kEvent), ElementsAre(setLine(kEvent, "Next"), setLine(kEvent, "Next")));
}

// An event is an action, not a value to reach: every press that a page takes
// sends it, also when the unit still reports that event from an earlier
// press. The choice page sends "Next" once the unit holds the choice, and the
// unit's next state opens its page; a page that the unit does not leave
// sends "Next" again on a later press.
TEST_F(WizardScreen, EveryTakenPressSendsItsEventAlsoWhenTheUnitStillReportsIt)
{
    sim.setValue(kEvent, "Next"); // from an earlier press
    sim.setValue(kMeasurements, "3 (Better)");
    login();
    open(7); // PromptAutoEQMeasurements
    std::uint64_t from = sim.receivedCount();
    tap("Choice3");
    ASSERT_TRUE(framesUntil([&] { return setsOf(from, kEvent).size() == 1; }));
    EXPECT_THAT(sets(from), ElementsAre(setLine(kMeasurements, "4 (Best)"), setLine(kEvent, "Next")));
    sim.setValue(kWizardState, "MicPosition1");
    EXPECT_TRUE(pageShown(8));

    // The unit stays on its page: a later press sends "Next" again.
    sim.setValue(kWizardState, "StartSetupWizard");
    ASSERT_TRUE(pageShown(47));
    ASSERT_TRUE(framesUntil([&] { return wizard()->takesPresses(); }));
    from = sim.receivedCount();
    tap("NextButton");
    EXPECT_FALSE(wizard()->takesPresses());
    ASSERT_TRUE(framesUntil([&] { return setsOf(from, kEvent).size() == 1; }));
    ASSERT_TRUE(framesUntil([&] { return wizard()->takesPresses(); }));
    tap("NextButton");
    ASSERT_TRUE(framesUntil([&] { return setsOf(from, kEvent).size() == 2; }));
    settle();
    EXPECT_THAT(sets(from), ElementsAre(setLine(kEvent, "Next"), setLine(kEvent, "Next")));
}

// The options page's measurements box is bound to the unit: it shows the
// unit's value on every visit (in the label it draws), and a choice, tapped
// twice in its list, reaches the unit once.
TEST_F(WizardScreen, TheOptionsBoxShowsTheUnitsMeasurementsAndSetsThem)
{
    sim.setValue(kMeasurements, "3 (Better)");
    login();
    const auto shown = [] {
        auto* box = control<AC2ComboBox>("measurements");
        auto* label = box != nullptr ? dynamic_cast<cocos2d::CCLabelProtocol*>(box->getLabel()) : nullptr;
        return label != nullptr && box->getLabel()->isVisible() ? std::string(label->getString())
                                                                : std::string("(no label)");
    };
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        open(WizardPages::kOptionsMenu);
        EXPECT_TRUE(framesUntil([&] { return shown() == "3 (Better)"; })) << shown();
        open(WizardPages::kMainMenu);
    }

    open(WizardPages::kOptionsMenu);
    ASSERT_TRUE(framesUntil([&] { return shown() == "3 (Better)"; })) << shown();
    auto* box = control<AC2ComboBox>("measurements");
    ASSERT_NE(nullptr, box);
    // The box's lower-left corner is its position; its list hangs below it,
    // one row of the box's height per choice.
    const cocos2d::CCPoint corner = box->cocos2d::CCNode::getParent()->convertToWorldSpace(box->getPosition());
    const cocos2d::CCSize size = box->getContentSize();
    const std::uint64_t from = sim.receivedCount();
    tapAt(middleOf(box));
    SceneStage::tick();
    ASSERT_TRUE(box->isOpen());
    const cocos2d::CCPoint best(corner.x + size.width / 2.f, corner.y - 2.f - 2.5f * size.height);
    tapAt(best);
    SceneStage::tick(3);
    tapAt(best);
    ASSERT_TRUE(framesUntil([&] { return sim.value(kMeasurements) == "4 (Best)"; }));
    settle();
    EXPECT_THAT(sets(from), ElementsAre(setLine(kMeasurements, "4 (Best)")));
    EXPECT_FALSE(box->isOpen());
    EXPECT_EQ("4 (Best)", shown());
    open(WizardPages::kMainMenu);
    open(WizardPages::kOptionsMenu);
    EXPECT_TRUE(framesUntil([&] { return shown() == "4 (Best)"; })) << shown();
}

// A wizard page that asks a question (a text ending in "?", or one asking to
// choose) carries the answers (a chooser, choice buttons or a bound box).
// The pages whose answer the program cannot give (README: what the program
// does not do) say instead what the unit does on "Next".
TEST_F(WizardScreen, APageAsksOnlyWhatItTakesAnAnswerTo)
{
    namespace fs = std::filesystem;
    const fs::path wizardPanels = fs::path(KX9_SOURCE_DIR) / "Resources" / "data" / "PanelXML" / "tablet" / "Wizard";
    const std::set<std::string> withoutAnswer = {
        "Setup/StartFromWhat",   "Setup/ConfirmStartNew",       "Setup/ConfirmCurrentSettings",
        "Setup/SelectInput",     "Setup/SelectGEQ",             "Setup/SelectCompressor",
        "Setup/SelectMainSpeakerMode", "Setup/PromptUsingSubs", "Setup/SelectSubSpeakerMode",
        "Setup/SelectLowAmpBridgeMode", "Setup/PromptApplySetup", "EQ/PromptAutoEQChoice",
        "HWL/PromptDefaultFilters", "HWL/PromptHWLDone",        "HWL/SetType",
    };
    std::set<std::string> walked;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(wizardPanels)) {
        const std::string name = fs::relative(entry.path(), wizardPanels).replace_extension().generic_string();
        if (entry.path().extension() != ".xml" || name.rfind("Common/", 0) == 0)
            continue;
        SCOPED_TRACE(name);
        walked.insert(name);
        std::vector<PanelPage> pages;
        PanelLoader::instance()->loadPanel("Wizard/" + name, &pages, "RoomEQ");
        ASSERT_EQ(1u, pages.size());
        const auto& ids = pages[0].ids;
        bool answers = false;
        for (const auto& [id, node] : ids) {
            if (id == "Chooser" || id.rfind("Choice", 0) == 0 || dynamic_cast<AC2ComboBox*>(node) != nullptr)
                answers = true;
        }
        for (const auto& [id, node] : ids) {
            const auto* text = dynamic_cast<cocos2d::CCLabelProtocol*>(node);
            const std::string shown = text != nullptr ? text->getString() : "";
            const bool asks = (!shown.empty() && shown.back() == '?') || shown.rfind("Choose ", 0) == 0;
            EXPECT_TRUE(!asks || answers) << id << ": " << shown;
        }
        if (withoutAnswer.count(name) != 0) {
            const auto prompt = ids.find("prompt");
            ASSERT_NE(ids.end(), prompt);
            EXPECT_EQ(0u, std::string(dynamic_cast<cocos2d::CCLabelProtocol*>(prompt->second)->getString())
                              .rfind("On Next the unit ", 0))
                << dynamic_cast<cocos2d::CCLabelProtocol*>(prompt->second)->getString();
        }
        SceneStage::tick(); // the pages, never shown, go with the frame's pool
    }
    for (const std::string& name : withoutAnswer)
        EXPECT_EQ(1u, walked.count(name)) << name << " is no wizard panel";
}

// A page whose panel names the next state writes it instead of the event.
TEST_F(WizardScreen, PanelStatesReplaceTheEvents)
{
    login();
    open(58); // SelectMainSpeaker: nextState "SelectMainSpeakerMode"
    auto* chooser = control<EquipmentChooser>("Chooser");
    ASSERT_NE(nullptr, chooser);
    ASSERT_TRUE(framesUntil([&] { return selected(chooser) == kTX12; }));
    // The user picks another speaker and moves on at once: the unit holds the
    // speaker before it receives the state.
    ASSERT_TRUE(chooser->shownRows().select(rowOf(chooser, kTX15)));
    const std::uint64_t from = sim.receivedCount();
    ASSERT_TRUE(press("ChooserNextButton"));
    ASSERT_TRUE(framesUntil([&] { return sim.value(kWizardState) == "SelectMainSpeakerMode"; }));
    EXPECT_EQ(kTX15, sim.value(kMainSpeaker));
    EXPECT_THAT(sets(from),
                ElementsAre(setLine(kMainSpeaker, kTX15), setLine(kWizardState, "SelectMainSpeakerMode")));
    // The unit's state opened its page.
    ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == 59; }));
}

// The chooser follows the unit until the user picks a row, the pick reaches
// the unit once, and a change the unit makes by itself moves the selection.
TEST_F(WizardScreen, ChooserFollowsTheUnitAndWritesTheUsersPick)
{
    login();
    sim.setValue(kWizardState, "SelectSubSpeaker");
    ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == 61; }));
    auto* chooser = control<EquipmentChooser>("Chooser");
    auto* filter = control<FilterTable>("FilterTable");
    ASSERT_NE(nullptr, chooser);
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ("Node;SetupWizardCurrentChoices;SubSpeaker", wizard()->choicePath());

    // The unit's three candidates, "Not Listed???" first; the unit's value selected.
    ASSERT_TRUE(framesUntil([&] { return selected(chooser) == kTXS18; }));
    EXPECT_EQ(3, wizard()->choiceRowCount());
    EXPECT_EQ(3u, chooser->shownRows().size());
    EXPECT_EQ("Not Listed???", chooser->shownRows().equipmentDefinitionAt(0).brand);
    EXPECT_THAT(brands(filter), ElementsAre("Show All", "Northfold", "Tessaline"));
    framesFor(std::chrono::milliseconds(300));
    settle();

    // The user's pick goes to the unit, once.
    std::uint64_t from = sim.receivedCount();
    ASSERT_TRUE(chooser->shownRows().select(rowOf(chooser, kNF118)));
    ASSERT_TRUE(framesUntil([&] { return sim.value(kSubSpeaker) == kNF118; }));
    framesFor(std::chrono::milliseconds(400));
    settle();
    EXPECT_THAT(sets(from), ElementsAre(setLine(kSubSpeaker, kNF118)));
    EXPECT_EQ(kNF118, wizard()->lastChoice());
    EXPECT_EQ(kNF118, selected(chooser));

    // The unit changes its value: the selection follows, nothing is written.
    from = sim.receivedCount();
    sim.setValue(kSubSpeaker, kTXS18);
    ASSERT_TRUE(framesUntil([&] { return selected(chooser) == kTXS18; }));
    framesFor(std::chrono::milliseconds(300));
    settle();
    EXPECT_TRUE(sets(from).empty());

    // A brand narrows the rows; "Not Listed???" always stays.
    filter->rows().select(1); // Northfold
    ASSERT_TRUE(framesUntil([&] { return wizard()->brandFilter() == "Northfold"; }));
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < chooser->shownRows().size(); ++i)
        shown.push_back(chooser->shownRows().equipmentDefinitionAt(i).brand);
    EXPECT_THAT(shown, ElementsAre("Not Listed???", "Northfold"));
}

// A pick made just before the unit reports an older value is not taken back
// by that report.
TEST_F(WizardScreen, PickOnItsWayIsNotUndoneByTheUnitsOlderValue)
{
    login();
    open(58);
    auto* chooser = control<EquipmentChooser>("Chooser");
    ASSERT_NE(nullptr, chooser);
    ASSERT_TRUE(framesUntil([&] { return selected(chooser) == kTX12; }));
    for (const std::string& pick : {kTX15, kTX12, kTX15}) {
        ASSERT_TRUE(chooser->shownRows().select(rowOf(chooser, pick)));
        // Each pick reaches the unit and stays selected, whatever the unit
        // reported while it was on its way.
        ASSERT_TRUE(framesUntil([&] { return sim.value(kMainSpeaker) == pick; }));
        framesFor(std::chrono::milliseconds(300));
        EXPECT_EQ(pick, selected(chooser));
    }
}

// The prompts of the level-assist and measurement pages, from the unit's values.
TEST_F(WizardScreen, MeasurementPrompts)
{
    struct Case {
        int page;
        std::vector<std::pair<std::string, std::string>> values;
        const char* label;
        const char* text;
    };
    const std::string output = unitPath("Wizard", "LevelAssistOutput");
    const std::string single = R"(\\Preset\LevelAssist\SV\SingleSpeakerAdjustAmountMeter)";
    const std::string adjust = R"(\\Preset\LevelAssist\SV\AdjustAmountMeter)";
    const Case cases[] = {
        {16, {{output, "HighRight"}}, "Text1", "Checking right high level..."},
        {24, {{output, "Centre"}}, "Text1", "Checking unknown level..."},
        {23, {{output, "LowSub"}, {single, "-2.5"}}, "Text1", "Adjust your sub amp level."},
        {23, {{output, "LowSub"}, {single, "-2.5"}}, "Text2", "Turn down 3 dB."},
        {31, {{output, "MidLeft"}, {adjust, "2.4"}}, "Text2", "Turn up 2 dB."},
        {31, {{output, "MidLeft"}, {adjust, "-0.6"}}, "Text2", "Turn down 1 dB."},
        {33, {{unitPath("Wizard", "CurrentMicPosition"), "Three"}}, "Text1",
         "Start measurement for mic position 3."},
        {88, {{unitPath("Wizard", "LastLoadStatus"), "Amplifier file missing"}}, "ErrorMessage",
         "Amplifier file missing"},
    };
    login();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + std::string(c.text).substr(0, 60));
        for (const auto& value : c.values)
            sim.setValue(value.first, value.second);
        open(c.page);
        EXPECT_TRUE(framesUntil([&] { return label(c.label) == c.text; })) << label(c.label);
    }
}

// The set-up error (the unit's own text) wraps inside the page's error area,
// and so inside the screen: at blanks, or inside a word wider than a line; a
// text longer than the area holds ends in
// "..." on its last line. Every glyph drawn lies within the area.
TEST_F(WizardScreen, TheSetUpErrorWrapsInsideThePage)
{
    const std::string status = unitPath("Wizard", "LastLoadStatus");
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "Err\xC3\xB6r ";
    const std::string word(600, 'W');
    const struct {
        const char* what;
        std::string text;
        bool cut;
    } cases[] = {
        {"short", "Amplifier file missing", false},
        {"long, with blanks", many, true},
        {"one word wider than the screen", word, true},
    };
    login();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.setValue(status, c.text);
        open(88); // DisplayError
        auto* message = control<cocos2d::CCLabelBMFont>("ErrorMessage");
        auto* area = control<cocos2d::CCNode>("ErrorArea");
        ASSERT_NE(nullptr, message);
        ASSERT_NE(nullptr, area);
        const std::string start = Utf8Text::firstCharacters(c.text, 12);
        ASSERT_TRUE(framesUntil([&] { return std::string(message->getString()).rfind(start, 0) == 0; }))
            << message->getString();
        std::string shown = message->getString();
        const bool endsCut = shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "...") == 0;
        EXPECT_EQ(c.cut, endsCut) << shown.substr(0, 80);
        if (!c.cut) {
            EXPECT_EQ(c.text, shown);
        }
        // The area lies inside the screen, every glyph inside the area.
        const cocos2d::CCPoint low = area->convertToWorldSpace(cocos2d::CCPoint(0.f, 0.f));
        const cocos2d::CCPoint high =
            area->convertToWorldSpace(cocos2d::CCPoint(area->getContentSize().width, area->getContentSize().height));
        EXPECT_GE(low.x, 0.f);
        EXPECT_GE(low.y, 0.f);
        EXPECT_LE(high.x, 1024.f);
        EXPECT_LE(high.y, 768.f);
        ASSERT_GT(message->getGlyphCount(), 0u);
        for (unsigned int g = 0; g < message->getGlyphCount(); ++g) {
            cocos2d::CCSprite* glyph = message->getGlyph(g);
            const cocos2d::CCRect box = glyph->boundingBox();
            const cocos2d::CCPoint a = message->convertToWorldSpace(box.origin);
            const cocos2d::CCPoint b =
                message->convertToWorldSpace(cocos2d::CCPoint(box.getMaxX(), box.getMaxY()));
            EXPECT_TRUE(a.x >= low.x - 0.5f && b.x <= high.x + 0.5f && a.y >= low.y - 0.5f && b.y <= high.y + 0.5f)
                << "glyph " << g << " at " << a.x << "," << a.y << " to " << b.x << "," << b.y;
            if (HasFailure())
                break;
        }
        open(WizardPages::kMainMenu);
    }
}

// "Next" on the main-speaker page while the brand filter hides the chosen
// row: nothing is written, every brand shows again with the choice selected,
// and the page says why it stayed; the next press goes on with the choice.
TEST_F(WizardScreen, NextUnderAFilterThatHidesTheChoiceShowsItAgainAndSaysWhy)
{
    sim.setValue(kMainSpeaker, kTX12);
    login();
    open(58); // SelectMainSpeaker
    auto* chooser = control<EquipmentChooser>("Chooser");
    auto* filter = control<FilterTable>("FilterTable");
    ASSERT_NE(nullptr, chooser);
    ASSERT_NE(nullptr, filter);
    ASSERT_TRUE(framesUntil([&] { return selected(chooser) == kTX12; }));
    ASSERT_THAT(brands(filter), ElementsAre("Show All", "Northfold", "Tessaline"));
    ASSERT_TRUE(filter->rows().select(1)); // Northfold: the Tessaline speaker is hidden
    ASSERT_TRUE(framesUntil([&] { return wizard()->brandFilter() == "Northfold"; }));
    ASSERT_FALSE(chooser->shownRows().hasSelection());
    settle();

    const std::uint64_t from = sim.receivedCount();
    tap("ChooserNextButton");
    EXPECT_TRUE(framesUntil([&] { return wizard()->brandFilter() == WizardPages::kShowAll; }));
    EXPECT_TRUE(framesUntil([&] { return selected(chooser) == kTX12; }));
    EXPECT_NE(std::string::npos, label("ChoiceNote").find("brand filter")) << label("ChoiceNote");
    EXPECT_TRUE(control<cocos2d::CCLabelBMFont>("ChoiceNote")->isVisible());
    settle();
    EXPECT_TRUE(sets(from).empty());
    EXPECT_EQ(58, scene->wizardSubState());

    ASSERT_TRUE(framesUntil([&] { return wizard()->takesPresses(); }));
    tap("ChooserNextButton");
    EXPECT_TRUE(pageShown(59));
    EXPECT_THAT(sets(from), ElementsAre(setLine(kWizardState, "SelectMainSpeakerMode")));
}

// Output activity: a reading of -60 or above lights its output for that tick
// and the two after it.
TEST_F(WizardScreen, OutputActivityPictures)
{
    const auto meter = [](const char* name) { return std::string(R"(\\Preset\OutputMeters\SV\)") + name; };
    for (const char* name : {"HighLeftOutput", "MidLeftOutput", "LowLeftOutput", "HighRightOutput",
                             "MidRightOutput", "LowRightOutput"})
        sim.setValue(meter(name), "-60.5");
    sim.setValue(meter("HighLeftOutput"), "-59");
    sim.setValue(meter("LowRightOutput"), "-12");
    login();
    open(9); // SetChirpLevel
    ASSERT_EQ(0, wizard()->firstMeterIndex());
    auto* left = control<cocos2d::CCSprite>("Image1");
    auto* right = control<cocos2d::CCSprite>("Image2");
    ASSERT_TRUE(framesUntil([&] {
        return shows(left, "Wizard/Auto-Levels_2spk_HighON.png") && shows(right, "Wizard/Auto-Levels_2spk_LowON.png");
    }));
    // The high left output falls silent: lit for at most two more readings.
    sim.setValue(meter("HighLeftOutput"), "-70");
    ASSERT_TRUE(framesUntil([&] { return shows(left, "Wizard/Auto-Levels_2spk_Off.png"); }));
    EXPECT_TRUE(shows(right, "Wizard/Auto-Levels_2spk_LowON.png"));
    // The meters are polled, not subscribed.
    settle();
    for (const std::string& s : sim.subscriptions())
        EXPECT_EQ(std::string::npos, s.find("OutputMeters")) << s;
}

// The level pages show the unit's level on the knob in the unit's own text,
// the pointer where the level lies in the unit's range (the unit's percent of
// it: "-6 dB" is the first of four levels, the knob's start), never past
// either end of the knob; a percent that is no number keeps the pointer.
TEST_F(WizardScreen, LevelKnobShowsTheUnitsLevelWithinItsRange)
{
    const std::string level = unitPath("SetupWizardCurrentChoices", "MidAmplifierLevel");
    sim.setValue(level, "+3 dB");
    login();
    open(71); // SelectMidAmplifierLevel
    auto* knob = control<KnobAdjust>("Knob");
    ASSERT_NE(nullptr, knob);
    ASSERT_NE(nullptr, knob->label());
    const auto shows = [&](const char* text, float percent) {
        return framesUntil([&] { return knob->label()->getString() == std::string(text) && knob->value() == percent; });
    };
    EXPECT_TRUE(shows("+3 dB", 100.f)) << knob->label()->getString() << " " << knob->value();
    sim.setValue(level, "-6 dB");
    EXPECT_TRUE(shows("-6 dB", 0.f)) << knob->label()->getString() << " " << knob->value();
    sim.setValue(level, "0 dB");
    EXPECT_TRUE(framesUntil([&] { return knob->label()->getString() == std::string("0 dB"); }));
    EXPECT_NEAR(200.f / 3.f, knob->value(), 0.01f);
    const struct {
        const char* percent;
        float shown; // -1: as before
    } cases[] = {{"250", 100.f}, {"-40", 0.f}, {"1e30", 100.f}, {"nan", -1.f}, {"inf", -1.f}, {"-1e308", -1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        sim.setValue(level, "-3 dB");
        ASSERT_TRUE(framesUntil([&] { return std::abs(knob->value() - 100.f / 3.f) < 0.01f; }));
        sim.setOddValue(level, c.percent, "percent");
        if (c.shown >= 0.f) {
            EXPECT_TRUE(framesUntil([&] { return knob->value() == c.shown; })) << knob->value();
        } else {
            settle();
            framesFor(std::chrono::milliseconds(150));
            EXPECT_NEAR(100.f / 3.f, knob->value(), 0.01f);
        }
        EXPECT_STREQ("-3 dB", knob->label()->getString());
    }
    // Only shown: the page writes no level.
    const std::uint64_t from = sim.receivedCount();
    framesFor(std::chrono::milliseconds(300));
    settle();
    EXPECT_TRUE(sets(from).empty());
}

// The turn prompt of an amplifier adjustment, from the decimal number the
// amount's text starts with: its sign the direction, its magnitude (held to
// the largest turn there is) the amount. A turn that rounds to 0 dB shows no
// prompt at all (not "Turn down 0 dB."); a text without a decimal number asks
// for nothing: the prompt stays as it was. Hexadecimal is no number the unit
// writes: "0x10" is 0 followed by letters, never a turn of 16 dB.
TEST_F(WizardScreen, TheTurnPromptTakesDirectionAndAmountFromOneNumber)
{
    const std::string adjust = R"(\\Preset\LevelAssist\SV\AdjustAmountMeter)";
    const char* const before = "Turn up 7 dB.";
    const struct {
        const char* amount;
        const char* shown; // null: the prompt before
    } cases[] = {
        {"-3", "Turn down 3 dB."},       {" -3", "Turn down 3 dB."},     {"3", "Turn up 3 dB."},
        {"+3", "Turn up 3 dB."},         {"-2.5 dB", "Turn down 3 dB."}, {"-0", ""},
        {"0.4", ""},                     {"-0.3", ""},                   {"0.5", "Turn up 1 dB."},
        {"0x10", ""},                    {"-0x1A", ""},                  {"16", "Turn up 16 dB."},
        {"2147483647", "Turn up 120 dB."}, {"1e30", "Turn up 120 dB."},
        {"3e9", "Turn up 120 dB."},      {"-3e38", "Turn down 120 dB."}, {"-120.4", "Turn down 120 dB."},
        {"nan", nullptr},                {"-inf", nullptr},              {"", nullptr},
        {"dB", nullptr},                 {"- 3", nullptr},
    };
    login();
    sim.setValue(adjust, "2.4");
    open(31); // MatchReferenceAdjust
    ASSERT_TRUE(framesUntil([&] { return label("Text2") == "Turn up 2 dB."; })) << label("Text2");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.amount + "\"");
        sim.setOddValue(adjust, "7", "text");
        ASSERT_TRUE(framesUntil([&] { return label("Text2") == before; })) << label("Text2");
        if (*c.amount != '\0') {
            sim.setOddValue(adjust, c.amount, "text");
        } else {
            // The unit's value with an empty text: a line of the unit's own.
            sim.control({"send", "all", "set \"" + adjust + "\\*\" \"\" \"0\" \"50\" \"0\""});
        }
        if (c.shown != nullptr) {
            EXPECT_TRUE(framesUntil([&] { return label("Text2") == c.shown; })) << label("Text2");
        } else {
            settle();
            framesFor(std::chrono::milliseconds(250)); // more than two of the page's ticks
            EXPECT_EQ(before, label("Text2"));
        }
    }
}

// Texts of numbers that a page cannot show (not a number, infinite, beyond a
// float) leave the turn prompts as they were; -0 is 0 and keeps the sign its
// text has; a number far out of range is held to the largest turn. (The level
// knob shows the unit's text and turns by the unit's percent: its odd numbers
// are LevelKnobShowsTheUnitsLevelWithinItsRange's.)
TEST_F(WizardScreen, OddNumbersLeaveThePromptsAsTheyWere)
{
    const std::string single = R"(\\Preset\LevelAssist\SV\SingleSpeakerAdjustAmountMeter)";
    const std::string adjust = R"(\\Preset\LevelAssist\SV\AdjustAmountMeter)";
    struct Case {
        int page;
        std::string path;
        const char* valid;
        const char* validShown;
    };
    const Case cases[] = {
        {23, single, "-2.5", "Turn down 3 dB."},
        {31, adjust, "2.4", "Turn up 2 dB."},
    };
    login();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        sim.setValue(c.path, c.valid);
        open(c.page);
        ASSERT_TRUE(framesUntil([&] { return label("Text2") == c.validShown; })) << label("Text2");
        for (const char* odd : {"nan", "inf", "-inf dB", "1e308", "-1e308 dB"}) {
            sim.setOddValue(c.path, odd, "text");
            settle();
            framesFor(std::chrono::milliseconds(150));
            EXPECT_EQ(c.validShown, label("Text2")) << odd;
        }
        sim.setOddValue(c.path, "-0", "text");
        EXPECT_TRUE(framesUntil([&] { return label("Text2").empty(); })) << label("Text2");
        sim.setOddValue(c.path, "1e30", "text");
        EXPECT_TRUE(framesUntil([&] { return label("Text2") == "Turn up 120 dB."; })) << label("Text2");
        sim.setValue(c.path, c.valid);
    }
}

// The result page's switches show and hide the graph's three curves.
TEST_F(WizardScreen, ResultSwitchesShowAndHideTheCurves)
{
    login();
    open(44); // AutoEQResult
    auto* graph = control<PEQGraph>("graph");
    ASSERT_NE(nullptr, graph);
    const struct {
        const char* button;
        bool PEQGraph::*flag;
    } switches[] = {{"ResponseButton", &PEQGraph::showResponse},
                    {"TargetButton", &PEQGraph::showTarget},
                    {"RoomButton", &PEQGraph::showRoomResponse}};
    for (const auto& s : switches)
        EXPECT_TRUE(control<KX9ControlButton>(s.button)->isSelected()) << s.button;
    // A double tap (67 or 133 ms) switches its curve once: off, then on again.
    int gap = 2;
    for (const auto& s : switches) {
        SCOPED_TRACE(s.button);
        auto* button = control<KX9ControlButton>(s.button);
        ASSERT_NE(nullptr, button);
        for (const bool shown : {false, true}) {
            ASSERT_TRUE(framesUntil([&] { return wizard()->takesPresses(); }));
            doubleTap(s.button, gap);
            gap = 6 - gap;
            EXPECT_EQ(shown, graph->*s.flag);
            EXPECT_EQ(shown, button->isSelected());
            for (const auto& other : switches) {
                if (other.flag != s.flag) {
                    EXPECT_TRUE(graph->*other.flag) << other.button;
                }
            }
        }
    }
    // The buttons follow the graph's flags on each tick.
    graph->showRoomResponse = false;
    framesFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(control<KX9ControlButton>("RoomButton")->isSelected());
}

// A page's values are the page's: leaving it ends their subscriptions.
TEST_F(WizardScreen, LeavingThePageLetsGoOfItsValues)
{
    login();
    open(23);
    ASSERT_EQ(2u, wizard()->boundValues().size());
    settle();
    const auto subscribed = [&](const char* name) {
        for (const std::string& s : sim.subscriptions())
            if (s.find(name) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(subscribed("SingleSpeakerAdjustAmountMeter"));
    open(103);
    EXPECT_TRUE(wizard()->boundValues().empty());
    settle();
    EXPECT_FALSE(subscribed("SingleSpeakerAdjustAmountMeter"));
}

} // namespace
