// The program's end as the entry makes it after its loop: the workers of the
// firmware service and of the library stop and are joined within a bound
// before the scene (and, after it, the process's statics) goes; a worker that
// does not end in time ends the process at once rather than be left running
// under what is being destroyed. A program of its own: the library manager
// and the firmware service are the process's, and these tests leave them
// mid-phase.

#include "tests/device/TempDir.h"
#include "tests/servers/ServerProcess.h"

#include "maintenance/FirmwareUpdate.h"
#include "maintenance/FirmwareUpdateListener.h"
#include "proj.linux/ProgramWiring.h"
#include "shell/AppDelegate.h"
#include "shell/MainScene.h"
#include "shell/PanelLoader.h"
#include "wizard/FTPFileManager.h"
#include "wizard/UnitCleanUpRecord.h"

#include "framework/CCDirector.h"
#include "framework/CCEGLView.h"
#include "framework/CCFileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace kx9test;
using namespace std::chrono_literals;

namespace {

bool logged(const std::string& path) { return !readLines(path).empty(); }

// The program's resources and layout, its settings in `dir`, a window of none.
void headlessProgramIn(const TempDir& dir)
{
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    files->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
    files->setWritablePath(dir.file("") + "/");
    PanelLoader::instance()->setDesignSize(cocos2d::CCSize(1024.f, 768.f));
    cocos2d::CCEGLView::createHeadless(1024.f, 768.f);
}

// A cloud store and a unit that take the connection and never answer, with
// the transfers' own limits as they are in the program (tens of seconds):
// both workers are under way when the loop ends.
TEST(ProgramEnd, TheWorkersEndWithinTheBoundBeforeTheSceneGoes)
{
    TempDir dir;
    headlessProgramIn(dir);
    const auto cloud = ServerProcess::silent(0, "", dir.file("cloud.log"));
    const auto unit = ServerProcess::silent(21, "", dir.file("unit.log"));

    AppDelegate application(programServices());
    ASSERT_TRUE(application.applicationDidFinishLaunching());
    cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
    ASSERT_NE(nullptr, application.mainScene());

    FirmwareUpdate& firmware = FirmwareUpdate::instance();
    firmware.setCloudHost(cloud->hostPort());
    firmware.startPhase(FirmwareUpdate::kPhaseCheck);
    FTPFileManager& library = FTPFileManager::instance();
    library.initPaths();
    library.setUnitAddressSource([address = unit->address()] { return address; });
    ASSERT_TRUE(library.scan({}, {}, {}));
    // The library's pump, as the wizard screen runs it, until its listing of
    // the unit waits on the unit.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!(logged(dir.file("cloud.log")) && logged(dir.file("unit.log"))) &&
           std::chrono::steady_clock::now() < deadline) {
        library.runQueuedActions();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(logged(dir.file("cloud.log")));
    ASSERT_TRUE(logged(dir.file("unit.log")));
    EXPECT_FALSE(firmware.joinWorkerIfFinished());
    EXPECT_TRUE(library.transferRunning());

    ::testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    cocos2d::CCDirector::purgeSharedDirector(); // the loop's end, as the application's run makes it
    // Had a worker not ended, the process would end here with 3.
    const int result = endProgram(application, 3, 3s);
    const auto took = std::chrono::steady_clock::now() - start;
    ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(3, result);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2500);
    EXPECT_TRUE(firmware.joinWorkerIfFinished()); // joined: none left
    EXPECT_FALSE(library.transferRunning());
    EXPECT_EQ(nullptr, application.mainScene());
    EXPECT_EQ(nullptr, MainScene::instance());

    library.setUnitAddressSource({});
    cocos2d::CCEGLView::purgeSharedOpenGLView();
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath("");
}

// The program ends while the firmware upload stores the image under its own
// name (the unit refused the rename) and the unit answers nothing more: the
// upload's clean-up runs into its bound, and the end still keeps its deadline
// without ending the process. The cut image is noted for the next upload to
// that unit.
TEST(ProgramEnd, AnUploadsCleanUpKeepsTheDeadline)
{
    TempDir dir;
    headlessProgramIn(dir);
    for (const char* folder : {"cloud/tl-kx9-update", "cloud/images", "unit"})
        std::filesystem::create_directories(dir.file(folder));
    const auto cloud = ServerProcess::http(dir.file("cloud"), dir.file("http.log"));
    const auto unit = ServerProcess::ftp(dir.file("unit"), dir.file("ftp.log"), 21, "", dir.file("ftp.faults"));
    std::ofstream(dir.file("cloud/images/kx9.img")) << std::string(300000, 'k');
    std::ofstream(dir.file("cloud/tl-kx9-update/update.xml"))
        << "<xml><config><Vendor Name=\"ktz\"><Product Name=\"KX9 Firmware\"><Revision Version=\"9.0\" ImageUrl=\"http://"
        << cloud->hostPort() << "/images/kx9.img\"/></Product></Vendor></config></xml>";

    AppDelegate application(programServices());
    ASSERT_TRUE(application.applicationDidFinishLaunching());
    cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
    FirmwareUpdate& firmware = FirmwareUpdate::instance();
    FirmwareUpdate::ShellHooks hooks;
    hooks.currentNodePath = [address = unit->address()] { return address; };
    hooks.currentFirmwareVersionText = [] { return std::string("1.0"); };
    firmware.setShellHooks(hooks);
    firmware.setCloudHost(cloud->hostPort());
    firmware.startPhase(FirmwareUpdate::kPhaseCheck);
    firmware.joinWorker();
    firmware.startPhase(FirmwareUpdate::kPhaseDownload);
    firmware.joinWorker();
    const std::vector<std::string> faults = {"refuse RNFR", "stall STOR 100000 updKX9Tar"};
    writeFtpFaults(dir.file("ftp.faults"), faults);
    firmware.startPhase(FirmwareUpdate::kPhaseUpload);
    const auto storing = [&] {
        const std::vector<std::string> log = readLines(dir.file("ftp.log"));
        return std::find(log.begin(), log.end(), "STOR updKX9Tar") != log.end();
    };
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!storing() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(storing());
    std::vector<std::string> silent = faults;
    silent.insert(silent.end(), {"hold DELE", "hold USER"});
    writeFtpFaults(dir.file("ftp.faults"), silent);

    ::testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    cocos2d::CCDirector::purgeSharedDirector();
    // Had the worker not ended, the process would end here with 3.
    EXPECT_EQ(3, endProgram(application, 3, 3s));
    const auto took = std::chrono::steady_clock::now() - start;
    ::testing::internal::GetCapturedStdout();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 3000);
    EXPECT_TRUE(firmware.joinWorkerIfFinished());
    EXPECT_EQ((std::vector<std::string>{"updKX9Tar", "updKX9Tar.kx9part"}),
              UnitCleanUpRecord::in(dir.file("") + "/").names("ftp://" + unit->address() + "/"));

    firmware.setShellHooks({});
    cocos2d::CCEGLView::purgeSharedOpenGLView();
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath("");
}

// Keeps the firmware worker that reports a failure from ever returning.
class HoldingListener final : public FirmwareUpdateListener {
public:
    void updateProgress(int) override {}
    void updateNeeded(bool, std::string) override {}
    void networkError() override
    {
        holding = true;
        std::this_thread::sleep_for(60s);
    }

    std::atomic<bool> holding{false};
};

// A worker that cannot end in time holds neither the end nor anything under
// it: the process ends at once, with the loop's result.
TEST(ProgramEndDeathTest, AWorkerThatDoesNotEndInTimeEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    EXPECT_EXIT(
        {
            cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(dir.file("") + "/");
            HoldingListener listener;
            FirmwareUpdate& firmware = FirmwareUpdate::instance();
            firmware.addListener(&listener);
            firmware.setCloudHost("127.0.0.1:9"); // nothing listens: the check fails at once
            firmware.startPhase(FirmwareUpdate::kPhaseCheck);
            while (!listener.holding)
                std::this_thread::sleep_for(5ms);
            AppDelegate application;
            endProgram(application, 7, 200ms);
            std::exit(0);
        },
        ::testing::ExitedWithCode(7), "did not end within 200 ms");
}

} // namespace
