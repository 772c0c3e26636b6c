// The wizard screen drawn in a real window (Xvfb with Mesa's software OpenGL
// under tools/run-tests.sh): the main scene shows the wizard's pages built
// from the shipped panels; each frame is compared with the same frame without
// the screen, and kept among the test artifacts.

#include "tests/shell/SceneFixture.h"
#include "tests/framework/WindowTest.h"

#include "wizard/WizardLayer.h"

#include "shell/MainScene.h"
#include "shell/PanelLoader.h"

#include <gtest/gtest.h>

#include <string>

using namespace kx9test;

namespace {

class WizardWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        PanelLoader::instance()->setDeviceKind(PanelLoader::kTablet);
        PanelLoader::instance()->setDesignSize(cocos2d::CCSize(1024.f, 768.f));
        ShellServices services;
        services.createScreen = [](int state) -> ShellScreen* {
            return state == MainScene::kWizardScreen ? WizardLayer::create() : nullptr;
        };
        main = new MainScene(std::move(services), &manager);
        // A unit that counts as logged in, so the scene stays on the wizard.
        setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 test", SceneStage::kNode,
                                          DeviceDefinition::kNoMac, "2.1.4"));
        manager.addDevice(nodePath(SceneStage::kNode));
        scene->addChild(main); // entered at once: its update runs with every frame
    }
    void TearDown() override
    {
        if (main != nullptr) {
            main->setMenuState(MainScene::kStartScreen);
            cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
            main->removeFromParentAndCleanup(true);
            main->release();
        }
        setCurrentDevice(DeviceDefinition());
        WindowTest::TearDown();
    }

    // The page, drawn; then the same frame without the screen.
    void show(int page, const std::string& screenshot)
    {
        main->setMenuState(MainScene::kWizardScreen);
        main->setWizardSubState(page);
        for (int i = 0; i < 4; ++i)
            render();
        ASSERT_NE(nullptr, dynamic_cast<WizardLayer*>(main->currentLayer()));
        saveScreenshot(screenshot);
        withScreen = pixels;
        main->currentLayer()->setVisible(false);
        render();
        main->currentLayer()->setVisible(true);
    }
    bool differs(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int(withScreen[i + c]) - int(pixels[i + c])) > 8)
                return true;
        }
        return false;
    }

    LoginManager manager;
    MainScene* main = nullptr;
    std::vector<unsigned char> withScreen;
};

TEST_F(WizardWindow, MenusAndLibraryPageDraw)
{
    struct Probe {
        int x, y;
        bool drawn;
        const char* what;
    };
    struct Case {
        int page;
        const char* file;
        std::vector<Probe> probes;
    };
    // Grid cells of 32 points, y from the bottom.
    const Case cases[] = {
        {103, "wizard-main-menu.png",
         {{6 * 32, 9 * 32, true, "WizardSelectRunAll"}, {540, 13 * 32, true, "the set-up icon"},
          {512, 110, false, "between the bottom buttons"}}},
        {104, "wizard-setup-menu.png",
         {{23 * 32, 8 * 32, true, "SetupManageTunings"}, {16 * 32, 5 * 32, false, "the middle"}}},
        {102, "wizard-manage-tunings.png",
         {{29 * 32, 2 * 32, true, "MenuApply"}, {20 * 32 + 300, 11 * 32 + 200, true, "the tunings table's corner"},
          {15 * 32, 2 * 32, false, "the hidden Action1"}}},
        {105, "wizard-options-menu.png",
         // Bound, and without a unit here: the box is dimmed and empty, its
         // frame and arrow drawn.
         {{610, 11 * 32, true, "the measurements box's arrow"}, {16 * 32, 13 * 32, false, "above the box"}}},
        {58, "wizard-select-main-speaker.png",
         {{32 + 26 * 32, 2 * 32, true, "ChooserNextButton"}, {32 + 11 * 32, 2 * 32, false, "between Cancel and Back"}}},
        {44, "wizard-autoeq-result.png",
         {{16 * 32, 9 * 32, true, "the result graph"}, {16 * 32, 15 * 32, true, "TargetButton"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        show(c.page, c.file);
        for (const Probe& p : c.probes)
            EXPECT_EQ(p.drawn, differs(p.x, p.y)) << p.what << " at " << p.x << "," << p.y;
    }
}

} // namespace
