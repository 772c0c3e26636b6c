// An equipment chooser and a brand filter in a real window (Xvfb with Mesa's
// software OpenGL under tools/run-tests.sh): rows in their colours, the
// selected row, the header row, the column separator, the scroll bar with its
// knob and the filter's title are checked by pixel; the screenshot is kept as
// widgets-table-render.png among the test artifacts.

#include "tests/framework/WindowTest.h"

#include "widgets/EquipmentChooser.h"
#include "widgets/FilterTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

USING_NS_CC;
using kx9test::Rgb;

namespace {

std::vector<std::string> speakerChoices()
{
    std::vector<std::string> choices = {
        R"(<Cabinet Brand="Custom" Series="Custom" Model="Custom"/>)",
        R"(<Cabinet Brand="Tessaline" Series="TX" Model="TX12"/>)",
        R"(<Cabinet Brand="Tessaline" Series="TX" Model="TX15"/>)",
    };
    for (int i = 0; i < 9; ++i)
        choices.push_back(R"(<Cabinet Brand="Northfold" Series="NF Line" Model="NF2)" + std::to_string(i) + R"("/>)");
    return choices;
}

class TableRenderTest : public kx9test::WindowTest {
protected:
    void SetUp() override
    {
        kx9test::WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
    }

    bool near(Rgb a, Rgb b) const
    {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    }
};

TEST_F(TableRenderTest, AChooserWithSelectionHeaderAndScrollBarAndAFilterWithItsTitle)
{
    // Chooser: 600 by 300 around (512, 400): header y 510..550, seven rows of
    // 35 below it from x 212, columns of 200, the bar at x 788..812.
    EquipmentChooser* chooser = EquipmentChooser::create(CCSize(600, 300));
    ASSERT_NE(nullptr, chooser);
    chooser->setPosition(CCPoint(512, 400));
    scene->addChild(chooser);
    chooser->setKind(EquipmentChooser::kSpeakers);
    for (const auto& choice : speakerChoices())
        chooser->addChoice(choice);
    chooser->update(0);
    chooser->selectDefinition(EquipmentDefinitionBase("", "", "", speakerChoices()[2]));
    chooser->update(0);

    // Filter: 180 by 300 around (110, 400): title above y 560.
    FilterTable* filter = FilterTable::create(CCSize(180, 300));
    ASSERT_NE(nullptr, filter);
    filter->setPosition(CCPoint(110, 400));
    scene->addChild(filter);
    for (const char* brand : {"Show All", "Northfold", "Tessaline"})
        filter->addBrand(brand);
    filter->update(0);
    filter->selectDefinition(FilterDefinitionBase("Show All"));
    filter->update(0);

    render();
    ASSERT_FALSE(HasFatalFailure());
    saveScreenshot("widgets-table-render.png");

    // Rows from the top: "Not Listed???" even, TX12 odd, TX15 selected; the
    // points lie right of the texts and left of the separator.
    expectPixel(402, 513, {50, 50, 50}, "header");
    expectPixel(402, 478, {63, 63, 63}, "row 0 (even)");
    expectPixel(402, 443, {90, 90, 90}, "row 1 (odd)");
    expectPixel(402, 408, {166, 13, 13}, "row 2 (selected)");
    expectPixel(402, 373, {90, 90, 90}, "row 3 (odd)");
    expectPixel(602, 478, {63, 63, 63}, "row 0, second column");
    const bool separator = near(at(411, 478), {111, 111, 111}) || near(at(412, 478), {111, 111, 111});
    EXPECT_TRUE(separator) << "a separator line at x 412";

    // The knob (142.9 of the bar's 245) at the top, as the first rows show.
    expectPixel(800, 440, {150, 150, 150}, "knob");
    expectPixel(800, 290, {24, 24, 24}, "bar below the knob");

    // The selected row's text is black: dark pixels inside the red row.
    int dark = 0;
    for (int x = 232; x < 400; ++x)
        for (int y = 406; y < 439; ++y)
            dark += at(x, y).r < 60 && at(x, y).g < 60;
    EXPECT_GT(dark, 20) << "black text on the selected row";

    // The filter's selected row and its title, white on the window's black.
    expectPixel(150, 483, {166, 13, 13}, "filter's selected row");
    int bright = 0;
    for (int x = 20; x < 200; ++x)
        for (int y = 560; y < 600; ++y)
            bright += at(x, y).r > 200 && at(x, y).g > 200 && at(x, y).b > 200;
    EXPECT_GT(bright, 30) << "\"Filter by:\" above the header";
}

} // namespace
