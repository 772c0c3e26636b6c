// The start and help screens behind the main scene (headless, an offline
// unit), built from the shipped panels: the start screen's two buttons, the
// help picture for the screen help was opened from, the way back, and the
// back and menu keys as the screens hand them to the main scene.

#include "tests/screens/ScreenServices.h"

#include "tests/device/TempDir.h"

#include "platform/UrlOpener.h"
#include "widgets/KX9ControlButton.h"

#include "framework/cocos-ext.h"
#include "framework/cocos2d.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kx9test;

namespace {

class StartAndHelp : public ::testing::Test {
protected:
    StartAndHelp()
    {
        Platform::UrlOpener::setHandler([this](const std::string& address) {
            opened.push_back(address);
            return browser;
        });
        stage.start(screenServices(&log, watch, {MainScene::kStartScreen, MainScene::kHelpScreen}));
        stage.connect(SceneStage::kNode);
        SceneStage::tick(); // the start screen
    }
    ~StartAndHelp() override { Platform::UrlOpener::setHandler(nullptr); }

    MainScene& scene() { return stage.scene(); }
    template <class Node>
    static Node* named(const std::string& id)
    {
        const auto& controls = ControlLayer::controlsByName();
        const auto it = controls.find(id);
        return it == controls.end() ? nullptr : dynamic_cast<Node*>(it->second);
    }
    // A tap in the middle of a control (window coordinates are y down).
    static void tap(cocos2d::CCNode* node)
    {
        ASSERT_NE(nullptr, node);
        const cocos2d::CCPoint centre = node->getParent()->convertToWorldSpace(node->getPosition());
        HeadlessStage::click(centre.x, 768.f - centre.y);
    }
    static cocos2d::CCTexture2D* texture(const char* file)
    {
        return cocos2d::CCTextureCache::sharedTextureCache()->addImage(file);
    }
    static cocos2d::CCTexture2D* helpTexture()
    {
        auto* image = named<cocos2d::CCSprite>("HelpImage");
        return image != nullptr ? image->getTexture() : nullptr;
    }

    Log log;
    std::shared_ptr<FirmwareWatch> watch = std::make_shared<FirmwareWatch>();
    LoginManager manager;
    SceneStage stage{log, manager};
    std::vector<std::string> opened;
    bool browser = true;
};

TEST_F(StartAndHelp, TheStartScreenOpensTheDemoVideoAndLeadsToDiscovery)
{
    ASSERT_NE(nullptr, dynamic_cast<StartLayer*>(scene().currentLayer()));
    auto* demo = named<KX9ControlButton>("WatchAppDemo");
    auto* search = named<KX9ControlButton>("SearchForDevices");
    ASSERT_NE(nullptr, demo);
    ASSERT_NE(nullptr, search);
    EXPECT_EQ(StartLayer::kWatchDemoTag, demo->getTag());
    EXPECT_EQ(StartLayer::kSearchTag, search->getTag());

    SceneStage::tick(); // touches are on from the second frame
    tap(demo);
    EXPECT_EQ(std::vector<std::string>{StartLayer::kDemoVideoAddress}, opened);
    EXPECT_EQ(MainScene::kStartScreen, scene().requestedMenuState());
    // No browser: nothing visible happens and the screen stays.
    browser = false;
    tap(demo);
    EXPECT_EQ(2u, opened.size());
    SceneStage::tick();
    EXPECT_EQ(MainScene::kStartScreen, scene().menuState());

    tap(search);
    EXPECT_EQ(MainScene::kDiscoveryScreen, scene().requestedMenuState());
    SceneStage::tick();
    EXPECT_EQ(MainScene::kDiscoveryScreen, scene().menuState());
    EXPECT_EQ(2u, opened.size());
}

struct HelpCase {
    int screen;
    int wizardPage;
    const char* picture; // null: the panel's own
};

TEST_F(StartAndHelp, HelpShowsThePictureOfTheScreenItWasOpenedFrom)
{
    // Every row of the screens' pictures, then screens and pages without one.
    const HelpCase cases[] = {
        {3, 0, "Help/home.png"},
        {5, 0, "Help/system_info.png"},
        {6, 0, "Help/presets.png"},
        {7, 0, "Help/meters.png"},
        {8, 0, "Help/autoeq.png"},
        {9, 0, "Help/geq.png"},
        {10, 0, "Help/hwl.png"},
        {11, 0, "Help/rta.png"},
        {12, 0, "Help/sig_gen.png"},
        {13, 0, "Help/sub-synth.png"},
        {14, 0, "Help/compressor.png"},
        {15, 0, "Help/input_delay.png"},
        {16, 0, "Help/crossover.png"},
        {17, 0, "Help/peq.png"},
        {18, 0, "Help/limiter.png"},
        {19, 0, "Help/alignment_delay.png"},
        {20, 103, "Help/wizard.png"},
        {20, 104, "Help/wizard_autoeq_options.png"},
        {20, 105, "Help/wizard_options.png"},
        {20, 60, nullptr},
        {20, 102, nullptr},
        {21, 0, nullptr},
        {2, 0, nullptr},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen) + "/" + std::to_string(c.wizardPage));
        EXPECT_STREQ(c.picture, HelpLayer::helpPicture(c.screen, c.wizardPage));
        stage.show(c.screen, 0, c.wizardPage);
        stage.show(MainScene::kHelpScreen);
        ASSERT_NE(nullptr, dynamic_cast<HelpLayer*>(scene().currentLayer()));
        EXPECT_EQ(texture(c.picture != nullptr ? c.picture : "Help/general.png"), helpTexture());
    }
    // Every picture is among the resources.
    for (const HelpCase& c : cases) {
        if (c.picture != nullptr) {
            EXPECT_NE(nullptr, texture(c.picture)) << c.picture;
        }
    }
}

TEST_F(StartAndHelp, HelpReturnsToTheScreenAndWizardPageItWasOpenedFrom)
{
    stage.show(MainScene::kWizardScreen, 0, 104);
    stage.show(MainScene::kHelpScreen);
    SceneStage::tick();
    tap(named<KX9ControlButton>("BackButton"));
    EXPECT_EQ(MainScene::kWizardScreen, scene().requestedMenuState());
    SceneStage::tick();
    EXPECT_EQ(MainScene::kWizardScreen, scene().menuState());
    EXPECT_EQ(104, scene().wizardSubState());

    // The back key does the same; the menu key goes home instead.
    stage.show(7);
    stage.show(MainScene::kHelpScreen);
    HeadlessStage::key(SDLK_ESCAPE);
    SceneStage::tick(2);
    EXPECT_EQ(7, scene().menuState());
    stage.show(MainScene::kHelpScreen);
    HeadlessStage::key(SDLK_F2);
    SceneStage::tick(2);
    EXPECT_EQ(MainScene::kHomeScreen, scene().menuState());
}

TEST_F(StartAndHelp, TheMenuKeyDoesNothingOnTheStartScreen)
{
    HeadlessStage::key(SDLK_F2);
    SceneStage::tick(2);
    EXPECT_EQ(MainScene::kStartScreen, scene().menuState());
    EXPECT_EQ(MainScene::kStartScreen, scene().requestedMenuState());
}

TEST_F(StartAndHelp, AHelpPanelWithoutItsButtonOrPictureStillBuilds)
{
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("data/PanelXML/tablet"));
    fs::create_directory_symlink(fs::path(KX9_SOURCE_DIR) / "Resources" / "medium", dir.file("medium"));
    // "HelpImage" is a nine-slice here, which keeps its picture; no "BackButton".
    std::ofstream(dir.file("data/PanelXML/tablet/Help.xml"))
        << R"(<Settings gridX="32" gridY="24"/><Panel>
                <Image id="HelpImage" imageName="Help/general.png" pos="16,12;30,18"/></Panel>)";
    cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(dir.file(""));
    stage.show(MainScene::kHomeScreen);
    stage.show(MainScene::kHelpScreen);
    ASSERT_NE(nullptr, dynamic_cast<HelpLayer*>(scene().currentLayer()));
    EXPECT_NE(nullptr, named<cocos2d::extension::CCScale9Sprite>("HelpImage"));
    HeadlessStage::key(SDLK_ESCAPE); // the back key still leaves
    SceneStage::tick(2);
    EXPECT_EQ(MainScene::kHomeScreen, scene().menuState());
    cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
}

} // namespace
