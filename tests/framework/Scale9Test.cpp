// Nine-slice geometry: which part of the image lands where, for the cases
// the program produces (no insets, insets, insets past the image, a size
// below the caps, size 0), and how the slices are drawn.

#include "HeadlessStage.h"
#include "PngFile.h"

#include "device/TempDir.h"
#include "framework/cocos-ext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

USING_NS_CC;
USING_NS_CC_EXT;
using kx9test::HeadlessStage;
namespace fs = std::filesystem;

namespace {

class Scale9Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.file("Resources/medium/Common"));
        CCFileUtils::sharedFileUtils()->setResourceRoot(dir.file("Resources"));
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        const std::vector<unsigned char> white(30 * 30 * 4, 255);
        ASSERT_TRUE(kx9test::writePng(dir.file("Resources/medium/Common/Panel30.png"), 30, 30, white));
    }
    void TearDown() override { CCFileUtils::purgeFileUtils(); }

    kx9test::TempDir dir;
    HeadlessStage stage;
};

struct Expected {
    CCRect node;
    CCRect image;
};

void expectSlices(CCScale9Sprite* sprite, const std::vector<Expected>& expected, const char* what)
{
    const auto& slices = sprite->slices();
    ASSERT_EQ(slices.size(), expected.size()) << what;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        EXPECT_TRUE(slices[i].node.equals(expected[i].node))
            << what << " slice " << i << " node " << slices[i].node.origin.x << "," << slices[i].node.origin.y << " "
            << slices[i].node.size.width << "x" << slices[i].node.size.height;
        EXPECT_TRUE(slices[i].image.equals(expected[i].image))
            << what << " slice " << i << " image " << slices[i].image.origin.x << "," << slices[i].image.origin.y
            << " " << slices[i].image.size.width << "x" << slices[i].image.size.height;
    }
}

TEST_F(Scale9Test, WithoutInsetsTheCapsAreTheOuterThirds)
{
    CCScale9Sprite* sprite = CCScale9Sprite::create("Common/Panel30.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), CCSize(30, 30));
    sprite->setPreferredSize(CCSize(100, 60));
    EXPECT_EQ(sprite->getContentSize(), CCSize(100, 60));
    // Bottom row first; the image's rows run top down, so the bottom row takes image y 20..30.
    expectSlices(sprite,
                 {
                     {{0, 0, 10, 10}, {0, 20, 10, 10}},
                     {{10, 0, 80, 10}, {10, 20, 10, 10}},
                     {{90, 0, 10, 10}, {20, 20, 10, 10}},
                     {{0, 10, 10, 40}, {0, 10, 10, 10}},
                     {{10, 10, 80, 40}, {10, 10, 10, 10}},
                     {{90, 10, 10, 40}, {20, 10, 10, 10}},
                     {{0, 50, 10, 10}, {0, 0, 10, 10}},
                     {{10, 50, 80, 10}, {10, 0, 10, 10}},
                     {{90, 50, 10, 10}, {20, 0, 10, 10}},
                 },
                 "middle thirds");
}

TEST_F(Scale9Test, InsetsGiveTheMiddleRectangleMeasuredFromTheTop)
{
    // Middle x 5..25, y 8..18 from the top: caps left 5, right 5, top 8, bottom 12.
    CCScale9Sprite* sprite = CCScale9Sprite::create("Common/Panel30.png", CCRectZero, CCRect(5, 8, 20, 10));
    sprite->setContentSize(CCSize(50, 40));
    expectSlices(sprite,
                 {
                     {{0, 0, 5, 12}, {0, 18, 5, 12}},
                     {{5, 0, 40, 12}, {5, 18, 20, 12}},
                     {{45, 0, 5, 12}, {25, 18, 5, 12}},
                     {{0, 12, 5, 20}, {0, 8, 5, 10}},
                     {{5, 12, 40, 20}, {5, 8, 20, 10}},
                     {{45, 12, 5, 20}, {25, 8, 5, 10}},
                     {{0, 32, 5, 8}, {0, 0, 5, 8}},
                     {{5, 32, 40, 8}, {5, 0, 20, 8}},
                     {{45, 32, 5, 8}, {25, 0, 5, 8}},
                 },
                 "insets");
}

TEST_F(Scale9Test, InsetsPastTheImageAreClamped)
{
    // The combo box's list passes (i, i, W - i, H - i) as origin and size:
    // the middle reaches the right and bottom edges, which leaves no caps there.
    CCScale9Sprite* edge = CCScale9Sprite::create("Common/Panel30.png", CCRect(0, 0, 30, 30), CCRect(4, 4, 26, 26));
    edge->setContentSize(CCSize(60, 90));
    expectSlices(edge,
                 {
                     {{0, 0, 4, 86}, {0, 4, 4, 26}},
                     {{4, 0, 56, 86}, {4, 4, 26, 26}},
                     {{0, 86, 4, 4}, {0, 0, 4, 4}},
                     {{4, 86, 56, 4}, {4, 0, 26, 4}},
                 },
                 "middle to the edges");

    // A middle far outside the image is cut back to it.
    CCScale9Sprite* past = CCScale9Sprite::create("Common/Panel30.png", CCRectZero, CCRect(10, 10, 40, 40));
    past->setContentSize(CCSize(60, 60));
    expectSlices(past,
                 {
                     {{0, 0, 10, 50}, {0, 10, 10, 20}},
                     {{10, 0, 50, 50}, {10, 10, 20, 20}},
                     {{0, 50, 10, 10}, {0, 0, 10, 10}},
                     {{10, 50, 50, 10}, {10, 0, 20, 10}},
                 },
                 "middle past the image");
}

TEST_F(Scale9Test, SizesBelowTheCapsShrinkThemInProportion)
{
    CCScale9Sprite* sprite = CCScale9Sprite::create("Common/Panel30.png");
    // Caps of 10 + 10 on each axis; 12 wide shrinks them to 6 + 6, 8 high to 4 + 4.
    sprite->setPreferredSize(CCSize(12, 8));
    expectSlices(sprite,
                 {
                     {{0, 0, 6, 4}, {0, 20, 10, 10}},
                     {{6, 0, 6, 4}, {20, 20, 10, 10}},
                     {{0, 4, 6, 4}, {0, 0, 10, 10}},
                     {{6, 4, 6, 4}, {20, 0, 10, 10}},
                 },
                 "below the caps");

    // Uneven caps keep their ratio: 5 and 15 in a width of 10 become 2.5 and 7.5.
    CCScale9Sprite* uneven = CCScale9Sprite::create("Common/Panel30.png", CCRectZero, CCRect(5, 10, 10, 10));
    uneven->setContentSize(CCSize(10, 30));
    const auto& slices = uneven->slices();
    ASSERT_FALSE(slices.empty());
    EXPECT_EQ(slices[0].node.size.width, 2.5f);
    EXPECT_EQ(slices[1].node.size.width, 7.5f);
}

TEST_F(Scale9Test, SizeZeroDrawsNothing)
{
    CCScale9Sprite* sprite = CCScale9Sprite::create("Common/Panel30.png");
    stage.scene()->addChild(sprite);
    for (const CCSize& size : {CCSize(0, 0), CCSize(0, 40), CCSize(40, 0)}) {
        sprite->setPreferredSize(size);
        EXPECT_TRUE(sprite->slices().empty());
        HeadlessStage::tick();
        EXPECT_TRUE(HeadlessStage::backend()->quads().empty());
    }
}

TEST_F(Scale9Test, AnImageRectangleIsSlicedOnItsOwn)
{
    // The right two thirds of the image: thirds of a 20 by 30 rectangle from x 10.
    CCScale9Sprite* sprite = CCScale9Sprite::create("Common/Panel30.png", CCRect(10, 0, 20, 30));
    EXPECT_EQ(sprite->getOriginalSize(), CCSize(20, 30));
    sprite->setContentSize(CCSize(20, 30));
    const auto& slices = sprite->slices();
    ASSERT_EQ(slices.size(), 9u);
    EXPECT_TRUE(slices[0].image.equals(CCRect(10, 20, 20.f / 3, 10)));
    EXPECT_FLOAT_EQ(slices[8].image.getMaxX(), 30.f);
}

TEST_F(Scale9Test, SlicesAreDrawnTransformedAndTinted)
{
    CCScale9Sprite* sprite = CCScale9Sprite::create("Common/Panel30.png");
    sprite->setPreferredSize(CCSize(100, 60));
    sprite->setPosition(CCPoint(200, 300));  // anchor (0.5, 0.5): centred there
    sprite->setColor(ccc3(255, 128, 0));
    sprite->setOpacity(102);
    stage.scene()->addChild(sprite);
    HeadlessStage::tick();
    auto quads = HeadlessStage::backend()->quads();
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_EQ(quads[0].bl.vertices.x, 150.f);
    EXPECT_EQ(quads[0].bl.vertices.y, 270.f);
    EXPECT_EQ(quads[8].tr.vertices.x, 250.f);
    EXPECT_EQ(quads[8].tr.vertices.y, 330.f);
    EXPECT_FLOAT_EQ(quads[0].bl.texCoords.v, 1.f);  // the bottom row shows the image's last row
    EXPECT_FLOAT_EQ(quads[8].tr.texCoords.u, 1.f);
    // Premultiplied: colour scaled by opacity.
    EXPECT_EQ(quads[4].bl.colors.r, 102);
    EXPECT_EQ(quads[4].bl.colors.g, 128 * 102 / 255);
    EXPECT_EQ(quads[4].bl.colors.a, 102);

    // A quarter turn clockwise around the anchor: the bottom-left corner goes to the top left.
    sprite->setRotation(90);
    HeadlessStage::tick();
    quads = HeadlessStage::backend()->quads();
    EXPECT_NEAR(quads[0].bl.vertices.x, 170.f, 1e-3);
    EXPECT_NEAR(quads[0].bl.vertices.y, 350.f, 1e-3);

    // Opacity cascades to children.
    CCSprite* child = CCSprite::create("Common/Panel30.png");
    sprite->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 102);
}

TEST_F(Scale9Test, FoundByClassAndMissingImagesGiveNull)
{
    CCNode* node = CCScale9Sprite::create("Common/Panel30.png");
    EXPECT_NE(dynamic_cast<CCScale9Sprite*>(node), nullptr);
    EXPECT_EQ(dynamic_cast<CCScale9Sprite*>(CCSprite::create("Common/Panel30.png")), nullptr);
    EXPECT_EQ(CCScale9Sprite::create("Common/Nowhere.png"), nullptr);
    EXPECT_EQ(CCScale9Sprite::create("Common/Nowhere.png", CCRectZero, CCRect(1, 1, 1, 1)), nullptr);
}

} // namespace
