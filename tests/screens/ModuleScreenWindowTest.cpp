// The module screens drawn in a real window (Xvfb, software OpenGL) as the
// program shows them against the simulated unit: each screen is saved as a
// screenshot among the test artifacts, and a lamp that the unit's value
// lights is checked where the screen draws it.

#include "tests/device/TempDir.h"
#include "tests/framework/WindowTest.h"
#include "tests/proj.linux/ScreenPixels.h"
#include "tests/shell/SceneFrames.h"
#include "tests/sim/SimUnit.h"

#include "proj.linux/ProgramWiring.h"
#include "screens/ControlLayer.h"
#include "shell/MainScene.h"
#include "shell/PanelLoader.h"
#include "widgets/DeviceDefinition.h"

#include "device/ControllerManager.h"
#include "framework/CCUserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

using namespace kx9test;

namespace {

SimOptions simOptions()
{
    SimOptions o;
    o.discoveryPort = -1;
    return o;
}

class ModuleScreenWindow : public WindowTest {
protected:
    ModuleScreenWindow() : sim(simOptions()) {}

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
        PanelLoader::instance()->setDesignSize(cocos2d::CCSize(1024.f, 768.f));

        ShellServices services;
        services.createScreen = &createScreen;
        services.prepareLibrary = [] {};
        services.libraryBusy = [] { return false; };
        services.startFirmwareCheck = [] {};
        services.resetPresetSelection = [] {};
        mainScene = new MainScene(std::move(services), manager());
        mainScene->setMenuState(MainScene::kHomeScreen);
        scene->addChild(mainScene); // the window's running scene holds the program's

        setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 test", sim.address(),
                                          DeviceDefinition::kNoMac, "2.1.4"));
        manager()->addDevice(node());
        ASSERT_TRUE(framesUntil([&] { return manager()->isLoggedIn(node()); }));
        // The unit's configuration (three output bands), as the scene takes it after a login.
        mainScene->onLoadedConfig(sim.value(R"(\\Node\Wizard\SV\LoadedConfigString)"));
        ASSERT_EQ(5, mainScene->outputConfig());
    }
    void TearDown() override
    {
        if (mainScene != nullptr) {
            mainScene->setMenuState(MainScene::kHomeScreen);
            framesFor(std::chrono::milliseconds(100));
        }
        WindowTest::TearDown();
        if (mainScene != nullptr)
            mainScene->release();
        manager()->stopAll();
        setCurrentDevice(DeviceDefinition());
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath("");
    }

    static Crossroads::ControllerManager* manager() { return Crossroads::ControllerManager::instance(); }
    Crossroads::NetPath node() const
    {
        Crossroads::NetPath path(0);
        path.setNode(sim.address());
        return path;
    }
    static bool framesUntil(const std::function<bool()>& done,
                            std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        return sceneFramesUntil(done, timeout);
    }
    static void framesFor(std::chrono::milliseconds duration)
    {
        framesUntil([] { return false; }, duration);
    }
    void open(int menuState, int subState)
    {
        mainScene->setMenuState(menuState);
        mainScene->setMenuSubState(subState);
        framesFor(std::chrono::milliseconds(300));
    }
    static cocos2d::CCNode* named(const std::string& id)
    {
        const auto it = ControlLayer::controlsByName().find(id);
        return it == ControlLayer::controlsByName().end() ? nullptr : it->second;
    }
    // The window's pixel at the middle of a named control matches the middle of its image.
    void expectDrawnAt(const std::string& id, const std::string& image)
    {
        cocos2d::CCNode* node = named(id);
        ASSERT_NE(nullptr, node) << id;
        ASSERT_TRUE(node->isVisible()) << id;
        const ReferenceImage reference("medium/" + image);
        ASSERT_TRUE(reference.loaded()) << image;
        const cocos2d::CCPoint middle = node->getParent()->convertToWorldSpace(node->getPosition());
        const Rgb drawn = at(static_cast<int>(middle.x), static_cast<int>(middle.y));
        const Rgb8 expected = reference.at(12, 12);
        EXPECT_TRUE(near(Rgb8{drawn.r, drawn.g, drawn.b}, expected, 12))
            << id << " drawn " << describe(Rgb8{drawn.r, drawn.g, drawn.b}) << ", image " << describe(expected);
    }
    static std::string svPath(const std::string& object, const std::string& stateVariable)
    {
        return "\\\\Preset\\" + object + "\\SV\\" + stateVariable;
    }

    TempDir dir;
    SimUnit sim;
    MainScene* mainScene = nullptr;
};

TEST_F(ModuleScreenWindow, EachModuleScreenIsDrawnWithTheLampsTheUnitLights)
{
    sim.setValue(svPath("Compressor", "ThresholdMeter"), "2");
    sim.setValue(svPath("Low Outputs Limiter", "ThresholdMeter"), "1");
    sim.setValue(svPath("InputMeters", "LeftInputClip"), "On");
    sim.setValue(svPath("Mid Outputs Delay", "Amount"), "5");

    struct Screen {
        int menuState;
        int subState;
        const char* file;
        const char* lamp;  // a lamp the unit's value shows, or null
        const char* image; // its image
    };
    const Screen screens[] = {
        {7, 0, "screen-iometers.png", "LeftInputClipOn", "Common/LEDRed.png"},
        {14, 0, "screen-compressor.png", "ThresholdMeterRed", "Common/LEDRed.png"},
        {15, 0, "screen-input-delay.png", nullptr, nullptr},
        {16, 0, "screen-crossover.png", nullptr, nullptr},
        {18, 3, "screen-limiter-low.png", "ThresholdMeterYellow", "Common/LEDYellow.png"},
        {19, 1, "screen-output-delay.png", nullptr, nullptr},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.file);
        open(s.menuState, s.subState);
        ASSERT_NE(nullptr, mainScene->currentLayer());
        if (s.lamp != nullptr) {
            ASSERT_TRUE(framesUntil([&] { return named(s.lamp) != nullptr && named(s.lamp)->isVisible(); }));
        }
        render();
        saveScreenshot(s.file);
        if (s.lamp != nullptr)
            expectDrawnAt(s.lamp, s.image);
    }
}

} // namespace
