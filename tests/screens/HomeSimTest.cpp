// The home screen against the simulated unit, built from the shipped "Home"
// panel: the picture follows the unit's topology, each module block shows
// the module's state on the unit, a touch on a block opens its screen with
// its variant, and a firmware offer from the worker thread is shown by the
// screen's own update.

#include "tests/screens/ScreenServices.h"
#include "tests/shell/UnitSimFixture.h"

#include "screens/HomeLayer.h"
#include "screens/HomeModule.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Dialog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <thread>

using namespace kx9test;

namespace {

const std::string kConfig = R"(\\Node\Wizard\SV\LoadedConfigString)";
const std::string kInputDelay = R"(\\Preset\Back Line Delay\SV\Delay)";

class HomeOnSim : public UnitOnSim {
protected:
    HomeOnSim() : HomeOnSim(std::make_shared<FirmwareWatch>()) {}

    // Logged in: the unit-level values are bound and home is shown.
    HomeLayer* login()
    {
        scene->onDeviceConnected();
        EXPECT_TRUE(framesUntil([&] { return scene->menuState() == MainScene::kHomeScreen; }));
        return home();
    }
    HomeLayer* home() const { return dynamic_cast<HomeLayer*>(scene->currentLayer()); }
    static cocos2d::CCNode* named(const std::string& id)
    {
        const auto& controls = ControlLayer::controlsByName();
        const auto it = controls.find(id);
        return it == controls.end() ? nullptr : it->second;
    }
    static bool shown(const std::string& id)
    {
        cocos2d::CCNode* node = named(id);
        return node != nullptr && node->isVisible();
    }
    // Window coordinates (y down) of a node's centre.
    static cocos2d::CCPoint centreOf(cocos2d::CCNode* node)
    {
        const cocos2d::CCPoint world =
            node->getParent()->convertToWorldSpace(node->getPosition());
        return cocos2d::CCPoint(world.x, 768.f - world.y);
    }
    static void tap(const std::string& id)
    {
        const cocos2d::CCPoint p = centreOf(named(id));
        HeadlessStage::click(p.x, p.y);
    }

    std::shared_ptr<FirmwareWatch> watch;

private:
    explicit HomeOnSim(std::shared_ptr<FirmwareWatch> w) : UnitOnSim(screenServices(&log, w, {1, 3, 4})), watch(w) {}
};

TEST_F(HomeOnSim, ThePictureWaitsForTheTopologyAndFollowsIt)
{
    // Shown before the unit-level values are bound: no topology yet.
    stage->show(MainScene::kHomeScreen);
    HomeLayer* screen = home();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(21u, screen->blockNames().size());
    EXPECT_EQ(18u, screen->moduleSubscriptions());
    SceneStage::tick();
    ASSERT_NE(nullptr, named("Content"));
    EXPECT_FALSE(shown("Content"));
    EXPECT_TRUE(shown("Discovery")); // outside the configuration's part

    // The unit's configuration: stereo input and GEQ, three output bands.
    scene->subscribeDevice();
    ASSERT_TRUE(framesUntil([&] { return shown("Content"); }));
    for (const char* id : {"GEQStereo", "InputStereo", "HighGroup", "MidGroup", "LowGroup", "LowLinesStereo",
                           "LowLabelsStereo"})
        EXPECT_TRUE(shown(id)) << id;
    for (const char* id : {"LeftGEQ", "RightGEQ", "InputMono", "LowLinesMono", "LowLabelsMono"})
        EXPECT_FALSE(shown(id)) << id;

    // Split GEQ, mono input, two bands with a mono sub.
    sim.setValue(kConfig, "AUDIOPATH,CLASS,TessalineGEQ,LeftGEQ,NumChans,1,CLASS,TessalineGEQ,RightGEQ,NumChans,1,"
                          "CLASS,TessalineCrossover,Crossover,NumBands,2,MonoSub,1");
    ASSERT_TRUE(framesUntil([&] { return shown("LeftGEQ"); }));
    for (const char* id : {"RightGEQ", "InputMono", "HighGroup", "MidGroup", "LowGroup", "LowLinesMono",
                           "LowLabelsMono"})
        EXPECT_TRUE(shown(id)) << id;
    for (const char* id : {"GEQStereo", "InputStereo", "LowLinesStereo", "LowLabelsStereo"})
        EXPECT_FALSE(shown(id)) << id;
    EXPECT_EQ(18u, screen->moduleSubscriptions()); // made afresh for the new configuration

    // One band: the mid and low groups go, the low lines keep their last state.
    sim.setValue(kConfig, "AUDIOPATH,CLASS,TessalineCrossover,Crossover,NumBands,1,MonoSub,0");
    ASSERT_TRUE(framesUntil([&] { return !shown("LowGroup"); }));
    EXPECT_FALSE(shown("MidGroup"));
    EXPECT_TRUE(shown("HighGroup"));
    EXPECT_TRUE(named("LowLinesMono")->isVisible());
}

TEST_F(HomeOnSim, EachModuleBlockShowsTheModulesStateOnTheUnit)
{
    login();
    // The room EQ is on in the unit's table, the input delay off.
    ASSERT_TRUE(framesUntil([&] { return shown("REQOn") && shown("BLDELOff"); }));
    EXPECT_FALSE(shown("REQOff"));
    EXPECT_FALSE(shown("BLDELOn"));
    sim.setValue(kInputDelay, "On");
    ASSERT_TRUE(framesUntil([&] { return shown("BLDELOn"); }));
    EXPECT_FALSE(shown("BLDELOff"));
    EXPECT_TRUE(HomeModule::table()[10].isOn);
    sim.setValue(kInputDelay, "Off");
    ASSERT_TRUE(framesUntil([&] { return shown("BLDELOff"); }));
    EXPECT_FALSE(HomeModule::table()[10].isOn);
}

struct BlockCase {
    const char* block;
    int subState; // -1: left as it was
    int screen;
};

TEST_F(HomeOnSim, ATouchOnABlockOpensItsScreenWithItsVariant)
{
    login();
    ASSERT_TRUE(framesUntil([&] { return shown("Content"); }));
    const BlockCase cases[] = {
        {"REQ", 4, 8},          {"PreDelay", 0, 15},   {"GEQStereo", 1, 9},   {"Compressor", -1, 14},
        {"PEQMid", 2, 17},      {"LimiterLow", 3, 18}, {"DelayHigh", 1, 19}, {"Crossover", -1, 16},
        {"Discovery", -1, 2},   {"RTA", -1, 11},       {"SignalGenerator", -1, 12},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.block);
        scene->setMenuSubState(7); // a marker: untouched when the block sets none
        ::testing::internal::CaptureStdout();
        tap(c.block);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.screen, scene->requestedMenuState());
        EXPECT_EQ(c.subState == -1 ? 7 : c.subState, scene->requestedMenuSubState());
        EXPECT_EQ("", printed); // a touch writes nothing on standard output
        // No frame runs between the cases: the requests are only taken back.
        scene->setMenuState(MainScene::kHomeScreen);
        scene->setMenuSubState(scene->menuSubState());
    }

    // A touch that leaves the block before it ends opens nothing.
    const cocos2d::CCPoint from = centreOf(named("REQ"));
    HeadlessStage::press(from.x, from.y);
    EXPECT_EQ(6, home()->touchedIndex());
    HeadlessStage::release(from.x + 200.f, from.y);
    EXPECT_EQ(MainScene::kHomeScreen, scene->requestedMenuState());
    EXPECT_EQ(-1, home()->touchedIndex());

    // A hidden block cannot be touched: the split GEQ's place is the stereo one's.
    tap("LeftGEQ");
    EXPECT_EQ(9, scene->requestedMenuState());
    EXPECT_EQ(1, scene->requestedMenuSubState());
    scene->setMenuState(MainScene::kHomeScreen);
    scene->setMenuSubState(scene->menuSubState());

    // And a block opens its screen for real; the menu key comes home again,
    // and the back key on home asks for the discovery screen.
    tap("REQ");
    SceneStage::tick();
    EXPECT_EQ(8, scene->menuState());
    EXPECT_EQ(4, scene->menuSubState());
    scene->setMenuKeyPressed();
    ASSERT_TRUE(framesUntil([&] { return home() != nullptr; }));
    HeadlessStage::key(SDLK_ESCAPE);
    SceneStage::tick(); // the key is acted on after this frame's switch
    EXPECT_EQ(MainScene::kHomeScreen, scene->menuState());
    EXPECT_EQ(MainScene::kDiscoveryScreen, scene->requestedMenuState());
}

TEST_F(HomeOnSim, AFirmwareOfferFromTheWorkerIsShownByTheNextUpdate)
{
    HomeLayer* screen = login();
    ASSERT_NE(nullptr, screen);
    ASSERT_EQ(screen, static_cast<HomeLayer*>(watch->listener.load()));
    KX9Dialog* dialog = screen->firmwareDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_FALSE(dialog->isShown());
    EXPECT_FALSE(dialog->hasTextBox());

    // No newer firmware: nothing.
    std::thread([&] { watch->listener.load()->updateNeeded(false, ""); }).join();
    SceneStage::tick(2);
    EXPECT_FALSE(dialog->isShown());

    std::thread([&] { watch->listener.load()->updateNeeded(true, "http://127.0.0.1/kx9.img"); }).join();
    EXPECT_FALSE(dialog->isShown()); // the worker touched nothing
    SceneStage::tick();
    EXPECT_TRUE(dialog->isShown());
    EXPECT_TRUE(dialog->isVisible());

    // "Cancel" hides it and stays; "OK" asks for the utilities screen.
    screen->onFirmwareDialogButton(dialog->getCancelButton(), 0);
    EXPECT_FALSE(dialog->isShown());
    EXPECT_EQ(MainScene::kHomeScreen, scene->requestedMenuState());
    std::thread([&] { watch->listener.load()->updateNeeded(true, "http://127.0.0.1/kx9.img"); }).join();
    SceneStage::tick();
    ASSERT_TRUE(dialog->isShown());
    screen->onFirmwareDialogButton(dialog->getOkButton(), 0);
    EXPECT_FALSE(dialog->isShown());
    EXPECT_EQ(5, scene->requestedMenuState());

    // Leaving home withdraws the registration.
    SceneStage::tick();
    EXPECT_EQ(nullptr, watch->listener.load());
    EXPECT_EQ(1, watch->registrations.load());
}

} // namespace
