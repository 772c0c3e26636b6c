// The menu bar on the main scene (headless, an offline unit): its buttons
// counted from the right edge, the strip and what each screen shows of the
// bar, the touch places and the screens they request, the lock, the
// highlighted button and the preset indicator with its shortened name.

#include "tests/shell/SceneFixture.h"

#include "shell/MenuBarLayer.h"
#include "widgets/MiniMeters.h"

#include "framework/CCRecordingBackend.h"

#include <gtest/gtest.h>

#include <set>

using namespace kx9test;

namespace {

class MenuBarTest : public ::testing::Test {
protected:
    MenuBarTest()
    {
        stage.start();
        stage.connect(SceneStage::kNode);
        SceneStage::tick(); // the start screen
        bar = stage.scene().menuBar();
    }

    // What the bar does with a touch at (x, y), window coordinates (y down).
    bool touch(float x, float y)
    {
        cocos2d::CCTouch touch;
        touch.setTouchInfo(0, x, y);
        return bar->ccTouchBegan(&touch, nullptr);
    }
    // The texture of a named image, as the cache holds it.
    static cocos2d::CCTexture2D* texture(const std::string& file)
    {
        return cocos2d::CCTextureCache::sharedTextureCache()->addImage(file.c_str());
    }
    MainScene& scene() { return stage.scene(); }

    Log log;
    LoginManager manager;
    SceneStage stage{log, manager};
    MenuBarLayer* bar = nullptr;
};

TEST_F(MenuBarTest, ButtonsSitFromTheRightEdgeWithTheMetersOnTheFirst)
{
    ASSERT_NE(nullptr, bar);
    EXPECT_FLOAT_EQ(128.f, bar->buttonWidth());
    EXPECT_FLOAT_EQ(72.f, bar->buttonStep());
    EXPECT_FLOAT_EQ(359.f, bar->nameWidthLimit());
    struct Place {
        int image;
        float rightEdge;
        const char* file;
    };
    const Place places[] = {
        {MenuBarLayer::kMeters, 1024.f, "MenuBar/Meters.png"},   {MenuBarLayer::kInfo, 896.f, "MenuBar/Info.png"},
        {MenuBarLayer::kUtilities, 824.f, "MenuBar/Utilities.png"}, {MenuBarLayer::kPresets, 752.f, "MenuBar/Presets.png"},
        {MenuBarLayer::kHome, 680.f, "MenuBar/Home.png"},       {MenuBarLayer::kWizard, 608.f, "MenuBar/Wizard.png"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.file);
        cocos2d::CCSprite* button = bar->image(p.image);
        ASSERT_NE(nullptr, button);
        EXPECT_FLOAT_EQ(p.rightEdge, button->boundingBox().getMaxX());
        EXPECT_FLOAT_EQ(768.f, button->boundingBox().getMaxY());
        EXPECT_EQ(texture(p.file), button->getTexture());
    }
    EXPECT_EQ(nullptr, bar->image(MenuBarLayer::kPresetUser));
    ASSERT_NE(nullptr, bar->miniMeters());
    EXPECT_EQ(bar->image(MenuBarLayer::kMeters), bar->miniMeters()->getParent());
    // A new bar's strip leaves room for all six buttons and one step; the
    // start screen's refresh has widened this one to the whole bar.
    EXPECT_FLOAT_EQ(107.f, bar->image(MenuBarLayer::kTopTile)->boundingBox().getMinX());
    EXPECT_FLOAT_EQ(1024.f - 107.f, bar->image(MenuBarLayer::kTopTile)->getTextureRect().size.width);
    MenuBarLayer* fresh = MenuBarLayer::create();
    ASSERT_NE(nullptr, fresh);
    EXPECT_FLOAT_EQ(1024.f - 107.f - 560.f, fresh->image(MenuBarLayer::kTopTile)->getTextureRect().size.width);

    EXPECT_EQ("MenuBar/HomeOn.png", MenuBarLayer::buttonImageName(MenuBarLayer::kHome, true));
    EXPECT_EQ("MenuBar/PresetUser.png", MenuBarLayer::buttonImageName(MenuBarLayer::kPresetUser, false));
    EXPECT_EQ("", MenuBarLayer::buttonImageName(8, false));
}

TEST_F(MenuBarTest, EachScreenShowsItsPartOfTheBarAndLightsItsButton)
{
    // The start screen: no bar at all.
    EXPECT_FALSE(bar->isVisible());
    // Discovery: the bar and the preset name's place, no buttons.
    stage.show(MainScene::kDiscoveryScreen);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->image(MenuBarLayer::kHome)->isVisible());
    EXPECT_FALSE(bar->presetIcon()->isVisible());
    EXPECT_FALSE(bar->numberLabel()->isVisible());
    EXPECT_TRUE(bar->nameLabel()->isVisible());
    EXPECT_FLOAT_EQ(1024.f - 107.f, bar->image(MenuBarLayer::kTopTile)->getTextureRect().size.width);

    stage.show(MainScene::kHomeScreen);
    EXPECT_TRUE(bar->image(MenuBarLayer::kHome)->isVisible());
    EXPECT_TRUE(bar->presetIcon()->isVisible());
    // The strip reaches the wizard button.
    EXPECT_FLOAT_EQ(1024.f - 107.f - 128.f - 5 * 72.f, bar->image(MenuBarLayer::kTopTile)->getTextureRect().size.width);
    EXPECT_EQ(texture("MenuBar/HomeOn.png"), bar->image(MenuBarLayer::kHome)->getTexture());
    EXPECT_EQ(texture("MenuBar/Wizard.png"), bar->image(MenuBarLayer::kWizard)->getTexture());

    stage.show(MainScene::kWizardScreen);
    EXPECT_EQ(texture("MenuBar/Home.png"), bar->image(MenuBarLayer::kHome)->getTexture());
    EXPECT_EQ(texture("MenuBar/WizardOn.png"), bar->image(MenuBarLayer::kWizard)->getTexture());
    for (int image : {MenuBarLayer::kMeters, MenuBarLayer::kInfo, MenuBarLayer::kUtilities, MenuBarLayer::kPresets})
        EXPECT_NE(texture(MenuBarLayer::buttonImageName(image, true)), bar->image(image)->getTexture()) << image;
}

TEST_F(MenuBarTest, TouchesInTheBarRequestTheirScreens)
{
    stage.show(MainScene::kHomeScreen);
    struct Case {
        float x, y;
        bool claimed;
        int requested; // the requested screen afterwards
    };
    const Case cases[] = {
        {1023, 10, true, 7},  {897, 69, true, 7},   {895, 10, true, 4}, {800, 10, true, 5}, {740, 10, true, 6},
        {670, 10, true, 3},   {600, 10, true, 20},  {500, 10, true, 3}, // the strip left of the wizard button
        {460, 10, false, 3},  {1023, 70, false, 3}, {1023, 71, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        scene().setMenuState(MainScene::kHomeScreen);
        EXPECT_EQ(c.claimed, touch(c.x, c.y));
        EXPECT_EQ(c.requested, scene().requestedMenuState());
    }
    scene().setMenuState(MainScene::kHomeScreen);

    // Locked, the bar passes every touch on.
    scene().lockMenuBar(true);
    EXPECT_FALSE(touch(1023, 10));
    EXPECT_EQ(MainScene::kHomeScreen, scene().requestedMenuState());
    scene().lockMenuBar(false);

    // On help the info button goes back to where help was opened from.
    stage.show(7);
    stage.show(MainScene::kHelpScreen);
    EXPECT_TRUE(touch(860, 10));
    EXPECT_EQ(7, scene().requestedMenuState());
}

// While the bar is locked (the unit's wizard pages, a firmware update) its
// six buttons are drawn dimmed, as a disabled control is; unlocked, at full
// strength again. Read from the quads the frame drew with each button's image.
TEST_F(MenuBarTest, ALockedBarLooksLocked)
{
    using Command = cocos2d::CCRecordingBackend::Command;
    const int buttons[] = {MenuBarLayer::kMeters,  MenuBarLayer::kInfo, MenuBarLayer::kUtilities,
                           MenuBarLayer::kPresets, MenuBarLayer::kHome, MenuBarLayer::kWizard};
    // The alpha of every vertex the last frame drew with the button's image.
    const auto drawnAlpha = [&](int image) {
        std::set<int> alphas;
        auto* backend = static_cast<cocos2d::CCRecordingBackend*>(SceneStage::director()->getRenderBackend());
        const unsigned texture = bar->image(image)->getTexture()->getName();
        for (const Command& command : backend->commands()) {
            if (command.type == Command::Type::Quad && command.texture == texture) {
                for (unsigned v = 0; v < 4; ++v)
                    alphas.insert(backend->vertex(command.firstVertex + v).colors.a);
            }
        }
        return alphas;
    };
    stage.show(MainScene::kHomeScreen);
    for (const bool locked : {true, false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        scene().lockMenuBar(locked);
        SceneStage::tick();
        for (const int image : buttons) {
            SCOPED_TRACE(image);
            EXPECT_EQ(std::set<int>{locked ? MenuBarLayer::kLockedOpacity : 255}, drawnAlpha(image));
        }
    }
    // The switches lock and release it too: a unit's wizard page locks it.
    scene().lockMenuBar(false);
    stage.show(MainScene::kWizardScreen, 0, 47);
    ASSERT_TRUE(bar->isLocked());
    SceneStage::tick();
    EXPECT_EQ(std::set<int>{MenuBarLayer::kLockedOpacity}, drawnAlpha(MenuBarLayer::kHome));
    stage.show(MainScene::kHomeScreen);
    ASSERT_FALSE(bar->isLocked());
    SceneStage::tick();
    EXPECT_EQ(std::set<int>{255}, drawnAlpha(MenuBarLayer::kHome));
}

TEST_F(MenuBarTest, OnTheStartAndDiscoveryScreensOnlyTheMetersPlaceActs)
{
    // Start: claimed, and nothing happens.
    EXPECT_TRUE(touch(1000, 10));
    EXPECT_TRUE(touch(670, 10));
    EXPECT_EQ(MainScene::kStartScreen, scene().requestedMenuState());
    stage.show(MainScene::kDiscoveryScreen);
    EXPECT_TRUE(touch(670, 10));
    EXPECT_EQ(MainScene::kDiscoveryScreen, scene().requestedMenuState());
    scene().setMenuState(5);
    EXPECT_TRUE(touch(1000, 10)); // the meters place asks for discovery again
    EXPECT_EQ(MainScene::kDiscoveryScreen, scene().requestedMenuState());
}

TEST_F(MenuBarTest, ThePresetIndicatorShowsNumberIconAndAShortenedName)
{
    stage.show(MainScene::kHomeScreen);
    scene().onCurrentPreset(80);
    EXPECT_STREQ("80", bar->numberLabel()->getString());
    EXPECT_EQ(texture("MenuBar/PresetFact.png"), bar->presetIcon()->getTexture());
    scene().onPresetName("Main PA");
    EXPECT_STREQ("Main PA", bar->nameLabel()->getString());

    // Too wide: cut one character at a time until it fits with "...".
    const std::string wide = "An extraordinarily long preset name for the main hall";
    scene().onPresetName(wide);
    const std::string shown = bar->nameLabel()->getString();
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ("...", shown.substr(shown.size() - 3));
    EXPECT_EQ(wide.substr(0, shown.size() - 3), shown.substr(0, shown.size() - 3));
    EXPECT_LE(bar->nameLabel()->getContentSize().width, bar->nameWidthLimit());
    // One character more would not have fitted.
    cocos2d::CCLabelBMFont* probe = cocos2d::CCLabelBMFont::create(
        (wide.substr(0, shown.size() - 2) + "...").c_str(), "Fonts/HelLight43pt.fnt");
    ASSERT_NE(nullptr, probe);
    EXPECT_GT(probe->getContentSize().width, bar->nameWidthLimit());

    scene().onPresetChanged("Changed");
    EXPECT_EQ(texture("MenuBar/PresetEdit.png"), bar->presetIcon()->getTexture());
    scene().onPresetChanged("Saved");
    scene().onCurrentPreset(12);
    EXPECT_EQ(texture("MenuBar/PresetUser.png"), bar->presetIcon()->getTexture());
    EXPECT_STREQ("12", bar->numberLabel()->getString());
    EXPECT_STREQ("", bar->nameLabel()->getString()); // the new slot's name has not come yet

    // Without a screen the name goes; number and icon keep their last state.
    scene().onPresetName("Kept?");
    stage.show(21);
    EXPECT_EQ(nullptr, scene().currentLayer());
    EXPECT_STREQ("", bar->nameLabel()->getString());
    EXPECT_STREQ("12", bar->numberLabel()->getString());
}

} // namespace
