// The wizard screen against the simulated unit, built by the main scene from
// the program's own wizard panels: the writes its buttons make (and in which
// order the unit receives them), the equipment choosers following and writing
// the unit's choices, the prompts and activity pictures of the measurement
// pages, and the page a unit state opens.

#include "tests/wizard/WizardStage.h"

#include "widgets/EquipmentChooser.h"
#include "widgets/FilterTable.h"
#include "widgets/KnobAdjust.h"
#include "graphs/PEQGraph.h"
#include "widgets/NamedDefinition.h"
#include "widgets/Utf8Text.h"

#include "framework/CCLabelBMFont.h"
#include "framework/CCSprite.h"
#include "framework/CCTextureCache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
    // An error far longer than any page shows keeps its first characters.
    std::string longError;
    for (int i = 0; i < 3000; ++i)
        longError += "Err\xC3\xB6r ";
    const std::string shownError = Utf8Text::firstCharacters(longError, Utf8Text::kLongestShownText);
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
        {88, {{unitPath("Wizard", "LastLoadStatus"), longError}}, "ErrorMessage", shownError.c_str()},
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

// The level pages show the unit's level on the knob and follow it.
TEST_F(WizardScreen, LevelKnobShowsTheUnitsLevel)
{
    const std::string level = unitPath("SetupWizardCurrentChoices", "MidAmplifierLevel");
    sim.setValue(level, "+3 dB");
    login();
    open(71); // SelectMidAmplifierLevel
    auto* knob = control<KnobAdjust>("Knob");
    ASSERT_NE(nullptr, knob);
    ASSERT_TRUE(framesUntil([&] { return knob->value() == 3.f; }));
    EXPECT_STREQ("3%", knob->label()->getString());
    sim.setValue(level, "-6 dB");
    ASSERT_TRUE(framesUntil([&] { return knob->value() == -6.f; }));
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
// float) leave the turn prompts and the level knob as they were; -0 is 0 and
// keeps the sign its text has; a number far out of range is held to the
// largest turn (the prompts) or to int's (the knob).
TEST_F(WizardScreen, OddNumbersLeaveThePromptsAndTheKnobAsTheyWere)
{
    const std::string single = R"(\\Preset\LevelAssist\SV\SingleSpeakerAdjustAmountMeter)";
    const std::string adjust = R"(\\Preset\LevelAssist\SV\AdjustAmountMeter)";
    const std::string level = unitPath("SetupWizardCurrentChoices", "MidAmplifierLevel");
    struct Case {
        int page;
        std::string path;
        const char* valid;
        const char* validShown;
    };
    const Case cases[] = {
        {23, single, "-2.5", "Turn down 3 dB."},
        {31, adjust, "2.4", "Turn up 2 dB."},
        {71, level, "+3 dB", "3%"},
    };
    login();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        sim.setValue(c.path, c.valid);
        open(c.page);
        auto* knob = control<KnobAdjust>("Knob");
        const auto shown = [&] { return knob != nullptr ? std::string(knob->label()->getString()) : label("Text2"); };
        ASSERT_TRUE(framesUntil([&] { return shown() == c.validShown; })) << shown();
        const float knobValue = knob != nullptr ? knob->value() : 0.f;
        for (const char* odd : {"nan", "inf", "-inf dB", "1e308", "-1e308 dB"}) {
            sim.setOddValue(c.path, odd, "text");
            settle();
            framesFor(std::chrono::milliseconds(150));
            EXPECT_EQ(c.validShown, shown()) << odd;
            if (knob != nullptr) {
                EXPECT_EQ(knobValue, knob->value()) << odd;
            }
        }
        sim.setOddValue(c.path, "-0", "text");
        const char* zero = knob != nullptr ? "0%" : "";
        EXPECT_TRUE(framesUntil([&] { return shown() == zero; })) << shown();
        sim.setOddValue(c.path, "1e30", "text");
        const char* far = knob != nullptr ? "2147483647%" : "Turn up 120 dB.";
        EXPECT_TRUE(framesUntil([&] { return shown() == far; })) << shown();
        sim.setValue(c.path, c.valid);
    }
}

// The result page's switches show and hide the graph's three curves.
TEST_F(WizardScreen, ResultSwitchesShowAndHideTheCurves)
{
    login();
    open(44); // AutoEQResult
    auto* graph = control<PEQGraph>("graph");
    auto* target = control<KX9ControlButton>("TargetButton");
    ASSERT_NE(nullptr, graph);
    ASSERT_NE(nullptr, target);
    for (const char* id : {"ResponseButton", "TargetButton", "RoomButton"})
        EXPECT_TRUE(control<KX9ControlButton>(id)->isSelected()) << id;
    ASSERT_TRUE(press("TargetButton"));
    EXPECT_FALSE(graph->showTarget);
    EXPECT_FALSE(target->isSelected());
    EXPECT_TRUE(graph->showResponse);
    EXPECT_TRUE(graph->showRoomResponse);
    ASSERT_TRUE(press("TargetButton"));
    EXPECT_TRUE(graph->showTarget);
    EXPECT_TRUE(target->isSelected());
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
