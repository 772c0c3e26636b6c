// The input widgets in a real window (Xvfb with Mesa's software OpenGL under
// tools/run-tests.sh): a shown dialog with a typed text over a coloured
// screen, an open combo list and a busy message box. Known pixels are checked
// against the blend of the widgets' colours and images, and the screenshot is
// kept as widgets-input-render.png among the test artifacts.

#include "tests/framework/WindowTest.h"

#include "widgets/KX9ComboBox.h"
#include "widgets/KX9Colours.h"
#include "widgets/KX9Dialog.h"
#include "widgets/KX9MessageBox.h"
#include "widgets/KX9TextBox.h"

#include "framework/cocos-ext.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

USING_NS_CC;
USING_NS_CC_EXT;
using kx9test::Rgb;

namespace {

const ccColor3B kScreen = {30, 90, 160};

// src over dst with the source's alpha.
Rgb over(Rgb src, float alpha, Rgb dst)
{
    auto mix = [alpha](int s, int d) { return static_cast<int>(std::lround(s * alpha + d * (1.f - alpha))); };
    return Rgb{mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b)};
}
Rgb rgb(const ccColor3B& c)
{
    return Rgb{c.r, c.g, c.b};
}

// The colour in the middle of an image (the stretched middle of a nine-slice).
Rgb imageMiddle(const char* file)
{
    CCImage image;
    EXPECT_TRUE(image.initWithImageFile(file, false)) << file;
    const std::size_t i =
        (static_cast<std::size_t>(image.getHeight() / 2) * image.getWidth() + image.getWidth() / 2) * 4;
    const std::vector<unsigned char>& p = image.pixels();
    return i + 2 < p.size() ? Rgb{p[i], p[i + 1], p[i + 2]} : Rgb{0, 0, 0};
}

class InputRenderTest : public kx9test::WindowTest {
protected:
    void SetUp() override
    {
        kx9test::WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
    }
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            CCDirector::sharedDirector()->tick(1.f / 30.f);
    }
    int lightPixelsIn(const CCRect& rect) const
    {
        int count = 0;
        for (int y = static_cast<int>(rect.getMinY()); y < static_cast<int>(rect.getMaxY()); ++y)
            for (int x = static_cast<int>(rect.getMinX()); x < static_cast<int>(rect.getMaxX()); ++x)
                if (at(x, y).r > 150 && at(x, y).g > 150 && at(x, y).b > 150)
                    ++count;
        return count;
    }
};

TEST_F(InputRenderTest, DialogComboListAndBusyMessageBox)
{
    scene->addChild(CCLayerColor::create(ccc4(kScreen.r, kScreen.g, kScreen.b, 255)));

    CCLayer* owner = CCLayer::create();
    scene->addChild(owner);
    KX9Dialog* dialog = KX9Dialog::create(owner, CCPoint(512, 560), nullptr, 1, 2, 3, "Preset name", "Name", 9,
                                          INT_MAX - 1);
    ASSERT_NE(dialog, nullptr);
    owner->addChild(dialog);
    dialog->show(true, "Live set 1", nullptr);

    KX9ComboBox* combo = KX9ComboBox::create({"0", "1", "2"}, {{"0", "Off"}, {"1", "On"}, {"2", "Auto"}}, 1,
                                             CCSize(200, 40), "Common/Picker.png", "Common/ArrowButtonDown.png",
                                             "Common/ArrowButtonDown.png", "Common/Picker.png", "Common/ComboBox.png",
                                             20.f, 8.f, KX9ComboBox::kOpenDown, "Fonts/HelMid15pt.fnt");
    ASSERT_NE(combo, nullptr);
    combo->setPosition(CCPoint(60, 650));
    scene->addChild(combo, INT_MAX);
    combo->setOpen(true);

    KX9MessageBox* message = KX9MessageBox::create("", nullptr);
    ASSERT_NE(message, nullptr);
    scene->addChild(message);
    message->setPosition(CCPoint(512, 150));
    message->showMessage("Working", KX9MessageBox::kPersistent | KX9MessageBox::kBusy);

    frames(35);  // past the dialog's 1 s fade
    ASSERT_EQ(dialog->getOpacity(), 170);
    render();
    saveScreenshot("widgets-input-render.png");

    // The screen dimmed by the dialog's layer.
    const Rgb dimmed = over(rgb(kTableHeaderColor), 170.f / 255.f, rgb(kScreen));
    expectPixel(900, 400, dimmed, "dimmed screen");
    // The dialog box fades with the dimming; its shadow lies over all of it
    // but the top and right 4 points.
    const Rgb box = over(rgb(kRowColorOdd), 170.f / 255.f, dimmed);
    expectPixel(300, 671, box, "dialog box above its shadow");
    expectPixel(300, 600, over(Rgb{20, 20, 20}, 30.f / 255.f, box), "dialog box under its shadow");
    expectPixel(500, 445, over(Rgb{20, 20, 20}, 30.f / 255.f, dimmed), "shadow below the box");
    // The text box: its own colour right of the typed text.
    expectPixel(632, 570, rgb(kRowColorEven), "text box");
    EXPECT_GT(lightPixelsIn(CCRect(375, 556, 100, 28)), 40) << "the typed text in white";

    // The open combo list, above the dimming: rows of the cell image.
    const Rgb cell = imageMiddle("Common/Picker.png");
    expectPixel(240, 588, cell, "second row of the list");
    expectPixel(240, 628, cell, "first row of the list");
    expectPixel(160, 670, cell, "the box itself");
    EXPECT_GT(lightPixelsIn(CCRect(64, 576, 60, 24)), 10) << "the second row's label";

    // The message box: its panel at opacity 240 over the dimmed screen, the
    // busy animation below the text.
    expectPixel(700, 200, over(imageMiddle("Common/Button.png"), 240.f / 255.f, dimmed), "message panel");
    EXPECT_GT(lightPixelsIn(CCRect(480, 58, 64, 64)), 30) << "a busy frame";
}

// The discovery screen's address dialog as it opens, empty: its title on one
// line, and the caret at the start of the box, clear of the placeholder's
// first letter (the caret is white, the placeholder grey). The screenshot is
// kept as widgets-input-address.png.
TEST_F(InputRenderTest, AnEmptyDialogShowsItsTitleOnOneLineAndTheCaretClearOfThePlaceholder)
{
    scene->addChild(CCLayerColor::create(ccc4(kScreen.r, kScreen.g, kScreen.b, 255)));
    CCLayer* owner = CCLayer::create();
    scene->addChild(owner);
    KX9Dialog* dialog = KX9Dialog::create(owner, CCPoint(512, 500), nullptr, 1, 2, 3,
                                          "Enter manual device IP address", "IP Address", 7, INT_MAX - 1);
    ASSERT_NE(dialog, nullptr);
    owner->addChild(dialog);
    dialog->show(true, nullptr, nullptr);
    frames(35); // past the dialog's 1 s fade; the caret is fading in again
    render();
    saveScreenshot("widgets-input-address.png");

    CCLabelBMFont* title = dialog->getTitleLabel();
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->getContentSize().height, title->getConfiguration()->getLineHeight())
        << "one line";

    // The text box's columns of pixels, left to right from its left edge:
    // where the caret (near white) and the placeholder (grey, away from the
    // caret's own smoothed edges) show.
    KX9TextBox* box = dialog->getTextBox();
    ASSERT_NE(box, nullptr);
    const CCPoint centre = box->getParent()->convertToWorldSpace(box->getPosition());
    const int left = static_cast<int>(centre.x - box->getContentSize().width / 2.f);
    const int bottom = static_cast<int>(centre.y - box->getContentSize().height / 2.f);
    constexpr int kColumns = 40;
    bool caretIn[kColumns] = {};
    bool greyIn[kColumns] = {};
    for (int i = 0; i < kColumns; ++i) {
        for (int y = bottom; y < bottom + static_cast<int>(box->getContentSize().height); ++y) {
            const Rgb p = at(left + i, y);
            caretIn[i] = caretIn[i] || (p.r > 180 && p.g > 180 && p.b > 180);
            greyIn[i] = greyIn[i] || (p.r > 85 && p.r < 140 && std::abs(p.r - p.g) < 6 && std::abs(p.g - p.b) < 6);
        }
    }
    int caretFrom = -1, caretTo = -1, letterFrom = -1;
    for (int i = 0; i < kColumns; ++i) {
        const bool nearCaret = caretIn[i] || (i > 0 && caretIn[i - 1]) || (i + 1 < kColumns && caretIn[i + 1]);
        if (caretIn[i] && caretFrom < 0)
            caretFrom = left + i;
        if (caretIn[i])
            caretTo = left + i;
        if (greyIn[i] && !nearCaret && letterFrom < 0)
            letterFrom = left + i;
    }
    ASSERT_GE(caretFrom, 0) << "a caret";
    ASSERT_GE(letterFrom, 0) << "a placeholder";
    EXPECT_LT(caretTo, letterFrom) << "the caret ends before the placeholder's first letter begins";
    EXPECT_LE(caretFrom - left, 6) << "the caret stands at the start of the box";
}

} // namespace
