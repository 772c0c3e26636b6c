// What the program entry connects: the library manager's paths before the
// discovery screen, its busy flag, and the firmware service's hooks, whose
// reboot request crosses from the upload worker to the main loop and reaches
// the simulated unit.

#include "tests/framework/HeadlessStage.h"
#include "tests/shell/UnitSimFixture.h"

#include "maintenance/FirmwareUpdate.h"
#include "maintenance/PresetLayer.h"
#include "maintenance/UtilitiesLayer.h"
#include "proj.linux/ProgramWiring.h"
#include "screens/CompressorLayer.h"
#include "screens/CrossoverLayer.h"
#include "screens/DelayLayer.h"
#include "screens/DiscoLayer.h"
#include "screens/GEQLayer.h"
#include "screens/HWLLayer.h"
#include "screens/HelpLayer.h"
#include "screens/HomeLayer.h"
#include "screens/InputOutputMeterLayer.h"
#include "screens/LimiterLayer.h"
#include "screens/PEQLayer.h"
#include "screens/RTALayer.h"
#include "screens/SignalGeneratorLayer.h"
#include "screens/StartLayer.h"
#include "screens/SubHarmonicSynthLayer.h"
#include "shell/MenuBarLayer.h"
#include "wizard/FTPFileManager.h"
#include "wizard/WizardLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace kx9test;

namespace {

template <class Screen>
bool isA(ShellScreen* screen)
{
    return dynamic_cast<Screen*>(screen) != nullptr;
}

TEST(ProgramWiring, TheLibraryFindsItsRootsWhenDiscoveryIsEntered)
{
    kx9test::HeadlessStage stage;
    cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
    cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
    const ShellServices services = programServices();
    // Every menu state from 1 to 20 makes a screen of its own class; numbers outside the menu make none.
    const std::map<int, std::function<bool(ShellScreen*)>> built = {
        {1, isA<StartLayer>},            {2, isA<DiscoLayer>},       {3, isA<HomeLayer>},
        {4, isA<HelpLayer>},             {5, isA<UtilitiesLayer>},   {6, isA<PresetLayer>},
        {7, isA<InputOutputMeterLayer>}, {8, isA<PEQLayer>},         {9, isA<GEQLayer>},
        {10, isA<HWLLayer>},             {11, isA<RTALayer>},        {12, isA<SignalGeneratorLayer>},
        {13, isA<SubHarmonicSynthLayer>}, {14, isA<CompressorLayer>}, {15, isA<DelayLayer>},
        {16, isA<CrossoverLayer>},       {17, isA<PEQLayer>},        {18, isA<LimiterLayer>},
        {19, isA<DelayLayer>},           {20, isA<WizardLayer>},
    };
    for (int state = 0; state <= 21; ++state) {
        ShellScreen* const screen = services.createScreen(state);
        const auto it = built.find(state);
        if (it == built.end())
            EXPECT_EQ(nullptr, screen) << state;
        else
            EXPECT_TRUE(it->second(screen)) << state;
    }
    ASSERT_TRUE(services.prepareLibrary);
    services.prepareLibrary();
    EXPECT_EQ(std::string(KX9_SOURCE_DIR) + "/Resources/data/", FTPFileManager::instance().resourceRoot());
    EXPECT_FALSE(FTPFileManager::instance().writableRoot().empty());
    EXPECT_FALSE(services.libraryBusy());
    cocos2d::CCFileUtils::purgeFileUtils();
}

class FirmwareHooks : public UnitOnSim {
};

TEST_F(FirmwareHooks, TheEndOfAnUploadRebootsTheUnitAndReturnsToTheStartScreen)
{
    installFirmwareHooks();
    stage->show(5);
    ASSERT_EQ(5, scene->menuState());
    scene->lockMenuBar(true);
    ASSERT_EQ("No", sim.value(R"(\\Node\SV\Reboot)"));

    // There is no image to upload: the worker fails at once and still asks
    // for the reboot as it ends.
    ::testing::internal::CaptureStdout();
    FirmwareUpdate::instance().startPhase(FirmwareUpdate::kPhaseUpload);
    FirmwareUpdate::instance().joinWorker();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(5, scene->menuState()); // nothing happens outside the frame loop

    ASSERT_TRUE(framesUntil([&] { return sim.value(R"(\\Node\SV\Reboot)") == "Yes"; }));
    EXPECT_EQ(1, scene->menuState());
    EXPECT_FALSE(scene->menuBar()->isLocked());
}

} // namespace
