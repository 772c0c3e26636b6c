// Every screen that shows the unit's values, opened, left and opened again
// through the program's main scene on the simulated unit, as a user goes back
// to a screen. The unit holds values other than the panels' defaults. While
// the user is away the state variables' shared handles are kept, as the menu
// bar keeps those of its meters: on the second visit every binding finds its
// value held, and the unit's answers to the visit are no news. The second
// visit must draw what the first drew, from its first frames on (the unit's
// answers held back) and once they have come.

#include "tests/screens/RecordedFrame.h"

#include "widgets/AC2GuiControl.h"
#include "widgets/ControlRegistry.h"
#include "widgets/ControlSV.h"

#include "device/GuiSV.h"
#include "device/GuiSVCallback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kx9test;

namespace {

struct Visit {
    const char* name;
    int menuState;
    int subState;
    // The unit's values (state variable, text) the screen shows.
    std::vector<std::pair<std::string, std::string>> values;
    int wizardPage = 0;
};

std::string sv(const std::string& object, const std::string& stateVariable)
{
    return "\\\\Preset\\" + object + "\\SV\\" + stateVariable;
}

std::string node(const std::string& object, const std::string& stateVariable)
{
    return "\\\\Node\\" + object + "\\SV\\" + stateVariable;
}

std::vector<Visit> visits()
{
    const std::string highEq = "High Outputs PEQ";
    const std::string highLimiter = "High Outputs Limiter";
    return {
        {"home",
         MainScene::kHomeScreen,
         0,
         {{sv("SignalGenerator", "Signal Generator"), "On"}, {sv("Compressor", "Compressor"), "Off"},
          {sv("Hwl", "HWL"), "Off"}}},
        {"presets",
         6,
         0,
         {{"\\\\Storage\\Presets\\SV\\CurrentPreset", "2"}, {"\\\\Storage\\Presets\\SV\\Name_3", "Stage Left"}}},
        {"input and output meters",
         7,
         0,
         {{sv("InputMeters", "LeftInput"), "-6"},
          {sv("InputMeters", "RightInput"), "-12"},
          {sv("OutputMeters", "LowLeftOutput"), "-15"},
          {sv("OutputMeters", "LowRightOutput"), "-21"},
          {sv("OutputMeters", "MidLeftOutput"), "-30"},
          {sv("OutputMeters", "MidRightOutput"), "-36"},
          {sv("OutputMeters", "HighLeftOutput"), "-42"},
          {sv("OutputMeters", "HighRightOutput"), "-48"},
          {sv("InputMeters", "LeftInputClip"), "On"},
          {sv("Mid Outputs Limiter", "ThresholdMeter"), "1"},
          {sv("Low Outputs Limiter", "ThresholdMeter"), "2"},
          {sv("OutputGains", "MidRightOutputMute"), "Muted"}}},
        {"room EQ",
         8,
         4,
         {{sv("RoomEQ", "ParametricEQ"), "Off"},
          {sv("RoomEQ", "Band_1_Frequency"), "250"},
          {sv("RoomEQ", "Band_1_Gain"), "6"},
          {sv("RoomEQ", "Band_1_Type"), "Low Shelf"},
          {sv("RoomEQ", "Band_1_Slope"), "12"},
          {sv("RoomEQ", "ShowResult"), "1"},
          {sv("RoomEQ", "Response"), "2 4 6 4 2 0 -2 -4 -6 -4 -2 0"},
          {sv("RoomEQ", "Target"), "1 1 1 0 0 0 -1 -1 -1 0 0 0 -6 6"}}},
        {"output EQ",
         17,
         1,
         {{sv(highEq, "ParametricEQ"), "Off"},
          {sv(highEq, "Band_1_Frequency"), "2000"},
          {sv(highEq, "Band_1_Gain"), "-6"},
          {sv(highEq, "Band_1_Type"), "High Shelf"},
          {sv(highEq, "Band_1_Slope"), "12"},
          {sv(highEq, "Flat"), "1"}}},
        {"graphic EQ",
         9,
         1,
         {{sv("StereoGEQ", "GraphicEQ"), "Off"},
          {sv("StereoGEQ", "QuickCurve"), "2"},
          {sv("StereoGEQ", "1.0 kHz"), "6"},
          {sv("StereoGEQ", "20 Hz"), "-9"}}},
        {"Howl Guard",
         10,
         0,
         {{sv("Hwl", "HWL"), "Off"},
          {sv("Hwl", "FilterMode"), "Fixed"},
          {sv("Hwl", "NumFixedFilters"), "7"},
          {sv("Hwl", "Band_1_Gain"), "-6"},
          {sv("Hwl", "Band_1_Frequency"), "1000"},
          {sv("Hwl", "Band_1_FilterStatus"), "Fixed"}}},
        {"analyser", 11, 0, {{sv("RTA", "AllMeters"), "-10 -20 -30 -15 -25 -35 -5"}}},
        {"signal generator",
         12,
         0,
         {{sv("SignalGenerator", "Signal Generator"), "On"},
          {sv("SignalGenerator", "Type"), "Sine"},
          {sv("SignalGenerator", "Level"), "-30"},
          {sv("SignalGenerator", "Frequency"), "440"}}},
        {"subharmonic synth",
         13,
         0,
         {{sv("SubharmonicSynth", "SubharmonicSynth"), "On"},
          {sv("SubharmonicSynth", "Amount"), "70"},
          {sv("SubharmonicSynth", "SHS2436"), "-3"},
          {sv("SubharmonicSynth", "SHS3656"), "2.5"}}},
        {"compressor",
         14,
         0,
         {{sv("Compressor", "Compressor"), "Off"},
          {sv("Compressor", "Threshold"), "-30"},
          {sv("Compressor", "Ratio"), "8"},
          {sv("Compressor", "Gain"), "6"},
          {sv("Compressor", "Softlane"), "6"},
          {sv("Compressor", "MaxInputLevel"), "-20"},
          {sv("Compressor", "Attack"), "50"},
          {sv("Compressor", "Release"), "500"},
          {sv("Compressor", "ThresholdMeter"), "1"}}},
        {"input delay", 15, 0, {{sv("Back Line Delay", "Delay"), "On"}, {sv("Back Line Delay", "Amount"), "20"}}},
        {"output delays",
         19,
         1,
         {{sv("High Outputs Delay", "Delay"), "On"},
          {sv("High Outputs Delay", "Amount"), "3"},
          {sv("Mid Outputs Delay", "Amount"), "5"},
          {sv("Low Outputs Delay", "Delay"), "On"},
          {sv("Low Outputs Delay", "Amount"), "7"}}},
        {"crossover",
         16,
         0,
         {{sv("Crossover", "Band_1_HPFrequency"), "200"},
          {sv("Crossover", "Band_1_HPType"), "Linkwitz-Riley 24"},
          {sv("Crossover", "Band_1_LPFrequency"), "18000"},
          {sv("Crossover", "Band_1_LPType"), "Butterworth 12"},
          {sv("Crossover", "Band_1_Gain"), "-6"},
          {sv("Crossover", "Band_1_Polarity"), "Inverted"}}},
        {"limiter",
         18,
         1,
         {{sv(highLimiter, "Limiter"), "Off"},
          {sv(highLimiter, "Threshold"), "0"},
          {sv(highLimiter, "Softlane"), "6"},
          {sv(highLimiter, "MaxInputLevel"), "-20"},
          {sv(highLimiter, "Attack"), "5"},
          {sv(highLimiter, "Release"), "300"},
          {sv(highLimiter, "ThresholdMeter"), "1"}}},
        // The wizard's pages, which the unit's wizard state chooses.
        {"wizard speaker choice",
         MainScene::kWizardScreen,
         0,
         {{node("SetupWizardCurrentChoices", "MainSpeaker"), R"(<Cabinet Brand="Tessaline" Series="TX" Model="TX15"/>)"}},
         58},
        {"wizard amplifier level",
         MainScene::kWizardScreen,
         0,
         {{node("SetupWizardCurrentChoices", "MidAmplifierLevel"), "+3 dB"}},
         71},
        {"wizard level check",
         MainScene::kWizardScreen,
         0,
         {{node("Wizard", "LevelAssistOutput"), "HighRight"}},
         16},
        {"wizard amplifier adjustment",
         MainScene::kWizardScreen,
         0,
         {{node("Wizard", "LevelAssistOutput"), "LowSub"}, {sv("LevelAssist", "SingleSpeakerAdjustAmountMeter"), "-2.5"}},
         23},
        {"wizard microphone position", MainScene::kWizardScreen, 0, {{node("Wizard", "CurrentMicPosition"), "Three"}}, 33},
    };
}

class EveryVisit : public ScreenFramesOnSim {
protected:
    EveryVisit() { comparePictures = true; }

    // What follows the screen's state variables while the user is away, as
    // the menu bar follows its meters and mutes: each handle the screen used
    // is kept, and what the screen subscribed stays subscribed, so that the
    // unit's values stay the handles' to give.
    struct Followers {
        std::vector<std::shared_ptr<Crossroads::GuiSV>> handles;
        std::vector<std::unique_ptr<Crossroads::GuiSVCallback>> subscriptions;
    };
    Followers followScreen()
    {
        Followers followers;
        AC2GuiControl::controlRegistry().forEach([&](AC2GuiControl* control) {
            const ControlSV* binding = control->getControlSV();
            if (binding != nullptr && binding->getSV() != nullptr)
                followers.handles.push_back(manager()->connectSV(binding->getPath(), 0, kKeepRawType));
        });
        for (const std::string& line : sim.subscriptions()) {
            // "<connection> <path>\<representation>"
            const std::string token = line.substr(line.find(' ') + 1);
            const std::size_t last = token.rfind('\\');
            auto subscription = std::make_unique<Crossroads::GuiSVCallback>();
            subscription->bind(manager()->connectSV(onNode(sim.address(), token.substr(0, last)), 0, kKeepRawType),
                               [](const Crossroads::GuiSV&, Crossroads::SV_ASPECT_TYPE) {}, 0);
            subscription->subscribe(aspectOf(token.substr(last + 1)));
            followers.subscriptions.push_back(std::move(subscription));
        }
        return followers;
    }
    static Crossroads::SV_ASPECT_TYPE aspectOf(const std::string& suffix)
    {
        if (suffix == "f")
            return Crossroads::SV_ASPECT_UNITS;
        if (suffix == "%")
            return Crossroads::SV_ASPECT_PERCENT;
        return Crossroads::SV_ASPECT_STRING; // "*" (all of them) and "$"
    }

    // Half a second of the program's frames, which a user reads as the
    // screen appearing (the preset screen fills its tables in two of its
    // ticks of 0.2 s).
    static constexpr int kFewFrames = 15;
    // Far longer than those frames take without waiting (a millisecond or
    // two): the unit's answers arrive after them.
    static constexpr const char* kLateAnswersMs = "100";
    static constexpr int kKeepRawType = 129;
};

TEST_F(EveryVisit, ASecondVisitDrawsWhatTheFirstDrewOnEveryScreenThatShowsTheUnit)
{
    for (const Visit& visit : visits()) {
        SCOPED_TRACE(visit.name);
        for (const auto& [path, text] : visit.values)
            sim.setValue(path, text);
        open(visit.menuState, visit.subState, visit.wizardPage);
        ASSERT_NE(nullptr, scene->currentLayer());
        ASSERT_EQ(visit.wizardPage, scene->wizardSubState());
        const std::vector<std::string> first = arrived();
        const Followers followers = followScreen();

        // Away and back, through home (or, from home, the help screen).
        const int away = visit.menuState == MainScene::kHomeScreen ? MainScene::kHelpScreen : MainScene::kHomeScreen;
        stage->show(away);
        settle();
        sim.control({"delay", kLateAnswersMs});
        stage->show(visit.menuState, visit.subState, visit.wizardPage);
        ASSERT_NE(nullptr, scene->currentLayer());
        ASSERT_EQ(visit.wizardPage, scene->wizardSubState());
        SceneStage::tick(kFewFrames);
        expectSameFrame(first, shownFrame(), "the second visit before the unit answers");

        sim.control({"delay", "0"});
        expectSameFrame(first, arrived(), "the second visit");
    }
}

} // namespace
