// What the program entry connects: the library manager's paths before the
// discovery screen, its busy flag, and the firmware service's hooks, whose
// reboot request crosses from the upload worker to the main loop and reaches
// the simulated unit.

#include "tests/framework/HeadlessStage.h"
#include "tests/servers/ServerProcess.h"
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

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// The unit on the simulated unit's address: its control protocol from the
// simulated unit, its file store from the FTP server; the cloud store from
// the HTTP server.
class FirmwareHooks : public UnitOnSim {
protected:
    FirmwareHooks()
    {
        installFirmwareHooks();
        for (const char* folder : {"unit", "cloud/tl-kx9-update", "cloud/images"})
            std::filesystem::create_directories(dir.file(folder));
        cloud = ServerProcess::http(dir.file("cloud"), dir.file("http.log"));
        write("cloud/images/kx9.img", std::string(200000, 'k'));
        write("cloud/tl-kx9-update/update.xml",
              "<xml><config><V Name=\"ktz\"><Product Name=\"KX9 Firmware\"><Revision Version=\"2.2.0.0\" ImageUrl=\"http://" +
                  cloud->hostPort() + "/images/kx9.img\"/></Product></V></config></xml>");
        service.setCloudHost(cloud->hostPort());
    }
    ~FirmwareHooks() override
    {
        service.joinWorker();
        service.setShellHooks({});
    }

    void write(const std::string& relative, const std::string& bytes) const
    {
        std::ofstream(dir.file(relative), std::ios::binary) << bytes;
    }
    // Runs a phase to its end while the frames go on, as the program does.
    bool run(int phase)
    {
        service.startPhase(phase);
        return framesUntil([&] { return service.joinWorkerIfFinished(); }, std::chrono::seconds(20));
    }
    std::vector<std::string> reboots(std::uint64_t from) { return setsOf(from, R"(\Node\SV\Reboot)"); }

    FirmwareUpdate& service = FirmwareUpdate::instance();
    std::unique_ptr<ServerProcess> cloud;
    std::unique_ptr<ServerProcess> fileStore;
};

TEST_F(FirmwareHooks, OnlyAnUploadTheUnitConfirmedRebootsItAndReturnsToTheStartScreen)
{
    stage->show(5);
    ASSERT_EQ(5, scene->menuState());
    scene->lockMenuBar(true);
    const std::uint64_t from = sim.receivedCount();

    // Nothing downloaded, and no file store on the unit: the uploads fail,
    // and the unit is left alone.
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(run(FirmwareUpdate::kPhaseUpload));
    ASSERT_TRUE(run(FirmwareUpdate::kPhaseCheck));
    ASSERT_TRUE(run(FirmwareUpdate::kPhaseDownload));
    ASSERT_TRUE(run(FirmwareUpdate::kPhaseUpload));
    settle();
    EXPECT_TRUE(reboots(from).empty());
    EXPECT_EQ("No", sim.value(R"(\\Node\SV\Reboot)"));
    EXPECT_EQ(5, scene->menuState());
    EXPECT_TRUE(scene->menuBar()->isLocked());

    // The unit takes the image and confirms it: the reboot goes to it.
    fileStore = ServerProcess::ftp(dir.file("unit"), dir.file("ftp.log"), 21, sim.address());
    ASSERT_TRUE(run(FirmwareUpdate::kPhaseCheck));
    ASSERT_TRUE(run(FirmwareUpdate::kPhaseDownload));
    service.startPhase(FirmwareUpdate::kPhaseUpload);
    ASSERT_TRUE(framesUntil([&] { return sim.value(R"(\\Node\SV\Reboot)") == "Yes"; }, std::chrono::seconds(20)));
    ::testing::internal::GetCapturedStdout();
    // The start screen follows once the screen holding the user has let go.
    EXPECT_EQ(MainScene::RebootOutcome::kWritten, scene->takeRebootOutcome());
    EXPECT_EQ(1, scene->requestedMenuState());
    scene->lockMenuBar(false);
    SceneStage::tick();
    EXPECT_EQ(1, scene->menuState());
    EXPECT_FALSE(scene->menuBar()->isLocked());
    settle();
    EXPECT_EQ(1u, reboots(from).size());
    const std::vector<std::string> ftpLog = readLines(dir.file("ftp.log"));
    EXPECT_EQ(1, std::count(ftpLog.begin(), ftpLog.end(), "received updKX9Tar.kx9part 200000"));
}

} // namespace
