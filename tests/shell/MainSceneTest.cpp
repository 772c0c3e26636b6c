// The main scene's frame update on a headless stage: the order of its steps,
// screen switches in the next update with the old screen gone before the new
// one is made, the back and menu keys per screen, the connection check, the
// help screen's return point, the wizard's pages and the menu bar lock, the
// hold while the library transfers, and the reboot request handed over from
// a worker thread.

#include "tests/shell/SceneFixture.h"

#include "shell/MenuBarLayer.h"
#include "widgets/ControlRegistry.h"
#include "widgets/ShellContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace kx9test;
using ::testing::ElementsAre;

namespace {

class MainSceneTest : public ::testing::Test {
protected:
    MainSceneTest()
    {
        manager.onProcess = [this](const std::string&) { log.push_back("poll"); };
    }

    // Starts the scene and connects the unit; the start screen is shown.
    MainScene& started()
    {
        MainScene& scene = stage.start();
        stage.connect(SceneStage::kNode);
        link = manager.link(SceneStage::kNode);
        SceneStage::tick();
        return scene;
    }
    int children(int zOrder)
    {
        int count = 0;
        cocos2d::CCArray* all = stage.scene().getChildren();
        for (unsigned int i = 0; i < all->count(); ++i)
            count += static_cast<cocos2d::CCNode*>(all->objectAtIndex(i))->getZOrder() == zOrder ? 1 : 0;
        return count;
    }
    RecordingScreen* screen() { return dynamic_cast<RecordingScreen*>(stage.scene().currentLayer()); }

    Log log;
    LoginManager manager;
    SceneStage stage{log, manager};
    std::shared_ptr<LoginDevice> link;
};

TEST_F(MainSceneTest, TheFirstUpdateShowsTheStartScreenAboveTheBackgroundAndBelowTheMenuBar)
{
    MainScene& scene = stage.start();
    EXPECT_EQ(&scene, MainScene::instance());
    EXPECT_EQ(0, scene.menuState());
    EXPECT_EQ(nullptr, scene.currentLayer());
    EXPECT_EQ(1, children(1000)); // the background
    EXPECT_EQ(1, children(4000)); // the menu bar
    EXPECT_EQ(-1, scene.presetNumber());
    EXPECT_EQ(104u, scene.wizardStateIds().size());

    SceneStage::tick();
    EXPECT_THAT(log, ElementsAre("create 1", "build 1", "bind 1"));
    EXPECT_EQ(1, scene.menuState());
    ASSERT_NE(nullptr, screen());
    EXPECT_EQ(2000, screen()->getZOrder());
    EXPECT_EQ(&scene, screen()->getParent());
    // Touch handling is switched on at the start of every frame.
    EXPECT_FALSE(screen()->isTouchEnabled());
    SceneStage::tick();
    EXPECT_TRUE(screen()->isTouchEnabled());
}

TEST_F(MainSceneTest, OneFrameRunsItsStepsInOrderAndTheOldScreenIsGoneBeforeTheNextIsMade)
{
    MainScene& scene = started();
    stage.show(5);
    RefreshProbe probe(&log);
    AC2GuiControl::controlRegistry().add(&probe);
    // A configuration change while a preset is known asks for a refresh.
    scene.onCurrentPreset(4);
    scene.onLoadedConfig("AUDIOPATH,CLASS,TessalineGEQ,StereoGEQ,NumChans,2");
    ASSERT_TRUE(scene.refreshRequested());
    link->receiveLine("subr \"\\\\Storage\\Presets\\SV\\Name_4\\$\" \"Main Hall\"\n");

    scene.setMenuState(7);
    EXPECT_EQ(5, scene.menuState()); // carried out in the next update, not here
    log.clear();
    SceneStage::tick();
    EXPECT_THAT(log, ElementsAre("poll", "unbind 5", "teardown 5", "destroy 5", "create 7", "build 7", "bind 7",
                                 "refresh"));
    EXPECT_EQ(7, scene.menuState());
    EXPECT_FALSE(scene.refreshRequested());
    EXPECT_EQ("Main Hall", scene.presetName()); // delivered by the poll at the start of the frame
    AC2GuiControl::controlRegistry().remove(&probe);
}

TEST_F(MainSceneTest, RequestsAreOverwritesAndAnUnchangedRequestCausesNoSwitch)
{
    MainScene& scene = started();
    stage.show(5);
    log.clear();
    scene.setMenuState(6);
    scene.setMenuState(5); // the last request before the update wins
    SceneStage::tick();
    EXPECT_TRUE(withoutPolls(log).empty());

    // A variant alone rebuilds the same screen from scratch.
    scene.setMenuSubState(2);
    SceneStage::tick();
    EXPECT_THAT(withoutPolls(log), ElementsAre("unbind 5", "teardown 5", "destroy 5", "create 5", "build 5", "bind 5"));
    EXPECT_EQ(2, scene.menuSubState());
}

TEST_F(MainSceneTest, AMenuStateWithoutAScreenShowsNoneAndARealOneLaterWorks)
{
    MainScene& scene = started();
    stage.show(21);
    EXPECT_EQ(21, scene.menuState());
    EXPECT_EQ(nullptr, scene.currentLayer());
    EXPECT_EQ(0, children(2000));
    stage.noScreen.insert(6);
    stage.show(6);
    EXPECT_EQ(nullptr, scene.currentLayer());
    stage.show(3);
    ASSERT_NE(nullptr, screen());
    EXPECT_EQ(3, screen()->number);
}

struct KeyCase {
    int screen;
    bool back; // else the menu key
    int expectedRequest;
    bool ends;
};

TEST_F(MainSceneTest, BackAndMenuKeysPerScreen)
{
    // Ending the program cannot be undone: those cases come last.
    const KeyCase cases[] = {
        {3, true, 2, false},  {5, true, 3, false},  {7, true, 3, false},  {19, true, 3, false},
        {1, false, 1, false}, {2, false, 2, false}, {3, false, 3, false}, {6, false, 3, false},
        {20, false, 3, false}, {2, true, 2, true},  {1, true, 1, true},
    };
    MainScene& scene = started();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen) + (c.back ? " back" : " menu"));
        stage.show(c.screen);
        ASSERT_EQ(c.screen, scene.menuState());
        if (c.back)
            scene.setBackKeyPressed();
        else
            scene.setMenuKeyPressed();
        SceneStage::tick();
        EXPECT_EQ(c.expectedRequest, scene.requestedMenuState());
        EXPECT_EQ(c.ends, SceneStage::director()->isEndRequested());
        // The request of the back key is carried out in the frame after; the
        // menu key's in the same frame.
        if (!c.back) {
            EXPECT_EQ(c.expectedRequest, scene.menuState());
        }
        SceneStage::tick();
        EXPECT_EQ(c.expectedRequest, scene.menuState());
    }
}

// A screen that locks the bar (the firmware update's) holds the user: the
// keys are ignored and forgotten, a touch on the bar is left to the screen,
// requests for another screen wait until it lets go, and only a lost login
// leaves it at once.
TEST_F(MainSceneTest, AScreenThatHoldsTheUserIsLeftOnlyForALostLogin)
{
    MainScene& scene = started();
    stage.show(6);
    scene.lockMenuBar(true);
    log.clear();
    const auto barTouch = [&](float x) {
        cocos2d::CCTouch touch;
        touch.setTouchInfo(0, x, 10.f);
        return scene.menuBar()->ccTouchBegan(&touch, nullptr);
    };
    struct Way {
        const char* what;
        std::function<void()> take;
    };
    const Way ways[] = {
        {"the back key", [&] { scene.setBackKeyPressed(); }},
        {"the menu key", [&] { scene.setMenuKeyPressed(); }},
        {"the bar's home button", [&] { EXPECT_FALSE(barTouch(640.f)); }},
        {"the bar's help button", [&] { EXPECT_FALSE(barTouch(1024.f - 130.f)); }},
        {"the bar's meters button", [&] { EXPECT_FALSE(barTouch(1023.f)); }},
    };
    for (const Way& way : ways) {
        way.take();
        SceneStage::tick(2);
        EXPECT_EQ(6, scene.menuState()) << way.what;
        EXPECT_EQ(6, scene.requestedMenuState()) << way.what;
    }
    // Requests from elsewhere wait, a variant's too.
    scene.setMenuSubState(2);
    SceneStage::tick(2);
    scene.setMenuState(7);
    SceneStage::tick(2);
    EXPECT_EQ(6, scene.menuState());
    EXPECT_TRUE(withoutPolls(log).empty()); // the screen was never left
    EXPECT_TRUE(scene.menuBar()->isLocked());

    // Let go: the waiting request is carried out, the keys were forgotten.
    scene.lockMenuBar(false);
    SceneStage::tick();
    EXPECT_EQ(7, scene.menuState());
    EXPECT_EQ(2, scene.menuSubState());
    SceneStage::tick();
    EXPECT_EQ(7, scene.menuState());
    // And the keys work again.
    scene.setMenuKeyPressed();
    SceneStage::tick();
    EXPECT_EQ(3, scene.menuState());

    // A lost login leaves at once, and the switch ends the hold.
    scene.lockMenuBar(true);
    link->loginState = 1;
    SceneStage::tick();
    EXPECT_EQ(2, scene.menuState());
    EXPECT_FALSE(scene.menuBar()->isLocked());
}

TEST_F(MainSceneTest, ALostLoginSendsTheUserToDiscoveryWithinOneFrameAboveScreenTwo)
{
    MainScene& scene = started();
    stage.show(8);
    log.clear();
    link->loginState = 1;
    SceneStage::tick();
    EXPECT_EQ(2, scene.menuState());
    EXPECT_THAT(log, ElementsAre("poll", "unbind 8", "teardown 8", "destroy 8", "prepare library", "create 2",
                                 "build 2", "bind 2"));
    // On discovery (and start) the check does nothing.
    SceneStage::tick(3);
    EXPECT_EQ(2, scene.menuState());

    link->loginState = 0;
    stage.show(4);
    link->loginState = 2; // refused
    SceneStage::tick();
    EXPECT_EQ(2, scene.menuState());

    stage.show(1);
    SceneStage::tick();
    EXPECT_EQ(1, scene.menuState());
}

// What the screen shown when the login is lost says the loss left undone
// reaches the discovery screen that follows, and only that one.
TEST_F(MainSceneTest, TheNoteOfTheScreenALostLoginLeftReachesTheDiscoveryThatFollows)
{
    MainScene& scene = started();
    stage.lostNotes[5] = "an update left undone";
    struct Case {
        const char* what;
        int shown;        // the screen shown when the login goes
        bool lost;        // false: the user chose discovery
        const char* note; // what discovery is told
    };
    const Case cases[] = {
        {"a screen with a note", 5, true, "an update left undone"},
        {"a screen without one", 8, true, ""},
        {"discovery chosen on a screen with a note", 5, false, ""},
    };
    for (const Case& c : cases) {
        link->loginState = 0;
        stage.show(c.shown);
        if (c.lost)
            link->loginState = 1;
        else
            scene.setMenuState(MainScene::kDiscoveryScreen);
        SceneStage::tick();
        ASSERT_EQ(MainScene::kDiscoveryScreen, scene.menuState()) << c.what;
        EXPECT_EQ(c.lost, scene.discoveryAfterLostLink()) << c.what;
        EXPECT_EQ(c.note, scene.lostLoginNote()) << c.what;
    }
}

TEST_F(MainSceneTest, WithoutAnyUnitEveryScreenAboveTwoFallsBackToDiscovery)
{
    MainScene& scene = stage.start();
    SceneStage::tick();
    stage.show(3);
    EXPECT_EQ(3, scene.menuState());
    SceneStage::tick();
    EXPECT_EQ(2, scene.menuState());
}

TEST_F(MainSceneTest, TheTuningsPageHoldsEverySwitchWhileTheLibraryIsBusy)
{
    MainScene& scene = started();
    stage.show(20, 0, 102);
    ASSERT_EQ(102, scene.wizardSubState());
    // The program's own page: the bar answers while no job runs.
    EXPECT_FALSE(scene.menuBar()->isLocked());
    stage.libraryBusy = true;
    SceneStage::tick();
    EXPECT_TRUE(scene.menuBar()->isLocked());
    // The keys are refused, not kept for later.
    scene.setMenuKeyPressed();
    scene.setBackKeyPressed();
    link->loginState = 1;
    log.clear();
    SceneStage::tick(3);
    EXPECT_EQ(2, scene.requestedMenuState()); // noticed
    EXPECT_EQ(20, scene.menuState());         // but not carried out
    EXPECT_THAT(log, ElementsAre("poll", "poll", "poll"));
    stage.libraryBusy = false;
    SceneStage::tick();
    EXPECT_EQ(2, scene.menuState());

    // Once the job has ended the bar answers again, and the menu key leads home.
    link->loginState = 0;
    stage.show(20, 0, 102);
    stage.libraryBusy = true;
    SceneStage::tick();
    scene.setMenuKeyPressed();
    SceneStage::tick();
    stage.libraryBusy = false;
    SceneStage::tick(2);
    EXPECT_EQ(20, scene.menuState()); // the press made while the job ran is gone
    EXPECT_FALSE(scene.menuBar()->isLocked());
    scene.setMenuKeyPressed();
    SceneStage::tick(2);
    EXPECT_EQ(3, scene.menuState());
}

TEST_F(MainSceneTest, HelpReturnsToTheScreenAndWizardPageItWasOpenedFrom)
{
    MainScene& scene = started();
    stage.show(7);
    stage.show(4);
    EXPECT_EQ(7, scene.returnMenuState());
    // A variant change on help rebuilds help and keeps the first return point.
    scene.setMenuSubState(1);
    SceneStage::tick();
    EXPECT_EQ(4, scene.menuState());
    EXPECT_EQ(7, scene.returnMenuState());
    scene.setBackKeyPressed();
    SceneStage::tick(2);
    EXPECT_EQ(7, scene.menuState());

    stage.show(20, 0, 104);
    stage.show(4);
    EXPECT_EQ(20, scene.returnMenuState());
    EXPECT_EQ(104, scene.returnWizardSubState());
    EXPECT_EQ(0, scene.wizardSubState());
    scene.returnFromHelp();
    SceneStage::tick();
    EXPECT_EQ(20, scene.menuState());
    EXPECT_EQ(104, scene.wizardSubState());

    // Outside help the return does nothing.
    scene.returnFromHelp();
    EXPECT_EQ(20, scene.requestedMenuState());
}

TEST_F(MainSceneTest, WizardPagesLockTheMenuBarAndTheWizardOpensOnItsMenu)
{
    MainScene& scene = started();
    stage.show(20);
    EXPECT_EQ(103, scene.wizardSubState());
    EXPECT_EQ(103, scene.requestedWizardSubState());
    EXPECT_FALSE(scene.menuBar()->isLocked());

    log.clear();
    scene.setWizardSubState(86); // a page change alone rebuilds the wizard screen
    SceneStage::tick();
    EXPECT_THAT(withoutPolls(log), ElementsAre("unbind 20", "teardown 20", "destroy 20", "create 20", "build 20", "bind 20"));
    EXPECT_TRUE(scene.menuBar()->isLocked());
    scene.setBackKeyPressed();
    SceneStage::tick();
    EXPECT_EQ(20, scene.requestedMenuState());
    scene.setMenuKeyPressed(); // refused as the back key is
    SceneStage::tick();
    EXPECT_EQ(20, scene.requestedMenuState());

    stage.show(20, 0, 105);
    EXPECT_FALSE(scene.menuBar()->isLocked());
    stage.show(3);
    EXPECT_EQ(0, scene.wizardSubState());
    // Outside the wizard a page request alone switches nothing.
    scene.setWizardSubState(50);
    SceneStage::tick();
    EXPECT_EQ(3, scene.menuState());
}

TEST_F(MainSceneTest, AScreenThatFailsToBuildIsDroppedAndOneThatFailsToLetGoStillLeaves)
{
    MainScene& scene = started();
    stage.failBuild.insert(9);
    stage.show(9);
    EXPECT_EQ(9, scene.menuState());
    EXPECT_EQ(nullptr, scene.currentLayer());
    EXPECT_EQ(0, children(2000));
    // The dropped screen was freed with the frame's pool.
    EXPECT_EQ("destroy 9", withoutPolls(log).back());

    stage.failTeardown.insert(10);
    stage.show(10);
    log.clear();
    stage.show(11);
    EXPECT_THAT(withoutPolls(log), ElementsAre("unbind 10", "teardown 10", "destroy 10", "create 11", "build 11", "bind 11"));
    EXPECT_EQ(1, children(2000));
}

// The update's screen holds the user until it has shown the outcome, which
// it reads from the scene; the start screen follows once it lets go.
TEST_F(MainSceneTest, TheRebootRequestOfAWorkerIsCarriedOutByTheNextUpdate)
{
    MainScene& scene = started();
    stage.show(5);
    scene.lockMenuBar(true);
    manager.sent(SceneStage::kNode);
    std::thread worker([this] { MainScene::requestRebootFromWorker(SceneStage::kNode, link->loginNumber()); });
    worker.join();
    EXPECT_EQ(5, scene.requestedMenuState()); // nothing touched from the worker
    EXPECT_TRUE(scene.menuBar()->isLocked());
    EXPECT_TRUE(scene.rebootRequestWaiting());
    EXPECT_EQ(MainScene::RebootOutcome::kNone, scene.takeRebootOutcome());

    SceneStage::tick();
    EXPECT_THAT(manager.sent(SceneStage::kNode), ElementsAre("set \"\\\\Node\\SV\\Reboot\\$\" \"Yes\""));
    EXPECT_FALSE(scene.rebootRequestWaiting());
    EXPECT_EQ(1, scene.requestedMenuState());
    EXPECT_EQ(5, scene.menuState()); // held until the screen has shown the outcome
    EXPECT_EQ(MainScene::RebootOutcome::kWritten, scene.takeRebootOutcome());
    EXPECT_EQ(MainScene::RebootOutcome::kNone, scene.takeRebootOutcome()); // read once
    scene.lockMenuBar(false);
    SceneStage::tick();
    EXPECT_EQ(1, scene.menuState());
    EXPECT_FALSE(scene.menuBar()->isLocked());
    SceneStage::tick();
    EXPECT_TRUE(manager.sent(SceneStage::kNode).empty()); // once
}

// Only the unit that received the image may be rebooted, and only in the
// login in which the upload began: an upload can outlast the user's stay
// with the unit, and a unit lost meanwhile may be logged in to again.
TEST_F(MainSceneTest, ARebootGoesOnlyToTheUnitThatReceivedTheImageInTheLoginOfTheUpload)
{
    const std::string other = "10.0.0.8";
    struct Case {
        const char* what;
        std::string requestedFor; // the address the upload used
        std::string current;      // the unit current when the request is handled
        int loginState;           // of the unit that received the image
        std::uint64_t loginThen;  // the login the upload served (the unit's login now is 1)
        bool rebooted;
    };
    const Case cases[] = {
        {"the unit still logged in", SceneStage::kNode, SceneStage::kNode, 0, 1, true},
        {"the user went on to another unit", SceneStage::kNode, other, 0, 1, false},
        {"the unit's login pending again", SceneStage::kNode, SceneStage::kNode, 1, 1, false},
        {"the unit's login refused", SceneStage::kNode, SceneStage::kNode, 2, 1, false},
        {"an upload without an address", "", SceneStage::kNode, 0, 1, false},
        {"the unit logged in to again since", SceneStage::kNode, SceneStage::kNode, 0, 7, false},
        {"an upload begun without a login", SceneStage::kNode, SceneStage::kNode, 0, 0, false},
    };
    MainScene& scene = started();
    stage.connect(other);
    for (const Case& c : cases) {
        stage.connect(c.current);
        link->loginState = c.loginState;
        stage.show(5);
        scene.lockMenuBar(true);
        manager.sent(SceneStage::kNode);
        manager.sent(other);

        ::testing::internal::CaptureStderr();
        std::thread worker([&] { MainScene::requestRebootFromWorker(c.requestedFor, c.loginThen); });
        worker.join();
        SceneStage::tick();
        const std::string diagnostic = ::testing::internal::GetCapturedStderr();

        const std::vector<std::string> reboot = {"set \"\\\\Node\\SV\\Reboot\\$\" \"Yes\""};
        EXPECT_EQ(c.rebooted ? reboot : std::vector<std::string>(), manager.sent(SceneStage::kNode)) << c.what;
        EXPECT_TRUE(manager.sent(other).empty()) << c.what;
        if (c.rebooted) {
            EXPECT_EQ(MainScene::kStartScreen, scene.requestedMenuState()) << c.what;
            EXPECT_EQ(MainScene::RebootOutcome::kWritten, scene.takeRebootOutcome()) << c.what;
        } else {
            EXPECT_NE(MainScene::kStartScreen, scene.requestedMenuState()) << c.what;
            EXPECT_EQ(MainScene::RebootOutcome::kRefused, scene.takeRebootOutcome()) << c.what;
            EXPECT_NE(std::string::npos, diagnostic.find(c.requestedFor + " that received the new firmware")) << c.what;
            EXPECT_NE(std::string::npos, diagnostic.find("is not asked to reboot")) << c.what;
        }
        scene.lockMenuBar(false);
        link->loginState = 0;
    }
}

// The scene's end: the workers of the layers above are stopped first, then
// the screen is taken down while the scene still stands; a worker handing
// over a reboot meanwhile never reaches the scene being destroyed.
TEST(MainSceneEnd, TheWorkersStopFirstThenTheScreenGoesAndNoHandOverReachesTheScene)
{
    Log log;
    LoginManager manager;
    std::atomic<bool> handingOver{true};
    std::thread worker;
    {
        SceneStage stage(log, manager);
        ShellServices services;
        services.endWorkers = [&] {
            log.push_back("end workers");
            return true;
        };
        MainScene& scene = stage.start(std::move(services));
        stage.connect(SceneStage::kNode);
        SceneStage::tick();
        stage.show(6);
        ASSERT_EQ(6, scene.menuState());
        log.clear();
        worker = std::thread([&] {
            while (handingOver.load())
                MainScene::requestRebootFromWorker(SceneStage::kNode, 1);
        });
    }
    handingOver = false;
    if (worker.joinable())
        worker.join();
    EXPECT_THAT(withoutPolls(log), ElementsAre("end workers", "unbind 6", "teardown 6", "destroy 6"));
    EXPECT_EQ(nullptr, MainScene::instance());
}

TEST_F(MainSceneTest, TheShellContextReadsTheSceneWhileItExists)
{
    MainScene& scene = started();
    stage.show(17, 2);
    scene.onLoadedConfig("AUDIOPATH,CLASS,TessalineCrossover,Crossover,NumBands,2,MonoSub,1,"
                         "AUDIOPATH,Crossover,CLASS,TessalinePEQ,High Outputs PEQ,PEQType,1");
    const ShellContext& context = shellContext();
    EXPECT_EQ(1, context.deviceKind());
    EXPECT_EQ(17, context.menuState());
    EXPECT_EQ(2, context.menuSubState());
    EXPECT_EQ(4, context.outputConfig());
    EXPECT_EQ(3, context.peqTypeHigh());
    EXPECT_EQ(0, context.peqTypeMid());
    PanelLoader::instance()->setDeviceKind(PanelLoader::kMobile);
    EXPECT_EQ(0, shellContext().deviceKind());
    PanelLoader::instance()->setDeviceKind(PanelLoader::kTablet);
}

} // namespace
