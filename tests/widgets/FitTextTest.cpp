// Texts fitted to a width on a bitmap-font label: what cutting one character
// at a time until the text fits gives, for every kind of text, found in a
// few measurements and one layout however long the text is.

#include "tests/framework/HeadlessStage.h"
#include "tests/widgets/WidgetStage.h"

#include "widgets/FitText.h"
#include "widgets/Utf8Text.h"

#include "framework/CCLabelBMFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

USING_NS_CC;
using namespace kx9test;

namespace {

// What the label showed when a text was cut one character at a time, laid
// out at every step, until it fitted (or nothing was left but "...").
std::string cutOneAtATime(CCLabelBMFont& label, const std::string& text, float maxWidth)
{
    const std::size_t characters = Utf8Text::characterCount(text);
    for (std::size_t cut = 0; cut <= characters; ++cut) {
        label.setString((cut == 0 ? text : Utf8Text::firstCharacters(text, characters - cut) + "...").c_str());
        if (label.getContentSize().width <= maxWidth)
            break;
    }
    return label.getString();
}

class FittedText : public ::testing::Test {
protected:
    CCLabelBMFont* label(const char* font)
    {
        CCLabelBMFont* made = CCLabelBMFont::create("", font);
        EXPECT_NE(nullptr, made);
        if (made != nullptr)
            stage.scene()->addChild(made);
        return made;
    }

    ProgramResources resources;
    HeadlessStage stage;
};

TEST_F(FittedText, IsWhatCuttingACharacterAtATimeGives)
{
    const std::string texts[] = {
        "",
        "Main PA",
        "An extraordinarily long preset name for the main hall",
        "Caf\xC3\xA9 \xE2\x82\xAC" "5 \xC3\x86\xC3\x98\xC3\x86\xC3\x98 Wide letters WWWWWW and narrow iiiiii",
        "Bytes \xFF\xFE that are no UTF-8 \xC3 and a stray \x80\x80 continuation",
        "Two lines\nthe second far longer than the first one",
        "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    };
    const float widths[] = {359.f, 120.f, 30.f, 5.f, 0.f, -5.f};
    for (const char* font : {"Fonts/HelLight43pt.fnt", "Fonts/HelMid15pt.fnt"}) {
        CCLabelBMFont* fitted = label(font);
        CCLabelBMFont* reference = label(font);
        ASSERT_NE(nullptr, fitted);
        ASSERT_NE(nullptr, reference);
        for (const std::string& text : texts) {
            for (const float width : widths) {
                SCOPED_TRACE(std::string(font) + " width " + std::to_string(width) + " \"" + text + "\"");
                const std::string expected = cutOneAtATime(*reference, text, width);
                EXPECT_EQ(expected, FitText::fitted(*fitted, text, width));
                FitText::show(*fitted, text, width);
                EXPECT_EQ(expected, fitted->getString());
                EXPECT_EQ(reference->getContentSize().width, fitted->getContentSize().width);
            }
        }
    }
}

// 60,000 characters, far more than any screen shows: one measurement of the
// whole text, a search by halving over its characters and one layout of
// what is shown; the label never lays out the whole text.
TEST_F(FittedText, AVeryLongTextCostsAFewMeasurementsAndOneLayout)
{
    std::string text;
    for (int i = 0; i < 60000; ++i)
        text += i % 7 == 0 ? "\xC3\x86" : "a";
    const std::size_t characters = Utf8Text::characterCount(text);
    const auto halvings = static_cast<unsigned long long>(std::ceil(std::log2(static_cast<double>(characters) + 1.0)));
    const unsigned long long fewPasses = 1 + halvings + 1;

    CCLabelBMFont* fitted = label("Fonts/HelLight43pt.fnt");
    ASSERT_NE(nullptr, fitted);
    const CCLabelBMFont::TextCost before = fitted->getTextCost();
    FitText::show(*fitted, text, 359.f);
    const CCLabelBMFont::TextCost& after = fitted->getTextCost();

    const std::string shown = fitted->getString();
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ("...", shown.substr(shown.size() - 3));
    EXPECT_LE(fitted->getContentSize().width, 359.f);
    EXPECT_LE(after.passes - before.passes, fewPasses);
    EXPECT_LE(after.characters - before.characters, fewPasses * (characters + 3));
    EXPECT_LT(fitted->getGlyphCount(), 100u) << "only what is shown is laid out";
}

} // namespace
