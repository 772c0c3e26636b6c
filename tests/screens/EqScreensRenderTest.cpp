// The EQ, Howl Guard, analyser, generator and synth screens drawn in a real
// window under Xvfb, as the program shows them: the main scene with the
// program's screen table, logged in to the simulated unit. Each screen must
// draw its panel over the bare scene; a screenshot of each goes to the test
// artifacts.

#include "tests/device/OfflineLink.h"
#include "tests/device/TempDir.h"
#include "tests/framework/WindowTest.h"
#include "tests/sim/SimUnit.h"

#include "proj.linux/ProgramWiring.h"
#include "shell/MainScene.h"
#include "shell/PanelLoader.h"
#include "shell/ShellScreen.h"
#include "widgets/DeviceDefinition.h"

#include "device/ControllerManager.h"

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace kx9test;

namespace {

SimOptions noDiscovery()
{
    SimOptions o;
    o.discoveryPort = -1;
    return o;
}

class EqScreensRender : public WindowTest {
protected:
    EqScreensRender() : sim(noDiscovery()) {}

    void SetUp() override
    {
        WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(dir.file("") + "/");
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        PanelLoader::instance()->setDeviceKind(PanelLoader::kTablet);
        PanelLoader::instance()->setDesignSize(cocos2d::CCSize(kWidth, kHeight));

        ShellServices services;
        services.createScreen = &createScreen;
        mainScene = new MainScene(std::move(services), manager());
        mainScene->setMenuState(MainScene::kHomeScreen);
        scene->addChild(mainScene); // under the window's running scene

        setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 test", sim.address(),
                                          DeviceDefinition::kNoMac, "2.1.4"));
        manager()->addDevice(nodePath(sim.address()));
        ASSERT_TRUE(framesUntil([&] { return manager()->isLoggedIn(nodePath(sim.address())); }));
        // The output EQ graph draws by the type the configuration gives it.
        mainScene->onLoadedConfig(sim.value(R"(\\Node\Wizard\SV\LoadedConfigString)"));
    }
    void TearDown() override
    {
        if (mainScene != nullptr) {
            // The screen lets go of its bindings while the unit is there.
            mainScene->setMenuState(MainScene::kHomeScreen);
            cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
            mainScene->removeFromParent();
            mainScene->release();
        }
        WindowTest::TearDown();
        manager()->stopAll();
        setCurrentDevice(DeviceDefinition());
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath("");
    }

    static Crossroads::ControllerManager* manager() { return Crossroads::ControllerManager::instance(); }
    static bool framesUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < deadline) {
            cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The screen shown after the unit's first answers arrived, read back.
    void showAndRender(int menuState, int subState)
    {
        mainScene->setMenuState(menuState);
        mainScene->setMenuSubState(subState);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        framesUntil([&] { return std::chrono::steady_clock::now() >= until; });
        render();
    }
    // Pixels below the menu bar that differ from `bare` by more than a little.
    std::size_t pixelsChangedFrom(const std::vector<unsigned char>& bare) const
    {
        std::size_t n = 0;
        const int menuBarBottom = kHeight - 70;
        for (int y = 0; y < menuBarBottom; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
                const int d = std::abs(pixels[i] - bare[i]) + std::abs(pixels[i + 1] - bare[i + 1]) +
                              std::abs(pixels[i + 2] - bare[i + 2]);
                if (d > 24)
                    ++n;
            }
        }
        return n;
    }

    TempDir dir;
    SimUnit sim;
    MainScene* mainScene = nullptr;
};

TEST_F(EqScreensRender, EachScreenDrawsItsPanel)
{
    struct Case {
        int menuState;
        int subState;
        const char* file;
    };
    const Case cases[] = {
        {8, 4, "screen-room-eq.png"},      {17, 2, "screen-output-peq.png"},
        {9, 1, "screen-graphic-eq.png"},   {10, 0, "screen-howl-guard.png"},
        {11, 0, "screen-analyser.png"},    {12, 0, "screen-signal-generator.png"},
        {13, 0, "screen-subharmonic-synth.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        showAndRender(c.menuState, c.subState);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(c.menuState, mainScene->menuState());
        ASSERT_NE(nullptr, mainScene->currentLayer());
        saveScreenshot(c.file);
        const std::vector<unsigned char> shown = pixels;

        // The same frame without the screen: background and menu bar only.
        mainScene->currentLayer()->setVisible(false);
        render();
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<unsigned char> bare = pixels;
        mainScene->currentLayer()->setVisible(true);
        pixels = shown;
        // A title, buttons, sliders and a graph cover far more than this.
        EXPECT_GT(pixelsChangedFrom(bare), 20000u);
    }
}

} // namespace
