// Bitmap-font labels against a small font whose numbers are easy to follow,
// the committed fonts, and TrueType labels through FreeType.

#include "HeadlessStage.h"
#include "PngFile.h"

#include "device/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Checks two kinds of label from start to finish: bitmap-font labels laid out from a text font
// description, and TrueType labels rendered into a texture of their own. The fixture writes a
// small font and two blank page images to a temporary directory and points the shared file
// utilities at it, so names such as Fonts/Test.fnt resolve there. Layout tests create a label and
// compare sizes and glyph positions with sums worked out by hand from the font's numbers. Drawing
// tests add the label to the stage's scene, tick once, and read the quads back from the recording
// backend.
USING_NS_CC;
using kx9test::HeadlessStage;
namespace fs = std::filesystem;

namespace {

// Line height 16. A: 8 wide at xoffset 1, advance 10. V: advance 9, and the
// pair A V kerns by -2. Blank: advance 4. f: advance 5 but ink 9 wide.
// Z lives on the second page.
const char* const kFont =
    "info face=\"Test\" size=16 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=16 base=12 scaleW=64 scaleH=64 pages=2 packed=0\n"
    "page id=0 file=\"Test_0.png\"\n"
    "page id=1 file=\"Test_1.png\"\n"
    "chars count=7\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15\n"
    "char id=65 x=0 y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
    "char id=86 x=10 y=0 width=8 height=10 xoffset=0 yoffset=2 xadvance=9 page=0 chnl=15\n"
    "char id=102 x=20 y=0 width=9 height=12 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
    "char id=63 x=30 y=0 width=5 height=10 xoffset=0 yoffset=2 xadvance=6 page=0 chnl=15\n"
    "char id=233 x=40 y=0 width=6 height=12 xoffset=0 yoffset=0 xadvance=7 page=0 chnl=15\n"
    "char id=90 x=0 y=0 width=7 height=10 xoffset=0 yoffset=2 xadvance=8 page=1 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-2\n";

// The file utilities are a shared singleton, so SetUp points them at this test's directory and
// TearDown purges them. Members are destroyed in reverse order, so the stage, declared last, goes
// before the directory that holds the files.
class LabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creates the parent directories as well. This has to come before the writes below,
        // because neither an output stream nor the PNG writer makes a missing directory.
        fs::create_directories(dir.file("Resources/medium/Fonts"));
        CCFileUtils::sharedFileUtils()->setResourceRoot(dir.file("Resources"));
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
        // 64 x 64 pixels of four bytes, opaque white, matching scaleW and scaleH in the font. Both
        // pages get the same pixels, so tests tell them apart by texture object and not by
        // content.
        const std::vector<unsigned char> white(64 * 64 * 4, 255);
        ASSERT_TRUE(kx9test::writePng(dir.file("Resources/medium/Fonts/Test_0.png"), 64, 64, white));
        ASSERT_TRUE(kx9test::writePng(dir.file("Resources/medium/Fonts/Test_1.png"), 64, 64, white));
        writeFont("Fonts/Test.fnt", kFont);
    }
    void TearDown() override { CCFileUtils::purgeFileUtils(); }

    // The name is relative to the medium search path and includes the Fonts folder. The stream is
    // a temporary, so it is flushed and closed when the statement ends and the file is complete
    // before a label reads it.
    void writeFont(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir.file("Resources/medium/" + name)) << text;
    }

    // Collects positions in glyph order, which the tests expect to follow the text. A position is
    // the lower-left corner of the glyph's image in the label's space, with y pointing up.
    static std::vector<CCPoint> glyphOrigins(CCLabelBMFont* label)
    {
        std::vector<CCPoint> origins;
        for (unsigned int i = 0; i < label->getGlyphCount(); ++i)
            origins.push_back(label->getGlyph(i)->getPosition());
        return origins;
    }

    kx9test::TempDir dir;
    HeadlessStage stage;
};

TEST_F(LabelTest, FontFileParsesPagesGlyphsAndKerning)
{
    CCBMFontConfiguration* font = CCBMFontConfiguration::configurationForFile("Fonts/Test.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getLineHeight(), 16.f);
    EXPECT_EQ(font->getBase(), 12.f);
    EXPECT_EQ(font->glyphCount(), 7u);
    EXPECT_EQ(font->kerningCount(), 1u);
    ASSERT_EQ(font->getPages().size(), 2u);
    // The font names its page as bare Test_1.png; the expected path lies in the font file's own
    // directory.
    EXPECT_EQ(font->getPages()[1], dir.file("Resources/medium/Fonts/Test_1.png"));
    // A kerning pair is ordered: A before V is -2, while V before A has no entry and gives 0
    // rather than an error.
    EXPECT_EQ(font->kerning(U'A', U'V'), -2.f);
    EXPECT_EQ(font->kerning(U'V', U'A'), 0.f);
    ASSERT_NE(font->glyph(U'é'), nullptr);
    EXPECT_EQ(font->glyph(U'Z')->page, 1u);
    // The configuration reports an absent character as null. Putting a question mark in its place
    // is left to the label, as a later test shows.
    EXPECT_EQ(font->glyph(U'x'), nullptr);
    // Parsed once per file.
    EXPECT_EQ(CCBMFontConfiguration::configurationForFile("Fonts/Test.fnt"), font);
}

TEST_F(LabelTest, BrokenFontFilesGiveNoLabel)
{
    // Valid building blocks, so that a case fails for the one defect it is named after. For
    // example, the missing page case declares only page 0 and then puts a glyph on page 3.
    const std::string common = "common lineHeight=16 base=12 scaleW=64 scaleH=64 pages=1\n";
    const std::string page = "page id=0 file=\"Test_0.png\"\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no common line", page + "char id=65 x=0 y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10\n"},
        {"char without advance", common + page + "char id=65 x=0 y=0 width=8 height=10 xoffset=1 yoffset=2\n"},
        {"char with a word for a number", common + page + "char id=A x=0 y=0 width=8 height=10 xoffset=1 "
                                                          "yoffset=2 xadvance=10\n"},
        {"glyph on a missing page", common + page + "char id=65 x=0 y=0 width=8 height=10 xoffset=1 yoffset=2 "
                                                    "xadvance=10 page=3\n"},
        {"unterminated file name", common + "page id=0 file=\"Test_0.png\n"},
        {"page image missing", common + "page id=0 file=\"Nowhere.png\"\n"},
        {"binary format", std::string("BMF\3\1\2\3")},
        {"empty file", std::string()},
    };
    for (const auto& c : cases) {
        // The case name becomes the file name. A font is parsed once per file, so reusing one path
        // could bring back the result of an earlier case.
        const std::string name = std::string("Fonts/") + c.name + ".fnt";
        writeFont(name, c.text);
        EXPECT_EQ(CCLabelBMFont::create("A", name.c_str()), nullptr) << c.name;
    }
    EXPECT_EQ(CCLabelBMFont::create("A", "Fonts/Absent.fnt"), nullptr);
}

TEST_F(LabelTest, WidthIsTheWidestLineAndHeightTheLinesTimesLineHeight)
{
    // A line's width is the larger of its summed advances and the furthest reach of its ink. AV
    // gives 10 - 2 + 9 = 17; f advances 5 but its ink ends at 9, so 9 wins; A has ink up to 1 + 8
    // = 9, so its advance of 10 wins. A trailing line break opens a second, empty line and counts
    // 16 more, while empty text has no lines at all and is 0 high.
    const struct {
        const char* text;
        float width;
        float height;
    } cases[] = {
        {"A", 10, 16},
        {"AV", 17, 16},   // kerned by -2
        {"VA", 19, 16},   // no pair that way round
        {"A A", 24, 16},  // the blank advances 4
        {"f", 9, 16},     // the ink reaches past the advance
        {"A\nVV", 18, 32},
        {"A\n", 10, 32},
        {"", 0, 0},
        {"\xC3\xA9", 7, 16},  // é as UTF-8 is one glyph
    };
    for (const auto& c : cases) {
        CCLabelBMFont* label = CCLabelBMFont::create(c.text, "Fonts/Test.fnt");
        ASSERT_NE(label, nullptr) << c.text;
        EXPECT_EQ(label->getContentSize(), CCSize(c.width, c.height)) << '"' << c.text << '"';
    }
}

TEST_F(LabelTest, GlyphsSitOnTheirLinesWithKerningAndImageOffset)
{
    CCLabelBMFont* label = CCLabelBMFont::create("AV\nZ", "Fonts/Test.fnt");
    // The line break makes no glyph, so Z has index 2. V lands at x 10 - 2 + 0 = 8. The second
    // line's top is at 16, which puts Z at y 16 - 2 - 10 = 4.
    ASSERT_EQ(label->getGlyphCount(), 3u);
    // Line 1's top is at 32: A at x 0 + xoffset 1, y 32 - 2 - 10; V after the kerned advance.
    EXPECT_EQ(glyphOrigins(label), (std::vector<CCPoint>{{1, 20}, {8, 20}, {0, 4}}));
    EXPECT_EQ(label->getGlyph(0)->getTextureRect(), CCRect(0, 0, 8, 10));
    EXPECT_NE(label->getGlyph(2)->getTexture(), label->getGlyph(0)->getTexture()) << "Z is on page 1";

    // The image offset is added to the normal position. On a single line A sits at (1, 16 - 2 -
    // 10) = (1, 4), and (3, -1) moves it to (4, 3).
    CCLabelBMFont* shifted = CCLabelBMFont::create("A", "Fonts/Test.fnt", kCCLabelAutomaticWidth,
                                                   kCCTextAlignmentLeft, CCPoint(3, -1));
    EXPECT_EQ(glyphOrigins(shifted), (std::vector<CCPoint>{{4, 3}}));
}

TEST_F(LabelTest, WrapsAtBlanksWithinTheWidthAndKeepsLongWordsWhole)
{
    // AA is 20 wide and the blank 4, so two words take 20 + 4 + 20 = 44 and three take 68. The
    // limit is inclusive: 44 keeps two words together, 43 puts each on its own line. The expected
    // width is that of the widest resulting line, not the wrap width, hence 20 for a limit of 25.
    const struct {
        const char* text;
        float width;
        float expectedWidth;
        int lines;
    } cases[] = {
        {"AA AA AA", 25, 20, 3},
        {"AA AA AA", 44, 44, 2},  // "AA AA" is exactly 44
        {"AA AA AA", 43, 20, 3},
        {"AAAAA A", 25, 50, 2},   // the long word stays on its own line
        {"A A\nA", 100, 24, 2},   // explicit breaks still count
        {"AA AA AA", -1, 68, 1},  // automatic width: no wrapping
    };
    for (const auto& c : cases) {
        CCLabelBMFont* label = CCLabelBMFont::create(c.text, "Fonts/Test.fnt", c.width);
        EXPECT_EQ(label->getContentSize(), CCSize(c.expectedWidth, 16.f * c.lines))
            << '"' << c.text << "\" at width " << c.width;
    }
    // The blank at a break is no glyph and no width: the second line starts at x 0.
    CCLabelBMFont* label = CCLabelBMFont::create("AA AA", "Fonts/Test.fnt", 25);
    ASSERT_EQ(label->getGlyphCount(), 4u);
    // Glyph 2 is the first A of the second line: x is only its xoffset of 1, and y is 16 - 2 - 10
    // = 4. A blank carried over the break would push x to 5.
    EXPECT_EQ(label->getGlyph(2)->getPosition(), CCPoint(1, 4));
}

TEST_F(LabelTest, LinesAlignWithinTheWidestLine)
{
    // The lines are 10 and 30 wide, leaving 20 spare beside the short one. Left adds 0, centre 10
    // and right 20, each plus A's xoffset of 1.
    const struct {
        CCTextAlignment alignment;
        float firstLineX;
    } cases[] = {{kCCTextAlignmentLeft, 1}, {kCCTextAlignmentCenter, 11}, {kCCTextAlignmentRight, 21}};
    for (const auto& c : cases) {
        CCLabelBMFont* label = CCLabelBMFont::create("A\nAAA", "Fonts/Test.fnt", kCCLabelAutomaticWidth, c.alignment);
        EXPECT_EQ(label->getContentSize().width, 30.f);
        EXPECT_EQ(label->getGlyph(0)->getPosition().x, c.firstLineX) << c.alignment;
        EXPECT_EQ(label->getGlyph(1)->getPosition().x, 1.f) << "the widest line starts at the left";
    }
    // Centred with a wrap width, as the dialog title is made.
    CCLabelBMFont* title = CCLabelBMFont::create("AAA A", "Fonts/Test.fnt", 35, kCCTextAlignmentCenter);
    EXPECT_EQ(title->getContentSize(), CCSize(30, 32));
    EXPECT_EQ(title->getGlyph(3)->getPosition().x, 11.f);
}

TEST_F(LabelTest, MissingGlyphsShowAsQuestionMarksOrAreLeftOut)
{
    CCLabelBMFont* label = CCLabelBMFont::create("AxA", "Fonts/Test.fnt");
    // The question mark takes part in layout with its own advance: 10 + 6 + 10 = 26.
    EXPECT_EQ(label->getContentSize().width, 26.f);  // A ? A
    ASSERT_EQ(label->getGlyphCount(), 3u);
    EXPECT_EQ(label->getGlyph(1)->getTextureRect(), CCRect(30, 0, 5, 10));
    // A byte that is no UTF-8 is a missing glyph too.
    EXPECT_EQ(CCLabelBMFont::create("A\xFF", "Fonts/Test.fnt")->getContentSize().width, 16.f);

    std::string withoutQuestionMark = kFont;
    // Removes the whole question mark line, from its start up to the start of the next char line.
    // The header still says count=7 with six char lines left, so loading must not insist that the
    // two agree.
    withoutQuestionMark.erase(withoutQuestionMark.find("char id=63"),
                              withoutQuestionMark.find("char id=233") - withoutQuestionMark.find("char id=63"));
    // Saved under a new name because Fonts/Test.fnt has already been parsed and would be served as
    // it was.
    writeFont("Fonts/NoQuestion.fnt", withoutQuestionMark);
    CCLabelBMFont* dropped = CCLabelBMFont::create("AxA", "Fonts/NoQuestion.fnt");
    ASSERT_NE(dropped, nullptr);
    // With no replacement available the unknown character takes no space: 10 + 10 = 20, and two
    // glyphs.
    EXPECT_EQ(dropped->getContentSize().width, 20.f);
    EXPECT_EQ(dropped->getGlyphCount(), 2u);
}

TEST_F(LabelTest, SetStringReusesGlyphsAndColourCascades)
{
    CCLabelBMFont* label = CCLabelBMFont::create("AAAA", "Fonts/Test.fnt");
    stage.scene()->addChild(label);
    CCSprite* first = label->getGlyph(0);
    label->setColor(ccc3(200, 100, 50));
    label->setOpacity(128);
    label->setString("AV");
    EXPECT_EQ(label->getGlyph(0), first) << "glyph sprites are reused";
    EXPECT_EQ(label->getGlyphCount(), 2u);
    // Growing from two glyphs to six passes the original four, so this needs sprites that did not
    // exist when the colour was set. The loop below checks that those have the label's colour and
    // opacity as well.
    label->setString("AVAVAV");
    for (unsigned int i = 0; i < label->getGlyphCount(); ++i) {
        EXPECT_EQ(label->getGlyph(i)->getDisplayedOpacity(), 128) << i;
        EXPECT_EQ(label->getGlyph(i)->getDisplayedColor(), ccc3(200, 100, 50)) << i;
    }
    EXPECT_STREQ(label->getString(), "AVAVAV");

    // Drawn: one premultiplied quad per glyph, colour times opacity.
    HeadlessStage::tick();
    // The label is the only thing the test adds to the scene, so the six quads are its six glyphs.
    const auto quads = HeadlessStage::backend()->quads();
    ASSERT_EQ(quads.size(), 6u);
    // Integer arithmetic: 200 * 128 = 25600, and 25600 / 255 truncates to 100. The opacity has to
    // be multiplied into the colour because the premultiplied blend function does not apply alpha
    // to it again.
    EXPECT_EQ(quads[0].bl.colors.r, 200 * 128 / 255);
    EXPECT_EQ(quads[0].bl.colors.a, 128);
    for (const auto& command : HeadlessStage::backend()->commands()) {
        if (command.type == CCRecordingBackend::Command::Type::Quad) {
            EXPECT_TRUE(command.blend == kCCBlendFuncPremultiplied);
        }
    }
}

TEST_F(LabelTest, CommittedFontsCoverLatin1)
{
    // Leaves the temporary directory for the source tree's resources. The search paths from SetUp
    // stay in force.
    CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
    // The second entry is the nominal size as text, turned into a number below to bound the line
    // height.
    const char* const fonts[][2] = {
        {"Fonts/HelMid24pt.fnt", "24"},     {"Fonts/HelMid15pt.fnt", "15"},     {"Fonts/HelNeue22.fnt", "22"},
        {"Fonts/HelNeueLight30.fnt", "30"}, {"Fonts/HelNeueBold30.fnt", "30"}, {"Fonts/HelNeueMedium15.fnt", "15"},
        {"Fonts/HelLight43pt.fnt", "43"},
    };
    for (const auto& font : fonts) {
        CCBMFontConfiguration* configuration = CCBMFontConfiguration::configurationForFile(font[0]);
        ASSERT_NE(configuration, nullptr) << font[0];
        for (char32_t c = 32; c < 256; ++c) {
            // Skips 127 to 159, which are control codes in Latin-1 and have no visible shape.
            if (c < 127 || c >= 160) {
                EXPECT_NE(configuration->glyph(c), nullptr) << font[0] << " lacks " << static_cast<unsigned>(c);
            }
        }
        EXPECT_GT(configuration->kerningCount(), 0u) << font[0];
        // The line height grows with the size the name gives.
        const float size = std::stof(font[1]);
        EXPECT_GE(configuration->getLineHeight(), size) << font[0];
        // Together with the check above this allows a range; for size 24 the line height may run
        // from 24 to about 33.6.
        EXPECT_LE(configuration->getLineHeight(), size * 1.4f) << font[0];
        CCLabelBMFont* label = CCLabelBMFont::create("Überblick 1 kHz", font[0]);
        ASSERT_NE(label, nullptr) << font[0];
        // The text has 15 characters, two of them blanks that make no glyph. The initial umlaut
        // takes two bytes in UTF-8 but counts once, which leaves 13.
        EXPECT_EQ(label->getGlyphCount(), 13u) << font[0];
    }
}

// --- TrueType ---------------------------------------------------------------------

// The columns of the label's texture that hold ink.
std::pair<int, int> inkColumns(CCLabelTTF* label)
{
    // The backend keeps the uploaded pixels under the texture's name, so the rendered text can be
    // examined without a real graphics device.
    const auto* texture = HeadlessStage::backend()->texture(label->getTexture()->getName());
    // Starting values that the first ink pixel replaces. A texture without ink returns left equal
    // to the width and right equal to -1, so left < right fails for the caller.
    int left = texture->width, right = -1;
    // Reads the alpha byte, the fourth of each pixel: in a texture 200 wide, column 5 of row 2 is
    // at (2 * 200 + 5) * 4 + 3 = 1623. The threshold of 64 ignores faint antialiased edges.
    for (int y = 0; y < texture->height; ++y)
        for (int x = 0; x < texture->width; ++x)
            if (texture->pixels[(static_cast<std::size_t>(y) * texture->width + x) * 4 + 3] > 64) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST_F(LabelTest, UnknownTrueTypeNamesGetDejaVuSans)
{
    CCLabelTTF* label = CCLabelTTF::create("Hello", "Arial", 20);
    ASSERT_NE(label, nullptr);
    // Compares only the file name, since the directory depends on where the font was found.
    EXPECT_EQ(fs::path(label->getFontFile()).filename(), "DejaVuSans.ttf");
    // A font name that is a bitmap font (the text box passes its font file) gets it too.
    EXPECT_EQ(fs::path(CCLabelTTF::create("|", "Fonts/Test.fnt", 17)->getFontFile()).filename(), "DejaVuSans.ttf");

    // A .ttf found through the search paths is used as it is, with or without the extension.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", dir.file("Resources/medium/Fonts/Own.ttf"));
    EXPECT_EQ(CCLabelTTF::create("x", "Fonts/Own.ttf", 12)->getFontFile(), dir.file("Resources/medium/Fonts/Own.ttf"));
    EXPECT_EQ(CCLabelTTF::create("x", "Fonts/Own", 12)->getFontFile(), dir.file("Resources/medium/Fonts/Own.ttf"));

    // A copy shipped in the resources takes the place of the system's.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir.file("Resources/medium/Fonts/DejaVuSans.ttf"));
    // Arial was already resolved at the start of this test, before the copy existed. The answer
    // has to change now, so an earlier lookup must not be kept for good.
    EXPECT_EQ(CCLabelTTF::create("x", "Arial", 12)->getFontFile(), dir.file("Resources/medium/Fonts/DejaVuSans.ttf"));
}

TEST_F(LabelTest, TrueTypeSizeFollowsTextFontSizeAndDimensions)
{
    CCLabelTTF* one = CCLabelTTF::create("Hello", "Arial", 20);
    const CCSize natural = one->getContentSize();
    // Loose bounds, because the exact size depends on the font's metrics and on FreeType's
    // rounding. The later checks compare against this measured size instead of fixed numbers.
    EXPECT_GT(natural.width, 40.f);
    EXPECT_GE(natural.height, 20.f);
    EXPECT_LE(natural.height, 28.f);
    EXPECT_EQ(CCLabelTTF::create("Hello\nHello", "Arial", 20)->getContentSize(),
              CCSize(natural.width, natural.height * 2));
    const CCSize larger = CCLabelTTF::create("Hello", "Arial", 40)->getContentSize();
    // Doubling the font size need not double the width exactly, since glyph metrics may be rounded
    // at each size; four units of slack cover that.
    EXPECT_NEAR(larger.width, natural.width * 2, 4.f);

    // Dimensions fix the size; a width alone wraps and the height follows the lines.
    EXPECT_EQ(CCLabelTTF::create("Hello", "Arial", 20, CCSize(200, 50), kCCTextAlignmentLeft)->getContentSize(),
              CCSize(200, 50));
    // A height of 0 means the height is not fixed. The width stays at the requested 80 even if the
    // widest line is shorter, unlike a wrapped bitmap label.
    const CCSize wrapped =
        CCLabelTTF::create("one two three four five", "Arial", 20, CCSize(80, 0), kCCTextAlignmentLeft)
            ->getContentSize();
    EXPECT_EQ(wrapped.width, 80.f);
    EXPECT_GE(wrapped.height, natural.height * 3);

    // Changing the text re-renders; empty text is empty.
    one->setString("Hello, world");
    EXPECT_GT(one->getContentSize().width, natural.width);
    one->setString("");
    EXPECT_EQ(one->getContentSize(), CCSize(0, 0));
    // An empty label stays a valid node in the scene but must contribute no quad. It is the only
    // label added here, so the whole quad list has to be empty.
    stage.scene()->addChild(one);
    HeadlessStage::tick();
    EXPECT_TRUE(HeadlessStage::backend()->quads().empty());
}

TEST_F(LabelTest, TrueTypeTextAlignsWithinItsDimensions)
{
    const struct {
        CCTextAlignment alignment;
        const char* name;
    } cases[] = {{kCCTextAlignmentLeft, "left"}, {kCCTextAlignmentCenter, "centre"}, {kCCTextAlignmentRight, "right"}};
    for (const auto& c : cases) {
        CCLabelTTF* label = CCLabelTTF::create("Mid", "Arial", 20, CCSize(200, 40), c.alignment);
        const auto [left, right] = inkColumns(label);
        // Stops on a texture without ink, where the margins computed below would mean nothing.
        ASSERT_LT(left, right) << c.name;
        const int before = left;
        // Columns run from 0 to 199 in the 200 wide label, so this counts the empty columns on the
        // right, as left does on the other side. Ink from 80 to 119 would give 80 and 80. The
        // tolerance of 3 leaves room for the blank space a glyph carries beside its ink.
        const int after = 199 - right;
        if (c.alignment == kCCTextAlignmentLeft)
            EXPECT_LE(before, 3) << c.name;
        else if (c.alignment == kCCTextAlignmentRight)
            EXPECT_LE(after, 3) << c.name;
        else
            EXPECT_NEAR(before, after, 3) << c.name;
    }
}

TEST_F(LabelTest, TrueTypeLabelsDrawWhiteTextTintedByColour)
{
    CCLabelTTF* label = CCLabelTTF::create("W", "Arial", 30);
    const auto* texture = HeadlessStage::backend()->texture(label->getTexture()->getName());
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(label->getTexture()->hasPremultipliedAlpha());
    // Premultiplied white: every colour channel equals alpha.
    bool sawInk = false;
    // Steps one RGBA pixel at a time, with red at i and alpha at i + 3.
    for (std::size_t i = 0; i < texture->pixels.size(); i += 4) {
        EXPECT_EQ(texture->pixels[i], texture->pixels[i + 3]);
        // Requires at least one fully covered pixel. A completely transparent texture would pass
        // the equality check above, as 0 equals 0.
        sawInk = sawInk || texture->pixels[i + 3] == 255;
    }
    EXPECT_TRUE(sawInk);

    label->setColor(ccc3(255, 0, 0));
    label->setOpacity(200);
    stage.scene()->addChild(label);
    HeadlessStage::tick();
    const auto quads = HeadlessStage::backend()->quads();
    // The whole text is one textured quad, where a bitmap label draws one per glyph.
    ASSERT_EQ(quads.size(), 1u);
    // Red is 255 * 200 / 255 = 200 after premultiplying by the opacity. The tint lives in the
    // vertex colours, so the white texture needs no new rendering.
    EXPECT_EQ(quads[0].bl.colors.r, 200);
    EXPECT_EQ(quads[0].bl.colors.g, 0);
    EXPECT_EQ(quads[0].bl.colors.a, 200);
}

} // namespace
