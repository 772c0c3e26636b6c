// The start, discovery, home and help screens drawn in the real window
// behind the main scene, logged in to the simulated unit: what the menu bar
// shows of itself on each, the lit button, the picture help chooses, and a
// screenshot of each screen among the test artifacts.

#include "tests/framework/WindowTest.h"
#include "tests/proj.linux/ScreenPixels.h"
#include "tests/screens/ScreenServices.h"
#include "tests/shell/SceneFrames.h"
#include "tests/shell/UnitSimFixture.h"

#include "screens/DiscoLayer.h"
#include "widgets/KX9ControlButton.h"
#include "shell/MenuBarLayer.h"
#include "shell/PanelLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <functional>

using namespace kx9test;

namespace {

class ScreensOnWindow : public WindowTest {
protected:
    ScreensOnWindow() : sim(simOptions()) {}

    static SimOptions simOptions()
    {
        SimOptions o;
        o.discoveryPort = -1;
        return o;
    }
    static Crossroads::ControllerManager* manager() { return Crossroads::ControllerManager::instance(); }

    void SetUp() override
    {
        WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
        files->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        files->setSearchPaths({"medium", "data"});
        files->setWritablePath(dir.file("") + "/");
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        PanelLoader::instance()->setDeviceKind(PanelLoader::kTablet);
        PanelLoader::instance()->setDesignSize(cocos2d::CCSize(1024.f, 768.f));
        // No adapter: the discovery screen sends no query anywhere.
        DiscoLayer::setAdapterSource([] { return std::vector<Platform::NetworkAdapter>{}; });

        ShellServices services = screenServices(&log, std::make_shared<FirmwareWatch>(), {1, 2, 3, 4});
        services.libraryBusy = [] { return false; };
        services.startFirmwareCheck = [] {};
        services.resetPresetSelection = [] {};
        main = new MainScene(std::move(services), manager());
        main->setMenuState(MainScene::kStartScreen);
        scene->addChild(main); // the window's running scene holds the program's
        setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 test", sim.address(),
                                          DeviceDefinition::kNoMac, "2.1.4"));
        manager()->addDevice(nodePath(sim.address()));
        ASSERT_TRUE(framesUntil([&] { return manager()->isLoggedIn(nodePath(sim.address())); }));
    }
    void TearDown() override
    {
        if (main != nullptr) {
            main->removeFromParent();
            main->release();
        }
        WindowTest::TearDown();
        manager()->stopAll();
        DiscoLayer::setAdapterSource(nullptr);
        setCurrentDevice(DeviceDefinition());
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath("");
    }

    static bool framesUntil(const std::function<bool()>& done,
                            std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
    {
        return sceneFramesUntil(done, timeout);
    }
    void show(int menuState)
    {
        main->setMenuState(menuState);
        ASSERT_TRUE(framesUntil([&] { return main->menuState() == menuState && main->currentLayer() != nullptr; }));
        // Fades and first values: a fixed number of frames (the picture then
        // does not depend on how fast the machine draws), each with time for
        // the unit's answers to arrive.
        for (int frame = 0; frame < 10; ++frame) {
            cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    // The middle pixel of a menu-bar picture whose top right corner sits
    // `fromRight` points left of the window's top right corner.
    void expectBarPicture(const std::string& file, float fromRight)
    {
        const ReferenceImage image(file);
        ASSERT_TRUE(image.loaded()) << file;
        cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(file.c_str());
        ASSERT_NE(nullptr, texture);
        const cocos2d::CCSize size = texture->getContentSize();
        const int ix = static_cast<int>(size.width / 2.f);
        const int iy = static_cast<int>(size.height / 2.f);
        const Rgb8 want = image.at(ix, iy);
        expectPixel(static_cast<int>(1024.f - fromRight - size.width + static_cast<float>(ix)), kHeight - 1 - iy,
                    Rgb{want.r, want.g, want.b}, file);
    }
    // The window's top left corner against the main scene's background.
    bool topLeftIsBackground() const
    {
        const ReferenceImage background("medium/MainScene/BG.png");
        const Rgb drawn = at(10, kHeight - 10);
        return near(background.at(10, 9), Rgb8{drawn.r, drawn.g, drawn.b}, 6);
    }

    TempDir dir;
    SimUnit sim;
    Log log;
    MainScene* main = nullptr;
};

TEST_F(ScreensOnWindow, EachScreenDrawsItsPanelUnderThePartOfTheBarItShows)
{
    // Start: no bar at all, the background shows up to the top edge.
    show(MainScene::kStartScreen);
    render();
    saveScreenshot("screen-start.png");
    EXPECT_TRUE(topLeftIsBackground());

    // Discovery: the bar with its logo, still no buttons.
    show(MainScene::kDiscoveryScreen);
    render();
    saveScreenshot("screen-discovery.png");
    EXPECT_FALSE(topLeftIsBackground());
    auto* discovery = dynamic_cast<DiscoLayer*>(main->currentLayer());
    ASSERT_NE(nullptr, discovery);
    EXPECT_GE(titleClearance(discovery->manualEntryButton()), 8) << "\"Manual Entry\" clear of its button's sides";
    EXPECT_FALSE(main->menuBar()->image(MenuBarLayer::kHome)->isVisible());

    // Logged in: home, with its button lit and the unit's topology drawn.
    main->onDeviceConnected();
    ASSERT_TRUE(framesUntil([&] {
        const auto& controls = ControlLayer::controlsByName();
        const auto content = controls.find("Content");
        return main->menuState() == MainScene::kHomeScreen && content != controls.end() &&
               content->second->isVisible();
    }));
    framesUntil([] { return false; }, std::chrono::milliseconds(300));
    render();
    saveScreenshot("screen-home.png");
    expectBarPicture("medium/MenuBar/HomeOn.png", 128.f + 3 * 72.f);
    expectBarPicture("medium/MenuBar/Info.png", 128.f);

    // Help from home: the info button lit, home plain again.
    show(MainScene::kHelpScreen);
    render();
    saveScreenshot("screen-help.png");
    expectBarPicture("medium/MenuBar/InfoOn.png", 128.f);
    expectBarPicture("medium/MenuBar/Home.png", 128.f + 3 * 72.f);
}

} // namespace
