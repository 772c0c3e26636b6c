// A panel of the framework's widgets in a real window (Xvfb with Mesa's
// software OpenGL under tools/run-tests.sh): buttons in each state, a label
// in every committed font, a nine-slice at three sizes and a scrolled,
// clipped table. Known pixels are checked and the screenshot is kept as
// widgets-render.png among the test artifacts.

#include "WindowTest.h"

#include "device/TempDir.h"
#include "framework/cocos-ext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

USING_NS_CC;
USING_NS_CC_EXT;
namespace fs = std::filesystem;

namespace {

using kx9test::Rgb;

const ccColor3B kInk = {255, 220, 0};
const ccColor4B kBackdrop = {10, 10, 12, 255};

// Twenty rows in two greys with a label each.
class Rows : public CCTableViewDataSource {
public:
    CCSize cellSizeForTable(CCTableView*) override { return CCSize(300, 30); }
    CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int idx) override
    {
        CCTableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = CCTableViewCell::create();
            cell->addChild(CCLayerColor::create(ccc4(0, 0, 0, 255), 300, 30), 0, 1);
            CCLabelBMFont* label = CCLabelBMFont::create("", "Fonts/HelMid15pt.fnt");
            label->setAnchorPoint(CCPoint(0, 0.5f));
            label->setPosition(CCPoint(150, 15));
            cell->addChild(label, 1, 2);
        }
        const GLubyte grey = idx % 2 ? 90 : 63;
        static_cast<CCLayerColor*>(cell->getChildByTag(1))->setColor(ccc3(grey, grey, grey));
        static_cast<CCLabelBMFont*>(cell->getChildByTag(2))->setString(("Row " + std::to_string(idx)).c_str());
        return cell;
    }
    unsigned int numberOfCellsInTableView(CCTableView*) override { return 20; }
};

class WidgetRenderTest : public kx9test::WindowTest {
protected:
    void SetUp() override
    {
        kx9test::WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The committed resources, and one test image with distinct slices:
        // red corners, green edges, a blue middle, thirds of 10 pixels.
        fs::create_directories(dir.file("Test"));
        std::vector<unsigned char> slices(30 * 30 * 4, 255);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const int edges = (x < 10 || x >= 20) + (y < 10 || y >= 20);
                unsigned char* p = &slices[static_cast<std::size_t>(y * 30 + x) * 4];
                p[0] = edges == 2 ? 255 : 0;
                p[1] = edges == 1 ? 255 : 0;
                p[2] = edges == 0 ? 255 : 0;
            }
        ASSERT_TRUE(kx9test::writePng(dir.file("Test/Slices.png"), 30, 30, slices));
        CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data", dir.file("")});
    }

    // Pixels of the ink colour inside a rectangle (bright yellow, nothing else here is).
    int inkIn(const CCRect& rect) const
    {
        int count = 0;
        for (int y = static_cast<int>(rect.getMinY()); y < static_cast<int>(rect.getMaxY()); ++y)
            for (int x = static_cast<int>(rect.getMinX()); x < static_cast<int>(rect.getMaxX()); ++x) {
                const Rgb p = at(x, y);
                if (p.r > 150 && p.g > 130 && p.b < 60)
                    ++count;
            }
        return count;
    }

    // The flat middle of an image, premultiplied as drawn.
    static Rgb middleOf(const char* file)
    {
        CCImage image;
        EXPECT_TRUE(image.initWithImageFile(file));
        const std::size_t i =
            (static_cast<std::size_t>(image.getHeight() / 2) * image.getWidth() + image.getWidth() / 2) * 4;
        const auto& p = image.pixels();
        return Rgb{p[i], p[i + 1], p[i + 2]};
    }

    CCControlButton* addButton(const char* title, float x, float y)
    {
        CCLabelBMFont* label = CCLabelBMFont::create(title, "Fonts/HelMid24pt.fnt");
        label->setColor(ccc3(200, 200, 200));
        CCControlButton* button = CCControlButton::create(label, CCScale9Sprite::create("Common/Button.png"));
        button->setBackgroundSpriteForState(CCScale9Sprite::create("Common/ButtonHighlighted.png"),
                                            CCControlStateHighlighted);
        button->setBackgroundSpriteForState(CCScale9Sprite::create("Common/ButtonOn.png"), CCControlStateSelected);
        button->setZoomOnTouchDown(false);
        button->setPreferredSize(CCSize(200, 48));
        button->setPosition(CCPoint(x, y));
        scene->addChild(button, 2);
        return button;
    }

    kx9test::TempDir dir;
};

TEST_F(WidgetRenderTest, APanelOfButtonsLabelsNineSlicesAndATable)
{
    scene->addChild(CCLayerColor::create(kBackdrop), -10);
    CCScale9Sprite* panel = CCScale9Sprite::create("Common/Panel.png");
    ASSERT_NE(panel, nullptr);
    panel->setPreferredSize(CCSize(1000, 740));
    panel->setPosition(CCPoint(512, 384));
    scene->addChild(panel, -5);

    // Buttons: normal, highlighted, selected, disabled.
    addButton("Normal", 140, 690);
    addButton("Pressed", 360, 690)->setHighlighted(true);
    addButton("Selected", 580, 690)->setSelected(true);
    CCControlButton* disabled = addButton("Disabled", 800, 690);
    disabled->setEnabled(false);
    disabled->setOpacity(100);

    // A label in every committed font, and a TrueType one.
    const char* const fonts[] = {"Fonts/HelMid24pt.fnt",      "Fonts/HelMid15pt.fnt",   "Fonts/HelNeue22.fnt",
                                 "Fonts/HelNeueLight30.fnt",  "Fonts/HelNeueBold30.fnt", "Fonts/HelNeueMedium15.fnt",
                                 "Fonts/HelLight43pt.fnt"};
    std::vector<CCNode*> labels;
    float y = 620;
    for (const char* font : fonts) {
        CCLabelBMFont* label = CCLabelBMFont::create((fs::path(font).stem().string() + " Ärger 0 dB").c_str(), font);
        ASSERT_NE(label, nullptr) << font;
        label->setColor(kInk);
        label->setAnchorPoint(CCPoint(0, 0.5f));
        label->setPosition(CCPoint(40, y));
        scene->addChild(label, 1);
        labels.push_back(label);
        y -= 58;
    }
    CCLabelTTF* ttf = CCLabelTTF::create("Arial becomes DejaVu Sans", "Arial", 20);
    ASSERT_NE(ttf, nullptr);
    ttf->setColor(kInk);
    ttf->setAnchorPoint(CCPoint(0, 0.5f));
    ttf->setPosition(CCPoint(40, y));
    scene->addChild(ttf, 1);
    labels.push_back(ttf);

    // Nine-slices at three sizes, corners at known places.
    const struct {
        float x, y, w, h;
    } sizes[] = {{640, 420, 200, 100}, {640, 340, 80, 40}, {760, 340, 16, 16}};
    for (const auto& s : sizes) {
        CCScale9Sprite* sprite = CCScale9Sprite::create("Test/Slices.png");
        ASSERT_NE(sprite, nullptr);
        sprite->getTexture()->setAliasTexParameters();
        sprite->setAnchorPoint(CCPoint(0, 0));
        sprite->setPosition(CCPoint(s.x, s.y));
        sprite->setPreferredSize(CCSize(s.w, s.h));
        scene->addChild(sprite, 1);
    }

    // A table scrolled so that row 7 is at the top of its view.
    Rows rows;
    CCTableView* table = CCTableView::create(&rows, CCSize(300, 150));
    table->setVerticalFillOrder(kCCTableViewFillTopDown);
    table->setPosition(CCPoint(640, 120));
    scene->addChild(table, 1);
    table->reloadData();
    table->setContentOffset(CCPoint(0, -(600 - 150) + 7 * 30));

    render();
    saveScreenshot("widgets-render.png");

    const Rgb panelMiddle = middleOf("Common/Panel.png");
    expectPixel(512, 200, panelMiddle, "panel");
    expectPixel(4, 4, {kBackdrop.r, kBackdrop.g, kBackdrop.b}, "around the panel");

    // Buttons: the stretched middle left of the title.
    expectPixel(140 - 80, 690, middleOf("Common/Button.png"), "normal button");
    expectPixel(360 - 80, 690, middleOf("Common/ButtonHighlighted.png"), "highlighted button");
    expectPixel(580 - 80, 690, middleOf("Common/ButtonOn.png"), "selected button");
    const Rgb normal = middleOf("Common/Button.png");
    auto blend = [](int over, int under) { return over * 100 / 255 + under * 155 / 255; };
    expectPixel(800 - 80, 690,
                {blend(normal.r, panelMiddle.r), blend(normal.g, panelMiddle.g), blend(normal.b, panelMiddle.b)},
                "disabled button at opacity 100");

    // Every label has ink inside its box and none just right of it.
    for (CCNode* label : labels) {
        const CCRect box = label->boundingBox();
        EXPECT_GT(inkIn(box), 30) << "label at " << box.origin.y;
        EXPECT_EQ(inkIn(CCRect(box.getMaxX() + 4, box.getMinY(), 40, box.size.height)), 0)
            << "label at " << box.origin.y;
    }

    // Nine-slices: corners red, edges green, middle blue; the smallest is all corners.
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    expectPixel(645, 425, red, "large, bottom-left corner");
    expectPixel(835, 515, red, "large, top-right corner");
    expectPixel(740, 425, green, "large, bottom edge");
    expectPixel(645, 470, green, "large, left edge");
    expectPixel(740, 470, blue, "large, middle");
    expectPixel(680, 345, green, "medium, bottom edge");
    expectPixel(680, 360, blue, "medium, middle");
    expectPixel(715, 375, red, "medium, top-right corner");
    expectPixel(763, 343, red, "small, bottom-left");
    expectPixel(772, 352, red, "small, top-right");

    // Table: rows 7 (odd) and 8 (even) at the top, clipped at the view's edges.
    expectPixel(660, 120 + 150 - 15, {90, 90, 90}, "row 7");
    expectPixel(660, 120 + 150 - 45, {63, 63, 63}, "row 8");
    expectPixel(660, 120 + 150 + 3, panelMiddle, "above the view, row 6 is clipped");
    expectPixel(660, 120 - 3, panelMiddle, "below the view, row 13 is clipped");
}

} // namespace
