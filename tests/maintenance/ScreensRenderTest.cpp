// The preset and utilities screens in a real window (Xvfb with Mesa's software
// OpenGL under tools/run-tests.sh), built as the main scene builds them. The
// running slot, the selected slot and the selected file are checked by pixel,
// the update view's cover by brightness; the screenshots are kept as
// preset-screen.png, preset-screen-waiting.png and utilities-screen.png among
// the test artifacts.

#include "tests/device/TempDir.h"
#include "tests/framework/WindowTest.h"

#include "maintenance/PresetFile.h"
#include "maintenance/PresetLayer.h"
#include "maintenance/UtilitiesLayer.h"
#include "shell/PanelLoader.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/KX9Table.h"
#include "widgets/TableDataSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

USING_NS_CC;
USING_NS_CC_EXT;
using kx9test::Rgb;

namespace {

class ScreensRenderTest : public kx9test::WindowTest {
protected:
    void SetUp() override
    {
        kx9test::WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        CCFileUtils::sharedFileUtils()->setWritablePath(dir.file("") + "/");
        PanelLoader::instance()->setDeviceKind(PanelLoader::kTablet);
        PanelLoader::instance()->setDesignSize(CCSize(1024.f, 768.f));
        setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "Stage Left", "127.0.0.1",
                                          DeviceDefinition::kNoMac, "2.1.4"));
        resetPresetSelection();
    }
    void TearDown() override
    {
        setCurrentDevice(DeviceDefinition());
        resetPresetSelection();
        kx9test::WindowTest::TearDown();
    }

    // The longest run of pixels of the colour down the column x.
    int longestRun(int x, Rgb colour) const
    {
        int longest = 0;
        int run = 0;
        for (int y = 0; y < kHeight; ++y) {
            const Rgb p = at(x, y);
            const bool same =
                std::abs(p.r - colour.r) <= 3 && std::abs(p.g - colour.g) <= 3 && std::abs(p.b - colour.b) <= 3;
            run = same ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }
    int runs(int x, Rgb colour) const
    {
        int count = 0;
        bool inside = false;
        for (int y = 0; y < kHeight; ++y) {
            const Rgb p = at(x, y);
            const bool same =
                std::abs(p.r - colour.r) <= 3 && std::abs(p.g - colour.g) <= 3 && std::abs(p.b - colour.b) <= 3;
            if (same && !inside)
                ++count;
            inside = same;
        }
        return count;
    }
    static int brightness(Rgb p) { return p.r + p.g + p.b; }

    kx9test::TempDir dir;
};

TEST_F(ScreensRenderTest, PresetScreenShowsTheRunningSlotTheSelectedSlotAndTheSelectedFile)
{
    std::filesystem::create_directories(dir.file("Presets"));
    for (const char* name : {"Church", "Live", "Theatre"})
        rewritePresetFile(dir.file("none"), name, dir.file(std::string("Presets/") + name));
    PresetLayer* layer = PresetLayer::create();
    ASSERT_NE(nullptr, layer);
    scene->addChild(layer);
    layer->buildPages();
    for (int slot = 1; slot <= 100; ++slot)
        layer->onPresetName(slot > 75 ? "Factory " + std::to_string(slot - 75) : "Show " + std::to_string(slot), slot);
    layer->onCurrentPreset(3);
    layer->deviceRows().select(6);
    layer->fileRows().select(1);
    CCDirector::sharedDirector()->tick(0.25f); // the screen's first tick fills the tables and shows it
    render();
    saveScreenshot("preset-screen.png");

    // Right ends of the name columns, clear of the texts and the scroll bars:
    // the device table spans x 50 to 386 and the file table 636 to 972.
    const auto rowMiddle = [&](unsigned index) {
        CCTableViewCell* cell = layer->deviceTable()->view()->cellAtIndex(index);
        EXPECT_NE(nullptr, cell) << "row " << index << " in sight";
        return cell == nullptr ? 0 : static_cast<int>(cell->convertToWorldSpace(CCPoint(0.f, 18.f)).y);
    };
    const Rgb selected{166, 13, 13};
    const Rgb running{30, 100, 50};
    EXPECT_EQ(1, runs(350, selected)) << "only the selected slot is highlighted";
    EXPECT_GE(longestRun(350, selected), 30) << "a whole row";
    expectPixel(350, rowMiddle(6), selected, "the selected slot, which Store overwrites");
    EXPECT_EQ(1, runs(350, running)) << "only the running slot is marked";
    EXPECT_GE(longestRun(350, running), 30) << "a whole row";
    expectPixel(350, rowMiddle(2), running, "the running slot");
    EXPECT_EQ(1, runs(940, selected)) << "the selected file";
    EXPECT_GE(longestRun(940, selected), 30);
    EXPECT_EQ(0, runs(940, running)) << "no file runs";
    for (const int tag : {12, 22}) // the two "Rename" buttons, both enabled now
        EXPECT_GE(titleClearance(layer->getChildByTag(tag)), 8) << "\"Rename\" clear of its button's sides";

    // The running slot selected: the selection shows, its "*" tells it runs.
    layer->deviceRows().select(2);
    CCDirector::sharedDirector()->tick(0.25f);
    render();
    expectPixel(350, rowMiddle(2), selected, "the running slot, selected");
    EXPECT_EQ(1, runs(350, selected));
    EXPECT_EQ(0, runs(350, running));
    layer->teardown();
    layer->removeFromParent();
}

// A slot's name still missing: the line under the unit's buttons says how
// many have come, drawn inside the window and clear of the buttons.
TEST_F(ScreensRenderTest, PresetScreenSaysItWaitsForTheUnitsNames)
{
    PresetLayer* layer = PresetLayer::create();
    ASSERT_NE(nullptr, layer);
    scene->addChild(layer);
    layer->buildPages();
    for (int slot = 1; slot <= 100; ++slot) {
        if (slot != 37)
            layer->onPresetName("Show " + std::to_string(slot), slot);
    }
    CCDirector::sharedDirector()->tick(0.25f);
    render();
    saveScreenshot("preset-screen-waiting.png");
    CCLabelBMFont* line = layer->waitingLine();
    ASSERT_NE(nullptr, line);
    ASSERT_TRUE(line->isVisible());
    EXPECT_STREQ("Waiting for the unit's preset names: 99 of 100", line->getString());
    const CCRect box = line->boundingBox();
    EXPECT_GE(box.getMinX(), 0.f);
    EXPECT_LE(box.getMaxX(), 1024.f);
    EXPECT_GE(box.getMinY(), 0.f);
    for (const int tag : {10, 11, 12}) // Store, Recall, Rename
        EXPECT_LT(box.getMaxY(), layer->getChildByTag(tag)->boundingBox().getMinY()) << tag;
    int lit = 0;
    for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x)
        lit += brightness(at(x, static_cast<int>(box.getMidY()))) > 3 * 128 ? 1 : 0;
    EXPECT_GT(lit, 40) << "the text is drawn";

    layer->onPresetName("Show 37", 37);
    render();
    EXPECT_FALSE(line->isVisible());
    lit = 0;
    for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x)
        lit += brightness(at(x, static_cast<int>(box.getMidY()))) > 3 * 128 ? 1 : 0;
    EXPECT_EQ(0, lit) << "and gone once every name has come";
    layer->teardown();
    layer->removeFromParent();
}

// No preset files: the file list shows its bar, and no knob over nothing.
TEST_F(ScreensRenderTest, AnEmptyFileListShowsItsScrollBarWithoutAKnob)
{
    PresetLayer* layer = PresetLayer::create();
    ASSERT_NE(nullptr, layer);
    scene->addChild(layer);
    layer->buildPages();
    CCDirector::sharedDirector()->tick(0.25f);
    render();
    ASSERT_EQ(0u, layer->fileRows().size());
    CCScale9Sprite* bar = layer->fileTable()->scrollBar();
    ASSERT_NE(nullptr, bar);
    // Down the middle of the bar, a quarter, a half and three quarters up:
    // the bar's dark inside, where a knob would show light grey.
    const CCRect box = bar->boundingBox();
    for (const float part : {0.25f, 0.5f, 0.75f}) {
        const CCPoint p =
            bar->getParent()->convertToWorldSpace(CCPoint(box.getMidX(), box.getMinY() + part * box.size.height));
        EXPECT_LT(brightness(at(static_cast<int>(p.x), static_cast<int>(p.y))), 3 * 100) << "no knob at " << part;
    }
    layer->teardown();
    layer->removeFromParent();
}

TEST_F(ScreensRenderTest, UtilitiesScreenAndItsUpdateCover)
{
    // Named as the simulated unit names itself.
    setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 Sim 127.0.0.2", "127.0.0.2",
                                      DeviceDefinition::kNoMac, "2.1.4"));
    UtilitiesLayer* layer = UtilitiesLayer::create();
    ASSERT_NE(nullptr, layer);
    scene->addChild(layer);
    layer->buildPages();
    render();
    saveScreenshot("utilities-screen.png");
    // The unit's facts stay inside their panel, with room to its border.
    EXPECT_GE(titleClearance(ControlLayer::controlsByName().at("unitFrame")), 16);
    const Rgb before = at(620, 512); // inside the "ProxyEnable" button, beside its text

    // The error view over the screen, with the longest cause it names.
    layer->showError("the cloud store's answer failed: an answer whose end is not proven (no length, no chunks)");
    for (const char* id : {"overLayImage1", "overLayImage2"})
        ControlLayer::controlsByName().at(id)->setVisible(true);
    render();
    saveScreenshot("utilities-screen-error.png");
    EXPECT_LT(brightness(at(620, 512)), brightness(before) / 2) << "the cover darkens the screen";
    // The cause stays inside the update view's panel.
    const cocos2d::CCRect cause = ControlLayer::controlsByName().at("errorCauseLabel")->boundingBox();
    const cocos2d::CCRect panel = ControlLayer::controlsByName().at("overLayImage2")->boundingBox();
    EXPECT_GE(cause.getMinX(), panel.getMinX());
    EXPECT_LE(cause.getMaxX(), panel.getMaxX());
    layer->teardown();
    layer->removeFromParent();
}

} // namespace
