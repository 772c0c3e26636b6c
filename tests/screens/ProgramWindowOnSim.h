/*
 * SetUp points the process-wide file, preference, panel and device singletons at test values, puts
 * a scene on the window, then logs the controller manager in to the simulator and hands the scene
 * its configuration. Tests then switch screens with open, which draws frames so the change can
 * take effect. TearDown stops the manager and resets the current device, preferences and writable
 * path, since these singletons outlive a test.
 */
#pragma once

// The program's main scene in a real window (Xvfb, software OpenGL), logged
// in to a simulated unit on loopback, with the program's own screen table:
// the fixture of the tests that read the module screens back from the window.

#include "tests/device/TempDir.h"
#include "tests/framework/WindowTest.h"
#include "tests/shell/SceneFrames.h"
#include "tests/sim/SimUnit.h"

#include "proj.linux/ProgramWiring.h"
#include "shell/MainScene.h"
#include "shell/PanelLoader.h"
#include "widgets/DeviceDefinition.h"

#include "device/ControllerManager.h"
#include "framework/CCUserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace kx9test {

class ProgramWindowOnSim : public WindowTest {
protected:
    ProgramWindowOnSim() : sim(simOptions()) {}

    static SimOptions simOptions()
    {
        SimOptions o;
        o.discoveryPort = -1;
        return o;
    }

    void SetUp() override
    {
        WindowTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // checked here; mainScene then stays null, which TearDown allows for.
        if (HasFatalFailure())
            return;
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(dir.file("") + "/");
        // Dropping the shared instance after the path change makes the next use build a new one,
        // without values cached by an earlier test.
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
        // addChild retains the scene, so the reference from new still belongs to the fixture until
        // TearDown releases it.
        scene->addChild(mainScene); // the window's running scene holds the program's

        setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 test", sim.address(),
                                          DeviceDefinition::kNoMac, "2.1.4"));
        manager()->addDevice(node());
        // Login completes while frames are drawn; after three seconds without it the assertion
        // leaves SetUp, and the configuration is not loaded.
        ASSERT_TRUE(framesUntil([&] { return manager()->isLoggedIn(node()); }));
        // The unit's configuration, as the scene takes it after a login.
        mainScene->onLoadedConfig(sim.value(R"(\\Node\Wizard\SV\LoadedConfigString)"));
    }
    void TearDown() override
    {
        if (mainScene != nullptr) {
            mainScene->setMenuState(MainScene::kHomeScreen);
            framesFor(std::chrono::milliseconds(100));
        }
        WindowTest::TearDown();
        // This gives up the reference from new, after the base class has torn down the window.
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
        // The condition never holds, so the timeout alone ends the loop and its false result is
        // ignored.
        framesUntil([] { return false; }, duration);
    }
    void open(int menuState, int subState)
    {
        mainScene->setMenuState(menuState);
        mainScene->setMenuSubState(subState);
        // A fixed wait: nothing here checks that the requested screen has appeared.
        framesFor(std::chrono::milliseconds(300));
    }

    TempDir dir;
    // Members are destroyed after TearDown, so the simulator still exists while the manager stops.
    SimUnit sim;
    MainScene* mainScene = nullptr;
};

} // namespace kx9test
