// The unit-level values against the simulated unit: what a login binds, the
// topology that each configuration string gives (delivered by the unit as
// "LoadedConfigString"), the screens a new configuration sends home, the
// wizard state that opens the wizard's pages, the preset indicator, the
// wizard writers, and the way back to discovery when the login is lost.

#include "tests/shell/UnitSimFixture.h"

#include "shell/MenuBarLayer.h"
#include "widgets/ControlRegistry.h"
#include "widgets/MakeControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kx9test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const std::string kConfig = R"(\\Node\Wizard\SV\LoadedConfigString)";
const std::string kWizardState = R"(\\Node\Wizard\SV\WizardState)";
const std::string kWizardExit = R"(\\Node\Wizard\SV\WizardExit)";
const std::string kWizardEvent = R"(\\Node\Wizard\SV\WizardEvent)";
const std::string kCurrentPreset = R"(\\Storage\Presets\SV\CurrentPreset)";
const std::string kChanged = R"(\\Storage\Presets\SV\Changed)";

class UnitLevel : public UnitOnSim {
protected:
    // Logged in: the scene binds the unit-level values and goes home.
    void login()
    {
        scene->onDeviceConnected();
        ASSERT_TRUE(framesUntil([&] { return scene->menuState() == 3 && scene->presetName() == "Main Hall"; }));
        ASSERT_FALSE(scene->deviceConfig().configString().empty());
    }
    // The unit takes a configuration and the scene has seen it (a probe on
    // the same state variable is told in the same dispatch).
    void deliverConfig(const std::string& text)
    {
        std::string seen = "(none)";
        auto probe = makeControl<AC2GuiSVString>(manager(), onNode(sim.address(), kConfig), &seen, 1);
        probe->unregisterControl();
        sim.setValue(kConfig, text);
        ASSERT_TRUE(framesUntil([&] { return seen == text; })) << text;
    }
};

TEST_F(UnitLevel, ALoginBindsTheUnitLevelValuesOutsideTheRegistryAndGoesHome)
{
    EXPECT_FALSE(scene->isDeviceSubscribed());
    EXPECT_EQ(0, scene->outputConfig());
    login();
    // The first configuration may arrive before or after the switch home.
    const Log withoutResubscribe = [&] {
        Log out;
        for (const std::string& entry : log) {
            if (entry != "resubscribe 3")
                out.push_back(entry);
        }
        return out;
    }();
    EXPECT_THAT(withoutResubscribe, ElementsAre("reset presets", "unbind 1", "teardown 1", "destroy 1", "create 3",
                                                "build 3", "bind 3"));
    // The simulated unit's configuration: stereo input and GEQ, three bands.
    EXPECT_EQ(1, scene->geqMode());
    EXPECT_EQ(1, scene->inputMode());
    EXPECT_EQ(5, scene->outputConfig());
    EXPECT_EQ(1, scene->peqTypeHigh());
    EXPECT_EQ(2, scene->peqTypeMid());
    EXPECT_EQ(2, scene->peqTypeLow());
    EXPECT_EQ(1, scene->presetNumber());
    EXPECT_EQ(1, scene->currentPresetNumber());
    EXPECT_EQ(0, scene->presetIndicatorState());
    EXPECT_FALSE(scene->wizardExit());
    // Only the menu bar's mini meters stay bound outside a screen.
    AC2GuiControl::controlRegistry().forEach([](AC2GuiControl* control) {
        const std::string path = control->getControlSV()->getPath().toString(false, true);
        EXPECT_TRUE(path.find("\\OutputGains\\") != std::string::npos || path.find("Meter") != std::string::npos)
            << path;
    });
    const std::vector<std::string> subscriptions = sim.subscriptions();
    for (const char* path : {"LoadedConfigString", "WizardState", "WizardExit", "WizardEvent", "CurrentPreset",
                             "Changed", "Name_1"})
        EXPECT_THAT(subscriptions, Contains(HasSubstr(path)));

    // A configuration that arrives while home is shown resubscribes its modules.
    log.clear();
    deliverConfig("AUDIOPATH,CLASS,TessalineMixer,StereoMixer,CLASS,TessalineGEQ,StereoGEQ");
    EXPECT_THAT(log, ElementsAre("resubscribe 3"));

    // Binding again leaves the bound values alone.
    const std::uint64_t from = sim.receivedCount();
    scene->subscribeDevice();
    settle();
    // (The mini meters are bound again on every refresh, as they always are.)
    for (const std::string& line : received(from)) {
        if (line.find("\\OutputGains\\") == std::string::npos && line.find("Meter") == std::string::npos) {
            EXPECT_THAT(line, ::testing::Not(HasSubstr("sub ")));
        }
    }
}

TEST_F(UnitLevel, TheFirmwareCheckRunsAfterALoginOnlyWhenSwitchedOn)
{
    cocos2d::CCUserDefault::sharedUserDefault()->setBoolForKey("checkOnstart", true);
    login();
    EXPECT_EQ("firmware check", log.front());
}

struct TopologyCase {
    std::string config;
    int geq, input, output, high, mid, low;
};

TEST_F(UnitLevel, EachConfigurationStringGivesItsTopology)
{
    const std::string crossover = "AUDIOPATH,CLASS,TessalineGEQ,LeftGEQ,NumChans,1,CLASS,TessalineCrossover,Crossover,";
    const TopologyCase cases[] = {
        {"AUDIOPATH,CLASS,TessalineGEQ,LeftGEQ,NumChans,1,CLASS,TessalineGEQ,RightGEQ,NumChans,1", 2, 2, 0, 0, 0, 0},
        {"AUDIOPATH,CLASS,TessalineMixer,StereoMixer,CLASS,TessalineGEQ,StereoGEQ", 1, 1, 0, 0, 0, 0},
        {crossover + "NumBands,1,MonoSub,0", 2, 2, 1, 0, 0, 0},
        {crossover + "NumBands,1,MonoSub,1", 2, 2, 2, 0, 0, 0},
        {crossover + "NumBands,2,MonoSub,0", 2, 2, 3, 0, 0, 0},
        {crossover + "NumBands,2,MonoSub,1", 2, 2, 4, 0, 0, 0},
        {crossover + "NumBands,3,MonoSub,1", 2, 2, 5, 0, 0, 0},
        {crossover + "NumBands,2", 2, 2, 3, 0, 0, 0}, // no "MonoSub": none
        {crossover + "MonoSub,1", 2, 2, 5, 0, 0, 0},  // no "NumBands": three
        {crossover + "NumBands,4", 2, 2, 0, 0, 0, 0},
        {"AUDIOPATH,CLASS,TessalineCrossover,Crossover,NumBands,3,AUDIOPATH,Crossover,CLASS,TessalinePEQ,"
         "High Outputs PEQ,PEQType,0,AUDIOPATH,Crossover,CLASS,TessalinePEQ,Mid Outputs PEQ,PEQType,1,"
         "AUDIOPATH,Crossover,CLASS,TessalinePEQ,Low Outputs PEQ,PEQType,2",
         2, 2, 5, 2, 3, 1},
        {"AUDIOPATH,CLASS,TessalinePEQ,High Outputs PEQ,PEQType,7,CLASS,TessalinePEQ,Low Outputs PEQ,NumBands,8",
         2, 2, 0, 0, 0, 2},
    };
    login();
    for (const TopologyCase& c : cases) {
        SCOPED_TRACE(c.config);
        deliverConfig(c.config);
        EXPECT_EQ(c.geq, scene->geqMode());
        EXPECT_EQ(c.input, scene->inputMode());
        EXPECT_EQ(c.output, scene->outputConfig());
        EXPECT_EQ(c.high, scene->peqTypeHigh());
        EXPECT_EQ(c.mid, scene->peqTypeMid());
        EXPECT_EQ(c.low, scene->peqTypeLow());
    }
}

TEST_F(UnitLevel, AnEmptyOrRefusedConfigurationChangesNothing)
{
    login();
    const std::string before = scene->deviceConfig().configString();
    deliverConfig("");
    EXPECT_EQ(before, scene->deviceConfig().configString());
    EXPECT_EQ(5, scene->outputConfig());

    ::testing::internal::CaptureStderr();
    deliverConfig("AUDIOPATH,CLASS");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Error parsing config"));
    EXPECT_EQ(before, scene->deviceConfig().configString());
    EXPECT_EQ(5, scene->outputConfig());
    EXPECT_EQ(1, scene->geqMode());
    // The frame loop went on: the unit's later values still arrive.
    sim.setValue(kChanged, "Changed");
    EXPECT_TRUE(framesUntil([&] { return scene->presetEdited(); }));
}

TEST_F(UnitLevel, ANewConfigurationSendsScreensOfChangedPartsHomeAndRefreshesTheOthers)
{
    login();
    // The crossover screen goes home when the output bands change.
    stage->show(16);
    deliverConfig("AUDIOPATH,CLASS,TessalineMixer,StereoMixer,CLASS,TessalineGEQ,StereoGEQ,CLASS,TessalineCrossover,"
                  "Crossover,NumBands,2,MonoSub,1");
    EXPECT_EQ(4, scene->outputConfig());
    EXPECT_EQ(3, scene->requestedMenuState());
    EXPECT_FALSE(scene->refreshRequested());
    SceneStage::tick();

    // The graphic EQ screen goes home when the GEQ changes.
    stage->show(9);
    deliverConfig("AUDIOPATH,CLASS,TessalineMixer,StereoMixer,CLASS,TessalineGEQ,LeftGEQ,CLASS,TessalineCrossover,"
                  "Crossover,NumBands,2,MonoSub,1");
    EXPECT_EQ(2, scene->geqMode());
    EXPECT_EQ(3, scene->requestedMenuState());

    // A change of the PEQ types alone keeps the screen, and the bound controls
    // are refreshed in the same frame.
    stage->show(17, 1);
    RefreshProbe probe(&log);
    AC2GuiControl::controlRegistry().add(&probe);
    log.clear();
    deliverConfig("AUDIOPATH,CLASS,TessalineMixer,StereoMixer,CLASS,TessalineGEQ,LeftGEQ,CLASS,TessalineCrossover,"
                  "Crossover,NumBands,2,MonoSub,1,AUDIOPATH,Crossover,CLASS,TessalinePEQ,High Outputs PEQ,PEQType,1");
    EXPECT_EQ(3, scene->peqTypeHigh());
    EXPECT_EQ(17, scene->requestedMenuState());
    EXPECT_FALSE(scene->refreshRequested());
    EXPECT_THAT(log, ElementsAre("refresh")); // neither rebuilt nor resubscribed
    AC2GuiControl::controlRegistry().remove(&probe);
}

TEST_F(UnitLevel, TheUnitsWizardStateOpensTheWizardOnItsPage)
{
    login();
    sim.setValue(kWizardState, "SetupApply");
    ASSERT_TRUE(framesUntil([&] { return scene->menuState() == 20; }));
    EXPECT_EQ(86, scene->wizardSubState());
    EXPECT_TRUE(scene->menuBar()->isLocked());

    // "Inactive" after a set-up state shows the set-up menu, otherwise the wizard's menu.
    sim.setValue(kWizardState, "Inactive");
    ASSERT_TRUE(framesUntil([&] { return scene->wizardSubState() == 104; }));
    EXPECT_FALSE(scene->menuBar()->isLocked());
    sim.setValue(kWizardState, "GetReference");
    ASSERT_TRUE(framesUntil([&] { return scene->wizardSubState() == 16; }));
    sim.setValue(kWizardState, "Inactive");
    ASSERT_TRUE(framesUntil([&] { return scene->wizardSubState() == 103; }));

    // A state that ends a wizard, seen on a wizard page, shows the menu.
    sim.setValue(kWizardState, "AutoEQComplete");
    ASSERT_TRUE(framesUntil([&] { return scene->wizardSubState() == 45; }));
    sim.setValue(kWizardState, "QueryStoreAsPreset");
    ASSERT_TRUE(framesUntil([&] { return scene->wizardSubState() == 103 && scene->requestedWizardSubState() == 103; }));

    // With the wizard's exit reported, "Inactive" goes home.
    sim.setValue(kWizardExit, "Yes");
    ASSERT_TRUE(framesUntil([&] { return scene->wizardExit(); }));
    sim.setValue(kWizardState, "MicPosition1");
    ASSERT_TRUE(framesUntil([&] { return scene->wizardSubState() == 8; }));
    sim.setValue(kWizardState, "Inactive");
    ASSERT_TRUE(framesUntil([&] { return scene->menuState() == 3; }));
    EXPECT_EQ(0, scene->wizardSubState());

    // Outside the wizard a state that maps to 0 does nothing.
    sim.setValue(kWizardState, "WizardComplete");
    settle();
    EXPECT_EQ(3, scene->menuState());
}

TEST_F(UnitLevel, TheWizardWritersSendToTheUnitOnlyWhileBound)
{
    scene->setWizardState("StartHWL");
    scene->wizardNext();
    login();
    EXPECT_EQ("Inactive", sim.value(kWizardState));
    scene->setWizardState("StartHWL");
    ASSERT_TRUE(framesUntil([&] { return scene->wizardSubState() == 89; }));
    EXPECT_EQ("StartHWL", sim.value(kWizardState));
    for (const char* event : {"Next", "Previous", "Cancel"}) {
        if (std::string(event) == "Next")
            scene->wizardNext();
        else if (std::string(event) == "Previous")
            scene->wizardPrevious();
        else
            scene->wizardCancel();
        ASSERT_TRUE(framesUntil([&] { return sim.value(kWizardEvent) == event; })) << event;
    }
}

TEST_F(UnitLevel, ThePresetIndicatorFollowsTheUnit)
{
    login();
    sim.setValue(R"(\\Storage\Presets\SV\Name_80)", "Festival");
    sim.setValue(kCurrentPreset, "80");
    ASSERT_TRUE(framesUntil([&] { return scene->presetName() == "Festival"; }));
    EXPECT_EQ(80, scene->currentPresetNumber());
    EXPECT_EQ("Festival", scene->currentPresetName());
    EXPECT_EQ(1, scene->presetIndicatorState()); // a factory slot
    sim.setValue(kChanged, "Changed");
    ASSERT_TRUE(framesUntil([&] { return scene->presetEdited(); }));
    EXPECT_EQ(2, scene->presetIndicatorState());
    sim.setValue(kChanged, "changed");
    ASSERT_TRUE(framesUntil([&] { return !scene->presetEdited(); }));
    // The name follows its slot; the old slot's name is no longer watched.
    sim.setValue(kCurrentPreset, "2");
    ASSERT_TRUE(framesUntil([&] { return scene->presetName() == "Rehearsal"; }));
    sim.setValue(R"(\\Storage\Presets\SV\Name_80)", "Renamed");
    settle();
    EXPECT_EQ("Rehearsal", scene->presetName());
    EXPECT_EQ(0, scene->presetIndicatorState());
    EXPECT_THAT(sim.subscriptions(), ::testing::Not(Contains(HasSubstr("Name_80"))));
    // The factory slots end with the last slot: a number beyond it (which
    // the unit's own range would not give) is no slot.
    for (const char* number : {"100", "101", "3000000000"}) {
        sim.setOddValue(kCurrentPreset, number);
        ASSERT_TRUE(framesUntil([&] { return scene->presetNumber() != 2; })) << number;
        EXPECT_EQ(std::string(number) == "100" ? 1 : 0, scene->presetIndicatorState()) << number;
        sim.setValue(kCurrentPreset, "2");
        ASSERT_TRUE(framesUntil([&] { return scene->presetNumber() == 2; }));
    }
}

// Only a slot (1 to 100) has a name: for any other current preset number the
// scene asks the unit for no "Name_<n>", and lets go of the last slot's.
TEST_F(UnitLevel, OnlyASlotsNameIsAskedFor)
{
    login();
    const auto nameLines = [&](std::uint64_t from, const std::string& number) {
        std::vector<std::string> lines;
        for (const std::string& line : received(from)) {
            if (line.find("Name_" + number + "\\") != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    };
    for (const char* number : {"0", "-1", "101", "2147483647"}) {
        SCOPED_TRACE(number);
        const std::uint64_t from = sim.receivedCount();
        sim.setOddValue(kCurrentPreset, number);
        ASSERT_TRUE(framesUntil([&] { return scene->presetNumber() == std::stoi(number); }));
        settle();
        EXPECT_THAT(nameLines(from, number), ::testing::IsEmpty());
        EXPECT_THAT(sim.subscriptions(), ::testing::Not(Contains(HasSubstr("Name_"))));
        EXPECT_EQ(0, scene->currentPresetNumber());
        EXPECT_EQ("", scene->presetName());
    }
    const std::uint64_t from = sim.receivedCount();
    sim.setValue(kCurrentPreset, "7");
    ASSERT_TRUE(framesUntil([&] { return scene->presetNumber() == 7; }));
    settle();
    EXPECT_THAT(nameLines(from, "7"), Contains(HasSubstr("sub ")));
    EXPECT_THAT(sim.subscriptions(), Contains(HasSubstr("Name_7")));
}

TEST_F(UnitLevel, ALostLoginGoesToDiscoveryWhichReleasesTheUnitLevelValues)
{
    login();
    stage->show(5);
    sim.control({"refuse-login", "5"});
    sim.control({"drop"});
    ASSERT_TRUE(framesUntil([&] { return scene->menuState() == 2; }));
    EXPECT_THAT(log, Contains("prepare library"));
    EXPECT_FALSE(scene->isDeviceSubscribed());
    EXPECT_EQ(0, scene->outputConfig());
    EXPECT_EQ(0, scene->geqMode());
    EXPECT_EQ(-1, scene->presetNumber());
    EXPECT_EQ(0, scene->currentPresetNumber());
    EXPECT_EQ("", scene->currentPresetName());
}

} // namespace
