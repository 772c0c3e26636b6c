// Where the panel loader puts controls: position texts in grid cells, points
// and percentages, the "~" and "_abs" rules, automatic rows and columns with
// weights and padding, colour texts, and the lenient number readings.

#include "tests/device/TempDir.h"
#include "tests/framework/HeadlessStage.h"

#include "shell/PanelLoader.h"
#include "shell/PanelText.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using cocos2d::CCRect;

namespace {

// A document for one container and its children, on the tablet's frame with
// a grid of 32 by 24 (cells of 32 points) set by a loaded panel.
class GeometryTest : public ::testing::Test {
protected:
    // The grid is the one of the panel last loaded: load one that has it.
    GeometryTest()
    {
        std::filesystem::create_directories(dir.file("data/PanelXML/tablet"));
        std::ofstream(dir.file("data/PanelXML/tablet/Grid.xml")) << R"(<Settings gridX="32" gridY="24"/>)";
        cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(dir.file(""));
        cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths({"data"});
        loader.setDeviceKind(PanelLoader::kTablet);
        std::vector<PanelPage> pages;
        loader.loadPanel("Grid", &pages, "");
    }
    ~GeometryTest() override { cocos2d::CCFileUtils::purgeFileUtils(); }

    tinyxml2::XMLElement* parse(const std::string& xml)
    {
        document.Clear();
        document.Parse(xml.c_str());
        return document.FirstChildElement();
    }
    CCRect rect(const std::string& xml, float parentWidth = 1024.f, float parentHeight = 768.f)
    {
        tinyxml2::XMLElement* e = parse(xml);
        while (e->FirstChildElement() != nullptr) // the innermost element
            e = e->FirstChildElement();
        return loader.resolveRect(e, parentWidth, parentHeight);
    }

    kx9test::TempDir dir;
    kx9test::HeadlessStage stage;
    PanelLoader& loader = *PanelLoader::instance();
    tinyxml2::XMLDocument document;
};

void expectRect(const CCRect& expected, const CCRect& actual)
{
    EXPECT_FLOAT_EQ(expected.origin.x, actual.origin.x);
    EXPECT_FLOAT_EQ(expected.origin.y, actual.origin.y);
    EXPECT_FLOAT_EQ(expected.size.width, actual.size.width);
    EXPECT_FLOAT_EQ(expected.size.height, actual.size.height);
}

struct RectCase {
    const char* xml;
    float parentWidth;
    float parentHeight;
    CCRect expected;
};

TEST_F(GeometryTest, PositionTexts)
{
    const RectCase cases[] = {
        {R"(<C pos="4,3;10,2"/>)", 1024, 768, CCRect(128, 96, 320, 64)},
        {R"(<C pos="50%,25%;100%,10%"/>)", 1024, 768, CCRect(512, 192, 1024, 76.8f)},
        {R"(<C pos="50%,25%;100%,10%"/>)", 200, 100, CCRect(100, 25, 200, 10)},
        // "~" counts units from the far edge: (extent - N) x unit.
        {R"(<G _absX="x"><C pos="10~,0;1,1"/></G>)", 1024, 768, CCRect(1014, 0, 1, 32)},
        {R"(<C pos="10~,0;1,1"/>)", 1024, 768, CCRect((1024 - 10) * 32.f, 0, 32, 32)},
        {R"(<C pos="0,10~;1,1" _absY="false"/>)", 1024, 768, CCRect(0, 758, 32, 1)},
        {R"(<C pos="5~,1;1,1"/>)", 100, 100, CCRect(95 * 32.f, 32, 32, 32)},
        // "~5" reads as 0 from the far edge: the marker must follow the number.
        {R"(<C pos="~5,1;1,1"/>)", 100, 100, CCRect(100 * 32.f, 32, 32, 32)},
        // "_absX" on any ancestor, with any text, makes x and widths points.
        {R"(<G _absX="false"><G><C pos="100,2;50,3"/></G></G>)", 1024, 768, CCRect(100, 64, 50, 96)},
        // Fewer than four parts, or none: centred in the parent, as large as it.
        {R"(<C/>)", 1024, 768, CCRect(512, 384, 1024, 768)},
        {R"(<C pos="3,4"/>)", 200, 100, CCRect(100, 50, 200, 100)},
        {R"(<C pos=""/>)", 200, 100, CCRect(100, 50, 200, 100)},
        // Leading integers only; separators in a row make no empty part.
        {R"(<C pos="12.7,1x;2?,3?9"/>)", 1024, 768, CCRect(384, 32, 64, 96)},
        // Each part skips only its own separators: w is ";3" and h ";,4".
        {R"(<C pos=",,2,1;;3,;,4"/>)", 1024, 768, CCRect(64, 32, 0, 0)},
        {R"(<C pos=" -2, +3;x,4"/>)", 1024, 768, CCRect(-64, 96, 0, 128)},
        // "_layout" (the automatic layout's result) is points and wins over "pos".
        {R"(<C pos="1,1;1,1" _layout="231.000000,384.500000;100.9,-20"/>)", 1024, 768, CCRect(231, 384, 100, -20)},
        {R"(<C pos="1,1;1,1" _layout="231,384"/>)", 200, 100, CCRect(100, 50, 200, 100)},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.xml);
        expectRect(c.expected, rect(c.xml, c.parentWidth, c.parentHeight));
    }
    // Texts beyond 63 characters are cut first.
    const std::string longText = "1,1;1" + std::string(60, ' ') + ",9";
    expectRect(CCRect(512, 384, 1024, 768), rect("<C pos=\"" + longText + "\"/>"));
}

// The "_layout" each child of the container gets, in document order.
std::vector<std::string> layouts(tinyxml2::XMLElement* container)
{
    std::vector<std::string> out;
    for (auto* child = container->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        const char* layout = child->Attribute("_layout");
        out.push_back(layout != nullptr ? layout : "-");
    }
    return out;
}

TEST_F(GeometryTest, RowsShareTheWidthWithEqualGaps)
{
    tinyxml2::XMLElement* fixed = parse(R"(<P><A pos="$,50%;100!,2"/><B pos="$,50%;100!,2"/>
                                           <C pos="$,50%;100!,2"/><D pos="1,1;1,1"/><E/></P>)");
    loader.autoLayout(fixed, CCRect(0, 0, 1024, 768));
    EXPECT_EQ((std::vector<std::string>{"231.000000,384.000000;100.000000,64.000000",
                                        "512.000000,384.000000;100.000000,64.000000",
                                        "793.000000,384.000000;100.000000,64.000000", "-", "-"}),
              layouts(fixed));
    EXPECT_STREQ("true", fixed->FirstChildElement()->Attribute("_absX")); // "!" on the width
    EXPECT_EQ(nullptr, fixed->FirstChildElement()->Attribute("_absY"));
    expectRect(CCRect(231, 384, 100, 64), loader.resolveRect(fixed->FirstChildElement(), 1024, 768));

    tinyxml2::XMLElement* padded = parse(R"(<P pad="10"><A pos="$,50%;*,2"/><B pos="$,50%;*,2"/>
                                            <C pos="$,50%;*,2"/></P>)");
    loader.autoLayout(padded, CCRect(0, 0, 1024, 768));
    EXPECT_EQ((std::vector<std::string>{"174.000000,384.000000;328.000000,64.000000",
                                        "512.000000,384.000000;328.000000,64.000000",
                                        "850.000000,384.000000;328.000000,64.000000"}),
              layouts(padded));

    // Without "pad" weighted children touch; read back as whole points.
    tinyxml2::XMLElement* touching = parse(R"(<P><A pos="$,50%;*,2"/><B pos="$,50%;1*,2"/>
                                              <C pos="$,50%;0*,2"/></P>)");
    loader.autoLayout(touching, CCRect(0, 0, 1024, 768));
    tinyxml2::XMLElement* first = touching->FirstChildElement();
    expectRect(CCRect(170, 384, 341, 64), loader.resolveRect(first, 1024, 768));
    expectRect(CCRect(512, 384, 341, 64), loader.resolveRect(first->NextSiblingElement(), 1024, 768));
    expectRect(CCRect(853, 384, 341, 64), loader.resolveRect(first->NextSiblingElement()->NextSiblingElement(),
                                                             1024, 768));

    // Weights share what the fixed children leave; "pad" is ignored without weights.
    tinyxml2::XMLElement* mixed = parse(R"(<P pad="8"><A pos="$,10;200!,1"/><B pos="$,10;3*,1"/>
                                           <C pos="$,10;1*,1"/></P>)");
    loader.autoLayout(mixed, CCRect(0, 0, 1024, 768));
    // rest = 1024 - 200 - 4 x 8 = 792: widths 594 and 198.
    EXPECT_EQ((std::vector<std::string>{"108.000000,320.000000;200.000000,32.000000",
                                        "513.000000,320.000000;594.000000,32.000000",
                                        "917.000000,320.000000;198.000000,32.000000"}),
              layouts(mixed));
    tinyxml2::XMLElement* unweighted = parse(R"(<P pad="50"><A pos="$,0;100!,1"/></P>)");
    loader.autoLayout(unweighted, CCRect(0, 0, 1024, 768));
    EXPECT_EQ(std::vector<std::string>{"512.000000,0.000000;100.000000,32.000000"}, layouts(unweighted));
}

TEST_F(GeometryTest, ColumnsStackFromTheBottomAndRowsWinOverColumns)
{
    tinyxml2::XMLElement* columns = parse(R"(<P><A pos="5,$;2,100!"/><B pos="5,$;2,100!"/>
                                             <R pos="$,$;1,1"/><N pos="$5,$x;1,1"/></P>)");
    loader.autoLayout(columns, CCRect(0, 0, 1024, 768));
    const std::vector<std::string> result = layouts(columns);
    // gap = (768 - 200) / 3: the first child sits highest.
    EXPECT_EQ("160.000000,528.666667;64.000000,100.000000", result[0]);
    EXPECT_EQ("160.000000,239.333333;64.000000,100.000000", result[1]);
    EXPECT_EQ("512.000000,0.000000;32.000000,32.000000", result[2]); // "$" in x: a row child alone
    EXPECT_EQ("-", result[3]);                                       // "$5" is not "$"
    EXPECT_STREQ("true", columns->FirstChildElement()->Attribute("_absY"));

    // Inside a group, the group's own size counts.
    tinyxml2::XMLElement* group = parse(R"(<G><A pos="50%,$;10!,*"/><B pos="50%,$;10!,2*"/></G>)");
    loader.autoLayout(group, CCRect(500, 500, 100, 90));
    EXPECT_EQ((std::vector<std::string>{"50.000000,75.000000;10.000000,30.000000",
                                        "50.000000,30.000000;10.000000,60.000000"}),
              layouts(group));
}

struct Colour3Case {
    const char* text;
    int r, g, b;
};

struct Colour4Case {
    const char* text;
    int r, g, b, a;
};

TEST(PanelColours, ThreeAndFourComponentTexts)
{
    const Colour3Case three[] = {
        {"255,128,0", 255, 128, 0}, {"FF8000", 255, 128, 0}, {"300,0,0", 44, 0, 0},   {"#FF8000", 255, 255, 255},
        {"red", 255, 255, 255},     {"1,2", 255, 255, 255},  {",,1,,2,,3", 1, 2, 3},   {"-1,0,0", 255, 0, 0},
        {"ff80zz", 0, 255, 128},     {"", 255, 255, 255},     {" 9 , 8 , 7 , 6", 9, 8, 7},
    };
    for (const Colour3Case& c : three) {
        SCOPED_TRACE(c.text);
        const cocos2d::ccColor3B colour = PanelLoader::parseColor3(c.text);
        EXPECT_EQ(c.r, colour.r);
        EXPECT_EQ(c.g, colour.g);
        EXPECT_EQ(c.b, colour.b);
    }
    const cocos2d::ccColor3B none = PanelLoader::parseColor3(nullptr);
    EXPECT_EQ(255, none.g);

    const Colour4Case four[] = {
        {"0,0,0,128", 0, 0, 0, 128},       {"10,20,30", 10, 20, 30, 30},     {"FF800080", 255, 128, 0, 128},
        {"FF8000", 255, 128, 0, 255},      {"#FF8000", 255, 255, 255, 255},  {"1,2", 255, 255, 255, 2},
        {"1,2,3,300", 1, 2, 3, 44},        {"red", 255, 255, 255, 255},
    };
    for (const Colour4Case& c : four) {
        SCOPED_TRACE(c.text);
        const cocos2d::ccColor4B colour = PanelLoader::parseColor4(c.text);
        EXPECT_EQ(c.r, colour.r);
        EXPECT_EQ(c.g, colour.g);
        EXPECT_EQ(c.b, colour.b);
        EXPECT_EQ(c.a, colour.a);
    }
    EXPECT_EQ(255, PanelLoader::parseColor4(nullptr).a);
}

TEST(PanelText, LeadingNumbersAndPieces)
{
    const std::pair<const char*, int> integers[] = {
        {"12.7", 12}, {"25%", 25}, {"~5", 0},  {" -3x", -3},         {"+7", 7},
        {"", 0},      {"x1", 0},   {"- 1", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : integers)
        EXPECT_EQ(value, PanelText::leadingInteger(text)) << text;
    const std::pair<const char*, double> numbers[] = {
        {"2.5*", 2.5}, {".5", 0.5}, {"1e2x", 100.0}, {"abc", 0.0}, {"-0.25", -0.25},
        {"3.", 3.0},   {".", 0.0},  {"1e", 1.0},     {" +4", 4.0}, {"1e999", 0.0},
    };
    for (const auto& [text, value] : numbers)
        EXPECT_DOUBLE_EQ(value, PanelText::leadingNumber(text)) << text;
    EXPECT_EQ((std::vector<std::string_view>{"a", "b", "c"}), PanelText::split("||a||b|c|", '|'));
    EXPECT_TRUE(PanelText::split("||", '|').empty());
}

} // namespace
