// The panel loader on real files: pages in document order, the "Include"
// expansion, the "Settings" element, the "404" fallback, the factories with
// the attributes every control shares (the bound forms that reach a unit are
// tried against the simulated unit in PanelFactorySimTest), the lenient
// reading of attribute texts, and the panels that ship with the program.

#include "tests/shell/PanelFiles.h"

#include "shell/PanelElement.h"
#include "shell/PanelFactories.h"

#include "widgets/AC2CompRatioSlider.h"
#include "widgets/AC2GuiControl.h"
#include "widgets/AC2Meter.h"
#include "widgets/AC2Slider.h"
#include "widgets/ControlSV.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/EquipmentChooser.h"
#include "widgets/FilterTable.h"
#include "widgets/KX9ComboBox.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Meter.h"
#include "widgets/KX9Slider.h"
#include "widgets/KX9TextBox.h"
#include "widgets/KnobAdjust.h"
#include "widgets/MicMap.h"
#include "widgets/PeakMeter.h"
#include "widgets/TuningsTable.h"

#include "device/AC2Exception.h"

#include "framework/cocos-ext.h"
#include "framework/cocos2d.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace kx9test;
using cocos2d::CCNode;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes small panel files into a temporary resource root, loads them through the shared
// PanelLoader and checks the pages, their id maps and what the loader reports afterwards. The
// onePage() helper wraps a few controls in a file with a 32 by 24 grid, and node() picks a control
// out of a page by id and type. The loader is a single instance, so its grid, settings, page layer
// and list of unbound elements are those of the latest load: check them before loading again. A
// file without a "Settings" element brings in the "404" panel that the base fixture writes.
class PanelLoaderTest : public PanelFiles {
protected:
    // One page with these controls, on a grid of 32-point cells.
    std::vector<PanelPage> onePage(const std::string& controls, const std::string& objectName = "")
    {
        // The same file is overwritten at each call, so a test can call this in a loop. The
        // controls are pasted in as they are: if they are not well-formed XML the load yields the
        // "404" page instead of this one.
        panel("Page", "<Settings gridX=\"32\" gridY=\"24\"/><Panel>" + controls + "</Panel>");
        return load("Page", objectName);
    }
    template <class Node>
    static Node* node(const PanelPage& page, const std::string& id)
    {
        // Null stands for two cases, an id that is not on the page and a control of another class,
        // so one ASSERT_NE checks both presence and type. To show that a control is absent, tests
        // look in page.ids directly, because null would not tell the two apart.
        const auto it = page.ids.find(id);
        return it == page.ids.end() ? nullptr : dynamic_cast<Node*>(it->second);
    }
};

TEST_F(PanelLoaderTest, EveryPanelIsAPageInDocumentOrderAppendedToTheList)
{
    // "Other" stands at the same level as the panels but makes no page, and its label does not
    // slip into a neighbouring page.
    panel("Three", R"(<?xml version="1.0"?>
        <!-- three pages -->
        <Settings gridX="32" gridY="24"/>
        <Panel><Label id="a" text="A"/></Panel>
        <Other><Label id="ignored"/></Other>
        <Panel><Label id="b" text="B"/></Panel>
        <Panel><Label id="c" text="C"/><Label id="c2" text="C2"/></Panel>)");
    // The list starts with one entry because loadPanel appends: the new pages take the indices 1
    // to 3 and entry 0 keeps its null layer. That is why load() is not used here, since it starts
    // from an empty list.
    std::vector<PanelPage> pages(1); // already holds one page
    loader.loadPanel("Three", &pages, "");
    ASSERT_EQ(4u, pages.size());
    EXPECT_EQ(nullptr, pages[0].layer);
    EXPECT_THAT(ids(pages[1]), ElementsAre("a"));
    EXPECT_THAT(ids(pages[2]), ElementsAre("b"));
    EXPECT_THAT(ids(pages[3]), ElementsAre("c", "c2"));
    for (std::size_t i = 1; i < 4; ++i) {
        // Having bypassed load(), the test puts the layers on the stage itself.
        stage.scene()->addChild(pages[i].layer);
        EXPECT_FLOAT_EQ(1024.f, pages[i].layer->getContentSize().width);
        EXPECT_FLOAT_EQ(768.f, pages[i].layer->getContentSize().height);
        EXPECT_FLOAT_EQ(0.f, pages[i].layer->getPositionX());
    }
    // After a load with several pages the current layer is that of the last page built, not the
    // first.
    EXPECT_EQ(pages[3].layer, loader.currentPageLayer());

    // "Settings" without any "Panel" is a complete file. The fallback depends on missing settings,
    // not on missing pages, so the result is an empty list.
    panel("NoPanels", R"(<Settings gridX="8" gridY="8"/>)");
    EXPECT_THAT(load("NoPanels"), IsEmpty()); // and no fallback pages either
}

TEST_F(PanelLoaderTest, SettingsGiveTheGridAndTheNamedSettings)
{
    // The second "Settings" stands after the panel and differs in its grid. Were it read too, the
    // grid would come out as 2 by 2 and "late" would have a value.
    panel("Wizard/Setup/Choice", R"(<Settings gridX="32" gridY="24" nextState="SelectGEQ" backState=""/>
                                    <Panel/><Settings gridX="2" gridY="2" late="yes"/>)");
    EXPECT_EQ(1u, load("Wizard/Setup/Choice").size());
    EXPECT_EQ(32, loader.gridX());
    EXPECT_EQ(24, loader.gridY());
    EXPECT_FLOAT_EQ(32.f, loader.cellWidth());
    EXPECT_FLOAT_EQ(32.f, loader.cellHeight());
    EXPECT_FLOAT_EQ(1024.f, loader.frameRect().size.width);
    // setting() gives the attribute's text as written, while gridX() gives the number read from
    // it. The two can differ, as the "none" grid below shows.
    EXPECT_EQ("32", loader.setting("gridX"));
    EXPECT_EQ("24", loader.setting("gridY"));
    EXPECT_EQ("SelectGEQ", loader.setting("nextState"));
    EXPECT_EQ("", loader.setting("backState"));
    EXPECT_EQ("", loader.setting("late")); // only the first Settings counts
    EXPECT_EQ("", loader.setting("missing"));
    // The four are gridX, gridY, nextState and backState. setting() returns an empty text both for
    // an empty attribute and for one that is not there, so the count is what shows that backState
    // was stored and "late" was not.
    EXPECT_EQ(4u, loader.settings().size());

    // A grid that reads as 0 columns: one cell spans the frame.
    panel("NoGrid", R"(<Settings gridX="none" gridY="12.9"/><Panel/>)");
    load("NoGrid");
    // "none" has no leading digits and reads as 0, and "12.9" is cut to 12. Dividing the frame by
    // 0 columns is avoided by taking the full width of 1024, while the height gives 768 / 12 = 64.
    EXPECT_EQ(0, loader.gridX());
    EXPECT_EQ(12, loader.gridY());
    EXPECT_FLOAT_EQ(1024.f, loader.cellWidth());
    EXPECT_FLOAT_EQ(64.f, loader.cellHeight());
    EXPECT_EQ("none", loader.setting("gridX"));
}

TEST_F(PanelLoaderTest, AMissingFileShowsTheFallbackPagesOnly)
{
    // A missing file is no error for the caller: the list holds the fallback's page, and the grid
    // and settings are the fallback's as well. Its 16 columns give cells of 1024 / 16 = 64 points.
    const std::vector<PanelPage> pages = load("NoSuchPanel", "Compressor");
    ASSERT_EQ(1u, pages.size());
    EXPECT_THAT(ids(pages[0]), ElementsAre("notFound"));
    EXPECT_EQ("yes", loader.setting("fallback"));
    EXPECT_FLOAT_EQ(64.f, loader.cellWidth());
}

TEST_F(PanelLoaderTest, AFileWithoutSettingsGetsTheFallbackFirstAndItsGrid)
{
    // The position is in cells, so it shows which grid was in force: 2,3 gives 128,192 with the
    // fallback's 64-point cells, but would give 64,96 on a 32 by 24 grid.
    panel("Bare", R"(<Panel><Label id="own" text="Own" pos="2,3;1,1"/></Panel>)");
    const std::vector<PanelPage> pages = load("Bare");
    // The fallback's page takes index 0 and pushes the file's own page to index 1. Code that takes
    // the first page of such a file gets the "not found" page.
    ASSERT_EQ(2u, pages.size());
    EXPECT_THAT(ids(pages[0]), ElementsAre("notFound"));
    EXPECT_THAT(ids(pages[1]), ElementsAre("own"));
    const CCNode* own = pages[1].ids.at("own");
    EXPECT_FLOAT_EQ(128.f, own->getPositionX()); // 2 cells of 64
    EXPECT_FLOAT_EQ(192.f, own->getPositionY());
}

TEST_F(PanelLoaderTest, AMalformedFileFallsBackAndAMissingFallbackEndsTheChain)
{
    // The label is never closed, so the parser rejects the document as a whole. The settings and
    // the panel before the error are not used either, and just the fallback's page comes back.
    panel("Broken", R"(<Settings gridX="32" gridY="24"/><Panel><Label id="x"></Panel>)");
    ::testing::internal::CaptureStderr();
    const std::vector<PanelPage> pages = load("Broken");
    // The message has to name the file, since the page on the screen does not say which panel
    // failed.
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("PanelXML/tablet/Broken.xml"));
    ASSERT_EQ(1u, pages.size());
    EXPECT_THAT(ids(pages[0]), ElementsAre("notFound"));

    // Without a usable fallback the loader stops after one attempt.
    std::filesystem::remove(dir.file("data/PanelXML/tablet/404.xml"));
    // Again a file without settings, which asks for a fallback that is now gone. The file's own
    // page must still be built.
    panel("Bare", R"(<Panel><Label id="own" text="Own"/></Panel>)");
    ::testing::internal::CaptureStderr();
    const std::vector<PanelPage> bare = load("Bare");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("\"404\" is missing"));
    ASSERT_EQ(1u, bare.size());
    EXPECT_THAT(ids(bare[0]), ElementsAre("own"));
    // Asking for the missing fallback by name is the case that could recurse, since a missing file
    // leads to "404" again. It ends with an empty list.
    EXPECT_THAT(load("404"), IsEmpty());
}

TEST_F(PanelLoaderTest, IncludesAreExpandedWhereTheyStandAtAnyDepth)
{
    // An included file needs no root element: its top-level elements are copied side by side, and
    // the comment between them is left behind.
    panel("Fragments/TwoLabels", R"(<!-- not copied -->
        <Label id="first" text="1"/><Label id="second" text="2"/>)");
    panel("Fragments/Nested", R"(<Group id="group" pos="50%,50%;4,4"><Include name="Fragments/TwoLabels"/></Group>
                             <Include name="Fragments/Deeper"/>)");
    panel("Fragments/Deeper", R"(<Label id="deepest" text="3"/>)");
    panel("Fragments/Settings", R"(<Settings gridX="32" gridY="24" fromInclude="yes"/>)");
    // The settings come from an include at the top level. If includes were expanded after the
    // settings were looked for, this file would count as one without settings, and the fallback's
    // page would make three pages instead of two.
    panel("Composite", R"(<Include name="Fragments/Settings"/>
        <Panel>
          <Label id="before" text="b"/>
          <Include name="Fragments/TwoLabels"/>
          <Label id="after" text="a"/>
        </Panel>
        <Panel><Include name="Fragments/Nested"/><Include name="Fragments/Deeper"/><Include/><Include name="Gone"/></Panel>)");
    const std::vector<PanelPage> pages = load("Composite");
    EXPECT_EQ("yes", loader.setting("fromInclude")); // expanded before the settings were read
    ASSERT_EQ(2u, pages.size());
    // The included controls stand where the include stood, in their order.
    const cocos2d::CCArray* children = pages[0].layer->getChildren();
    // Order is checked on the layer's children because the id map cannot show it: its names come
    // out alphabetically, as "deepest" before "group" does below. A count of four also shows that
    // neither the include element nor the copied file's comment left a node behind.
    ASSERT_EQ(4u, children->count());
    const char* order[] = {"before", "first", "second", "after"};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(pages[0].ids.at(order[i]), children->objectAtIndex(i)) << order[i];
    // A group's include, a file that includes another, and two includes of one file.
    EXPECT_THAT(ids(pages[1]), ElementsAre("deepest", "first", "group", "second"));
    // An include inside a group is expanded there, so its labels become children of the group and
    // not of the page.
    EXPECT_EQ(pages[1].ids.at("group"), pages[1].ids.at("first")->getParent());
    // The include without a name and the one of a file that does not exist add nothing and do not
    // stop those beside them. The two "deepest" labels share one entry in the id map, so the map
    // has four names for five controls.
    EXPECT_EQ(3u, pages[1].layer->getChildrenCount()); // the group and two "deepest" labels
}

TEST_F(PanelLoaderTest, AFileThatIncludesItselfEndsAndKeepsTheRest)
{
    // A and B include each other, and Self includes itself. Expansion goes from Self to A to B and
    // stops where B asks for A again. What counts is the chain of files being expanded, not the
    // files seen so far: the test above includes "Fragments/Deeper" twice on one page and gets it
    // twice.
    panel("Loop/A", R"(<Label id="a" text="A"/><Include name="Loop/B"/>)");
    panel("Loop/B", R"(<Label id="b" text="B"/><Include name="Loop/A"/>)");
    panel("Loop/Self", R"(<Settings gridX="32" gridY="24"/><Panel><Include name="Loop/A"/></Panel>
                          <Include name="Loop/Self"/>)");
    ::testing::internal::CaptureStderr();
    const std::vector<PanelPage> pages = load("Loop/Self");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("includes itself"));
    // One page, not two: the include of "Loop/Self" at the end of its own file is dropped and does
    // not repeat the panel.
    ASSERT_EQ(1u, pages.size());
    EXPECT_THAT(ids(pages[0]), ElementsAre("a", "b"));
}

TEST_F(PanelLoaderTest, TheLaterOfTwoEqualIdsIsNamedAndGroupsRecordTheirChildren)
{
    const std::vector<PanelPage> pages = onePage(R"(
        <Label id="same" text="first"/>
        <Label id="same" text="second"/>
        <Group id="box" pos="10,10;10,5">
          <Group pos="50%,50%;100%,100%"><Label id="inner" text="deep" pos="25%,50%;1,1"/></Group>
        </Group>)");
    ASSERT_EQ(1u, pages.size());
    // Equal ids are not an error. The map keeps one entry per id, and the later element in the
    // file takes it over.
    EXPECT_STREQ("second", node<cocos2d::CCLabelTTF>(pages[0], "same")->getString());
    auto* box = node<CCNode>(pages[0], "box");
    ASSERT_NE(nullptr, box);
    // The group is 10 by 5 cells of 32 points, so 320 by 160, and its position names its centre.
    EXPECT_FLOAT_EQ(320.f, box->getContentSize().width);
    EXPECT_FLOAT_EQ(160.f, box->getContentSize().height);
    EXPECT_FLOAT_EQ(0.5f, box->getAnchorPoint().x);
    auto* inner = node<CCNode>(pages[0], "inner");
    ASSERT_NE(nullptr, inner);
    // The label sits two groups deep, and the group around it has no id, yet the label is still in
    // the page's map. Percentages and positions are relative to the nearest group: that one fills
    // the outer group, so 50 % of its height of 160 is 80.
    EXPECT_FLOAT_EQ(80.f, inner->getPositionX()); // 25 % of the inner group's 320
    EXPECT_FLOAT_EQ(80.f, inner->getPositionY());
}

TEST_F(PanelLoaderTest, CommonAttributesTagVisibilityAndLayer)
{
    const std::vector<PanelPage> pages = onePage(R"(
        <Image id="top" imageName="Common/Panel.png" layer="1" tag="12.7" visible="FALSE"/>
        <Image id="bottom" imageName="Common/Panel.png" layer="0" tag="-3x" visible="false"/>
        <Image id="plain" imageName="Common/Panel.png" tag="~5"/>)");
    auto* top = node<CCNode>(pages[0], "top");
    auto* bottom = node<CCNode>(pages[0], "bottom");
    auto* plain = node<CCNode>(pages[0], "plain");
    ASSERT_TRUE(top && bottom && plain);
    // Tags are read as leading integers: "12.7" stops at the point, "-3x" at the letter, and "~5"
    // has no leading number, which gives 0. Bad text therefore gives a tag of 0 and not a failed
    // load.
    EXPECT_EQ(12, top->getTag());
    EXPECT_EQ(-3, bottom->getTag());
    EXPECT_EQ(0, plain->getTag());
    EXPECT_TRUE(top->isVisible()); // only the exact "false" hides
    EXPECT_FALSE(bottom->isVisible());
    // "layer" becomes the z order of the node, and without it the file's order decides.
    EXPECT_EQ(1, top->getZOrder());
    EXPECT_EQ(0, bottom->getZOrder());
    // The one with layer 1 draws last, whatever its place in the file.
    pages[0].layer->sortAllChildren();
    // "top" is the first element in the file, so being last among the sorted children can come
    // from its layer alone.
    EXPECT_EQ(top, pages[0].layer->getChildren()->lastObject());
}

TEST_F(PanelLoaderTest, ElementsOutsideTheTableAndBlanksMakeNothing)
{
    ::testing::internal::CaptureStderr();
    // Six elements of which one makes a control. "label" fails because names are matched by case,
    // "Unknown" has no factory, "Blank" has a place in the layout but no node, and the last
    // failure is an image that cannot be found. Children of an element that makes nothing are not
    // built either.
    const std::vector<PanelPage> pages = onePage(R"(
        <Blank id="gap" pos="$,50%;2,2"/>
        <label id="lowercase" text="x"/>
        <Unknown id="unknown"><Label id="insideUnknown" text="y"/></Unknown>
        <Blank id="blank"><Label id="insideBlank" text="z"/></Blank>
        <Image id="missingImage" imageName="Common/NoSuchImage.png"/>
        <Label id="kept" text="k"/>)");
    ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(ids(pages[0]), ElementsAre("kept"));
    // The id map would miss a node that was added without a name, so the children are counted as
    // well.
    EXPECT_EQ(1u, pages[0].layer->getChildrenCount());
    EXPECT_EQ(nullptr, PanelFactories::find("label"));
    ASSERT_NE(nullptr, PanelFactories::find("Label"));
}

TEST_F(PanelLoaderTest, APanelBackgroundComesBeforeEveryControl)
{
    panel("Coloured", R"(<Settings gridX="32" gridY="24"/>
                         <Panel bgColor="10,20,30,40"><Label id="l" text="x"/></Panel>)");
    const std::vector<PanelPage> pages = load("Coloured");
    // The colour is a layer of its own at index 0, so that it draws behind the controls. The
    // fourth number of "bgColor" becomes its opacity, and it covers the full frame of 1024 by 768
    // points.
    auto* background = dynamic_cast<cocos2d::CCLayerColor*>(pages[0].layer->getChildren()->objectAtIndex(0));
    ASSERT_NE(nullptr, background);
    EXPECT_EQ(10, background->getColor().r);
    EXPECT_EQ(30, background->getColor().b);
    EXPECT_EQ(40, background->getOpacity());
    EXPECT_FLOAT_EQ(1024.f, background->getContentSize().width);
}

TEST_F(PanelLoaderTest, ImagesStretchByTheirMode)
{
    // MainScene/StartLogo.png is 520 by 200; Common/Panel.png a nine-slice.
    const std::vector<PanelPage> pages = onePage(R"(
        <Image id="nine" imageName="Common/Panel.png" pos="16,12;10,4" color="255,128,0"/>
        <Image id="fill" imageName="MainScene/StartLogo.png" stretchMode="fill" pos="16,12;13,10"/>
        <Image id="wide" imageName="MainScene/StartLogo.png" stretchMode="aspect-fit" pos="16,12;13,10"/>
        <Image id="tall" imageName="MainScene/StartLogo.png" stretchMode="aspect-fit" pos="16,12;26,4"/>
        <Image id="natural" imageName="MainScene/StartLogo.png" stretchMode="none" color="FF8000"/>)");
    // A nine-slice image is fitted through its content size, 10 x 32 = 320 by 4 x 32 = 128, and
    // not by scaling, which would stretch its borders.
    auto* nine = node<cocos2d::extension::CCScale9Sprite>(pages[0], "nine");
    ASSERT_NE(nullptr, nine);
    EXPECT_FLOAT_EQ(320.f, nine->getContentSize().width);
    EXPECT_FLOAT_EQ(128.f, nine->getContentSize().height);
    EXPECT_FLOAT_EQ(512.f, nine->getPositionX());
    EXPECT_EQ(128, nine->getColor().g);

    // "fill" scales each axis by itself: the box is 13 x 32 = 416 by 10 x 32 = 320 points, so the
    // factors are 0.8 and 1.6. "aspect-fit" takes the smaller of the two factors for both axes:
    // 0.8 for the same box, and for 832 by 128 the smaller of 1.6 and 0.64. The checks below read
    // the axis that did not decide, which shows that the factor was shared.
    auto* fill = node<cocos2d::CCSprite>(pages[0], "fill");
    ASSERT_NE(nullptr, fill);
    EXPECT_FLOAT_EQ(416.f / 520.f, fill->getScaleX());
    EXPECT_FLOAT_EQ(320.f / 200.f, fill->getScaleY());
    // 416 by 320 is taller than the image: the width decides.
    EXPECT_FLOAT_EQ(416.f / 520.f, node<cocos2d::CCSprite>(pages[0], "wide")->getScaleY());
    // 832 by 128 is wider: the height decides.
    EXPECT_FLOAT_EQ(128.f / 200.f, node<cocos2d::CCSprite>(pages[0], "tall")->getScaleX());
    // This image has no "pos", which stands for a rectangle as large as the page. With "none" that
    // size is not applied and the scale stays 1. The colour is in the hexadecimal form, where
    // FF8000 is 255,128,0.
    auto* natural = node<cocos2d::CCSprite>(pages[0], "natural");
    EXPECT_FLOAT_EQ(1.f, natural->getScaleX());
    EXPECT_EQ(255, natural->getColor().r);
    EXPECT_EQ(0, natural->getColor().b);
    EXPECT_FLOAT_EQ(0.5f, natural->getAnchorPoint().y);
}

// The align text serves as the label's id too, so the texts in a list of cases have to differ.
struct AlignCase {
    const char* align;
    float anchorX;
    float anchorY;
};

TEST_F(PanelLoaderTest, LabelsTakeTheirFontColourAndTheAnchorTheirAlignNames)
{
    // The anchor is the point of the label that lies on "pos", so "left" puts the left edge there.
    // "Right" with a capital is not a known word and gives the centre, as "center" does.
    const AlignCase cases[] = {
        {"left", 0.f, 0.5f},       {"right", 1.f, 0.5f},      {"bottom", 0.5f, 0.f}, {"top", 0.5f, 1.f},
        {"leftbottom", 0.f, 0.f},  {"lefttop", 0.f, 1.f},     {"rightbottom", 1.f, 0.f},
        {"righttop", 1.f, 1.f},    {"center", 0.5f, 0.5f},    {"Right", 0.5f, 0.5f},
    };
    std::string controls;
    for (const AlignCase& c : cases)
        controls += std::string("<Label id=\"") + c.align + "\" text=\"Gain\" align=\"" + c.align +
                    "\" pos=\"10,10;1,1\" fontFile=\"Fonts/HelMid24pt.fnt\"/>";
    // Without "fontFile" the label is a system-font one, with Arial at 16 points as the default.
    // With a .fnt file, as in the labels above, it is a bitmap-font label, a different class.
    controls += R"(<HWLFilterMode id="ttf" text="LIVE" color="300,0,0"/>)";
    const std::vector<PanelPage> pages = onePage(controls);
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.align);
        auto* label = node<cocos2d::CCLabelBMFont>(pages[0], c.align);
        ASSERT_NE(nullptr, label);
        EXPECT_FLOAT_EQ(c.anchorX, label->getAnchorPoint().x);
        EXPECT_FLOAT_EQ(c.anchorY, label->getAnchorPoint().y);
    }
    // "right" at (x, y): the middle of the right edge is there.
    const cocos2d::CCRect box = node<CCNode>(pages[0], "right")->boundingBox();
    // The position 10,10 is 320,320 in points, so the label extends to the left from x = 320 and
    // is centred on y = 320.
    EXPECT_FLOAT_EQ(320.f, box.getMaxX());
    EXPECT_FLOAT_EQ(320.f, box.getMidY());

    auto* ttf = node<cocos2d::CCLabelTTF>(pages[0], "ttf");
    ASSERT_NE(nullptr, ttf);
    EXPECT_STREQ("LIVE", ttf->getString());
    EXPECT_FLOAT_EQ(16.f, ttf->getFontSize());
    EXPECT_STREQ("Arial", ttf->getFontName());
    EXPECT_EQ(44, ttf->getColor().r); // 300 modulo 256
}

TEST_F(PanelLoaderTest, OnTheMobileLayoutLabelsAreScaledAndTheMobileFolderIsRead)
{
    // Both folders hold a "Page" with different ids, so the id that is found tells which file was
    // read.
    panel("Page", R"(<Settings gridX="32" gridY="24"/><Panel><Label id="tablet" text="t"/></Panel>)");
    panel("Page", R"(<Settings gridX="16" gridY="8"/><Panel><Label id="mobile" text="m" align="left"/></Panel>)",
          "mobile");
    // The kind has to be set before the load, because it chooses the folder. It is kept in the
    // shared loader beyond this test, and the fixture's destructor sets it back to tablet.
    loader.setDeviceKind(PanelLoader::kMobile);
    const std::vector<PanelPage> pages = load("Page");
    ASSERT_EQ(1u, pages.size());
    auto* label = node<CCNode>(pages[0], "mobile");
    ASSERT_NE(nullptr, label);
    // The scale is added by the loader on this layout, as the file does not ask for it. The anchor
    // still follows "align", so the label shrinks towards its left edge.
    EXPECT_FLOAT_EQ(0.666f, label->getScaleX());
    EXPECT_FLOAT_EQ(0.f, label->getAnchorPoint().x);
}

TEST_F(PanelLoaderTest, AGroupsDebugColourIsAHalfTransparentRectangleBehindItsChildren)
{
    const std::vector<PanelPage> pages = onePage(R"(
        <Group id="box" pos="10,10;8,4" debug="255,0,0,128"><Label id="inside" text="x"/></Group>)");
    auto* box = node<CCNode>(pages[0], "box");
    ASSERT_NE(nullptr, box);
    // The rectangle counts as a child of the group, so code that goes by child index finds the
    // group's first control at 1 when "debug" is set.
    ASSERT_EQ(2u, box->getChildrenCount());
    auto* overlay = dynamic_cast<cocos2d::CCSprite*>(box->getChildren()->objectAtIndex(0));
    ASSERT_NE(nullptr, overlay);
    EXPECT_EQ(128, overlay->getOpacity());
    EXPECT_EQ(255, overlay->getColor().r);
    EXPECT_EQ(0, overlay->getColor().g);
    // The size is the group's, 8 x 32 = 256 by 4 x 32 = 128. With its anchor at the lower left
    // corner, the rectangle covers the group from the group's own origin.
    EXPECT_FLOAT_EQ(256.f, overlay->getContentSize().width);
    EXPECT_FLOAT_EQ(128.f, overlay->getContentSize().height);
    EXPECT_FLOAT_EQ(0.f, overlay->getAnchorPoint().x);

    // Drawn first, as one white texel stretched over the group's rectangle.
    HeadlessStage::tick();
    // The quads are those of the frame that tick() has just drawn, so the order of these two lines
    // matters. The group is centred on 320,320, which puts the rectangle's corners at 192,256 and
    // 448,384.
    const auto quads = HeadlessStage::backend()->quads();
    ASSERT_FALSE(quads.empty());
    const auto& quad = quads.front();
    EXPECT_FLOAT_EQ(320.f - 128.f, quad.bl.vertices.x);
    EXPECT_FLOAT_EQ(320.f - 64.f, quad.bl.vertices.y);
    EXPECT_FLOAT_EQ(320.f + 128.f, quad.tr.vertices.x);
    EXPECT_FLOAT_EQ(320.f + 64.f, quad.tr.vertices.y);
}

std::string title(KX9ControlButton* button, cocos2d::extension::CCControlState state)
{
    // A state can be without a title. Returning a fixed word for it makes the comparison fail with
    // a readable message instead of following a null pointer.
    cocos2d::CCString* text = button->getTitleForState(state);
    return text != nullptr ? text->getCString() : "(none)";
}

TEST_F(PanelLoaderTest, ButtonsTakeTheirTitlesImagesAndSize)
{
    // The three titled buttons cover the rules between the texts: "labelText" serves both states,
    // "onText" replaces it for the selected state, and "offText" replaces it for the normal one.
    const std::vector<PanelPage> pages = onePage(R"(
        <Button id="plain" labelText="Go" pos="10,10;4,2" labelColor="255,0,0"/>
        <Button id="onOnly" labelText="Label" onText="On" pos="10,14;4,2"/>
        <Button id="both" labelText="Label" offText="Off" onText="On" labelFontFile="Fonts/HelMid15pt.fnt"/>
        <Button id="noFont" labelText="x" labelFontFile="Fonts/None.fnt"/>)");
    auto* plain = node<KX9ControlButton>(pages[0], "plain");
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(nullptr, dynamic_cast<AC2GuiControl*>(plain)); // not bound without "isAC2"
    EXPECT_FLOAT_EQ(128.f, plain->getPreferredSize().width);
    EXPECT_FLOAT_EQ(64.f, plain->getPreferredSize().height);
    EXPECT_FLOAT_EQ(320.f, plain->getPositionX());
    EXPECT_FLOAT_EQ(0.5f, plain->getAnchorPoint().x);
    // Both states are checked because a button with one text must not lose its title while it is
    // pressed.
    EXPECT_EQ("Go", title(plain, cocos2d::extension::CCControlStateNormal));
    EXPECT_EQ("Go", title(plain, cocos2d::extension::CCControlStateSelected));
    auto* onOnly = node<KX9ControlButton>(pages[0], "onOnly");
    EXPECT_EQ("Label", title(onOnly, cocos2d::extension::CCControlStateNormal));
    EXPECT_EQ("On", title(onOnly, cocos2d::extension::CCControlStateSelected));
    auto* both = node<KX9ControlButton>(pages[0], "both");
    // With both "offText" and "onText" given, "labelText" is not shown in either state.
    EXPECT_EQ("Off", title(both, cocos2d::extension::CCControlStateNormal));
    EXPECT_EQ("On", title(both, cocos2d::extension::CCControlStateSelected));
    // A button without its font is left out.
    EXPECT_EQ(pages[0].ids.end(), pages[0].ids.find("noFont"));
}

TEST_F(PanelLoaderTest, TextBoxesTakeTheirInputRules)
{
    const std::vector<PanelPage> pages = onePage(R"(
        <TextBox id="number" inputMode="numeric" pos="10,10;8,1" placeholderText="Port"/>
        <TextBox id="custom" inputMode="custom" regex="[a-c]+"/>
        <TextBox id="customWithout" inputMode="custom"/>
        <TextBox id="regexWithout" regex="[a-c]+"/>
        <TextBox id="address" inputMode="ipv4" fontFile="Fonts/HelMid15pt.fnt"/>)");
    auto* number = node<KX9TextBox>(pages[0], "number");
    ASSERT_NE(nullptr, number);
    EXPECT_STREQ("Port", number->getPlaceholder());
    EXPECT_FLOAT_EQ(256.f, number->getContentSize().width);
    // setString() returns whether the text passed the box's input rule, so the rule can be tried
    // without any typing.
    EXPECT_TRUE(number->setString("8080"));
    EXPECT_FALSE(number->setString("80a"));
    auto* custom = node<KX9TextBox>(pages[0], "custom");
    EXPECT_TRUE(custom->setString("abc"));
    // The expression has to match the whole text: "abd" begins with a match, "ab", and is still
    // refused.
    EXPECT_FALSE(custom->setString("abd"));
    // The expression works when "inputMode" is "custom" and "regex" is there as well. With one of
    // them missing, the box takes a text the expression would refuse.
    EXPECT_TRUE(node<KX9TextBox>(pages[0], "customWithout")->setString("anything 1"));
    EXPECT_TRUE(node<KX9TextBox>(pages[0], "regexWithout")->setString("anything 2"));
    auto* address = node<KX9TextBox>(pages[0], "address");
    EXPECT_TRUE(address->setString("192.168.0.10"));
    // The address form checks the value of a part and not just its digits: 300 is above 255.
    EXPECT_FALSE(address->setString("192.168.0.300"));
}

TEST_F(PanelLoaderTest, ComboBoxesReadTheirOptions)
{
    // The options are split at "|" into "key;text" pieces. Empty pieces are skipped, so the
    // doubled and the trailing "|" add no items, and "2", which has no text, is shown as itself.
    // The repeated key "0" stays as a fourth item, but its text "Zero" is dropped.
    const std::vector<PanelPage> pages = onePage(R"(
        <ComboBox id="choice" options="0;Off||1;On|2|0;Zero|" select="9" pos="10,10;6,1"/>
        <ComboBox id="empty" pos="10,12;6,1"/>
        <ComboBox id="first" options="a;A|b;B" select="-2"/>)");
    auto* choice = node<KX9ComboBox>(pages[0], "choice");
    ASSERT_NE(nullptr, choice);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "0"}), choice->getItems());
    EXPECT_EQ((std::map<std::string, std::string>{{"0", "Off"}, {"1", "On"}, {"2", "2"}}), choice->getLabels());
    // "select" is an index into the items, not a key. It is moved into the range, so 9 becomes 3
    // here and -2 becomes 0 for the box called "first".
    EXPECT_EQ(3, choice->getSelectedIndex()); // beyond the last: the last
    // Item 3 has the key "0", and texts are looked up by key, so it shows "Off" and not "Zero".
    EXPECT_EQ("Off", choice->getLabelText()); // the first text of a repeated key
    EXPECT_FLOAT_EQ(192.f, choice->getContentSize().width);
    EXPECT_TRUE(node<KX9ComboBox>(pages[0], "empty")->getItems().empty());
    EXPECT_EQ("A", node<KX9ComboBox>(pages[0], "first")->getLabelText());
}

TEST_F(PanelLoaderTest, TheTablesAreMadeOfTheirSize)
{
    const std::vector<PanelPage> pages = onePage(R"(
        <EquipmentChooser id="speakers" pos="2,2;20,10"/>
        <FilterTable id="brands" pos="22,2;8,10"/>
        <TuningsTable id="tunings" pos="2,12;28,10"/>)");
    // The three classes are checked by type, since they are custom tables and not plain nodes.
    EXPECT_NE(nullptr, node<EquipmentChooser>(pages[0], "speakers"));
    EXPECT_NE(nullptr, node<FilterTable>(pages[0], "brands"));
    ASSERT_NE(nullptr, node<TuningsTable>(pages[0], "tunings"));
    // They keep their own anchor: the position names a corner.
    EXPECT_FLOAT_EQ(64.f, node<CCNode>(pages[0], "tunings")->getPositionX());
}

TEST_F(PanelLoaderTest, MetersAndSlidersTakeTheirRangeValueStepsAndSize)
{
    // Bound forms without "sv" hold no state variable, so nothing reaches a unit here.
    const std::vector<PanelPage> pages = onePage(R"(
        <Meter id="meter" pos="10,10;1,6" min="-60" max="0" value="-30" step="-40,,-20,5"/>
        <Meter id="defaults"/>
        <Slider id="slider" pos="16,10;8,1" min="10" max="20" value="15" color="255,0,0"/>
        <CompRatioSlider id="plainRatio" pos="16,14;8,1"/>
        <PeakMeter id="plainPeak"/>
        <Meter id="manual" isAC2="true" min="0" max="100" value="40" manual="true" horizontal="true" inverted="true"/>
        <Meter id="polled" isAC2="true" min="-60" max="0" value="-30"/>
        <Meter id="above" isAC2="true" min="-60" max="0"/>
        <Slider id="boundSlider" isAC2="true" min="5" max="7" value="6"/>
        <CompRatioSlider id="boundRatio" isAC2="true"/>
        <PeakMeter id="peak" isAC2="true" pos="4,10;1,8" min="-60" max="0" value="-20" ust="-50" lst="-55"/>)");
    auto* meter = node<KX9Meter>(pages[0], "meter");
    ASSERT_NE(nullptr, meter);
    EXPECT_EQ(nullptr, dynamic_cast<AC2GuiControl*>(meter));
    EXPECT_FLOAT_EQ(-60.f, meter->getMinimumValue());
    EXPECT_FLOAT_EQ(0.f, meter->getMaximumValue());
    EXPECT_FLOAT_EQ(-30.f, meter->getValue());
    // The empty piece between the two commas is skipped and does not count as 0, which would lie
    // inside the range of -60 to 0 and add a third step.
    EXPECT_EQ((std::vector<float>{-40.f, -20.f}), meter->breakpoints()); // 5 lies outside the range
    EXPECT_FLOAT_EQ(32.f, meter->getContentSize().width);
    EXPECT_FLOAT_EQ(192.f, meter->getContentSize().height);
    EXPECT_FLOAT_EQ(0.5f, meter->getAnchorPoint().x);
    EXPECT_FLOAT_EQ(320.f, meter->getPositionX());
    EXPECT_FALSE(meter->isHorizontal());
    auto* defaults = node<KX9Meter>(pages[0], "defaults");
    ASSERT_NE(nullptr, defaults);
    // Without attributes a meter has a maximum of 1 and a value of 1, so it starts full. This
    // default value matters again for the "above" meter below.
    EXPECT_FLOAT_EQ(1.f, defaults->getMaximumValue());
    EXPECT_FLOAT_EQ(1.f, defaults->getValue());

    auto* slider = node<KX9Slider>(pages[0], "slider");
    ASSERT_NE(nullptr, slider);
    EXPECT_EQ(nullptr, dynamic_cast<AC2GuiControl*>(slider));
    EXPECT_FLOAT_EQ(10.f, slider->getMinimumValue());
    EXPECT_FLOAT_EQ(20.f, slider->getMaximumValue());
    EXPECT_FLOAT_EQ(15.f, slider->getValue());
    // The colour tints the part of the slider that shows the progress.
    EXPECT_EQ(0, slider->progressSprite()->getColor().g);
    EXPECT_FLOAT_EQ(256.f, slider->getContentSize().width);
    EXPECT_FLOAT_EQ(0.5f, slider->getAnchorPoint().y);
    // An unbound ratio slider is a plain slider that starts in the middle, at 0.5. The special
    // class is made for the bound form, as "boundRatio" shows.
    auto* plainRatio = node<KX9Slider>(pages[0], "plainRatio");
    ASSERT_NE(nullptr, plainRatio);
    EXPECT_EQ(nullptr, dynamic_cast<AC2GuiControl*>(plainRatio));
    EXPECT_FLOAT_EQ(0.5f, plainRatio->getValue());
    EXPECT_EQ(pages[0].ids.end(), pages[0].ids.find("plainPeak")); // a peak meter is bound or nothing

    // Bound meters poll (type 2) unless the screen asks for them (type 3);
    // 0 to 100 is the percent representation.
    auto* manual = node<AC2Meter>(pages[0], "manual");
    ASSERT_NE(nullptr, manual);
    EXPECT_EQ(3, manual->getControlSV()->controlType());
    EXPECT_EQ(Crossroads::SV_ASPECT_PERCENT, manual->getControlSV()->nativeAspect());
    EXPECT_TRUE(manual->isHorizontal());
    EXPECT_TRUE(manual->isInverted());
    // A fraction, not the value itself: 40 in a range of 0 to 100 is 0.4.
    EXPECT_FLOAT_EQ(0.4f, manual->getFraction()); // shown as the unit's 40 %
    auto* polled = node<AC2Meter>(pages[0], "polled");
    ASSERT_NE(nullptr, polled);
    EXPECT_EQ(2, polled->getControlSV()->controlType());
    EXPECT_EQ(Crossroads::SV_ASPECT_UNITS, polled->getControlSV()->nativeAspect());
    EXPECT_FLOAT_EQ(-60.f, polled->getMinimumValue());
    EXPECT_FLOAT_EQ(-30.f, polled->getValue()); // shown as the unit's
    auto* above = node<AC2Meter>(pages[0], "above");
    ASSERT_NE(nullptr, above);
    // The starting value is refused and not moved to the nearest end, and the meter reads 0.
    EXPECT_FLOAT_EQ(0.f, above->getValue()); // "value" absent is 1, above the range: ignored

    // Bound sliders always span 0 to 100 (percent), whatever the panel says.
    auto* boundSlider = node<AC2Slider>(pages[0], "boundSlider");
    ASSERT_NE(nullptr, boundSlider);
    EXPECT_EQ(nullptr, dynamic_cast<AC2CompRatioSlider*>(boundSlider));
    // The file asks for 5 to 7, and the bound slider replaces both ends.
    EXPECT_FLOAT_EQ(0.f, boundSlider->getMinimumValue());
    EXPECT_FLOAT_EQ(100.f, boundSlider->getMaximumValue());
    EXPECT_EQ(Crossroads::SV_ASPECT_PERCENT, boundSlider->getControlSV()->nativeAspect());
    EXPECT_NE(nullptr, node<AC2CompRatioSlider>(pages[0], "boundRatio"));

    auto* peak = node<PeakMeter>(pages[0], "peak");
    ASSERT_NE(nullptr, peak);
    EXPECT_FLOAT_EQ(-60.f, peak->getMinimumValue());
    EXPECT_FLOAT_EQ(0.f, peak->getMaximumValue());
    // A peak meter takes "value" as its peak. "ust" sets the lowest visible level and "lst" the
    // floor level, here 5 below it.
    EXPECT_FLOAT_EQ(-20.f, peak->getPeakValue());
    EXPECT_FLOAT_EQ(-50.f, peak->getMinimumVisibleLevel());
    EXPECT_FLOAT_EQ(-55.f, peak->getFloorLevel());
    EXPECT_FLOAT_EQ(256.f, peak->getContentSize().height);
    EXPECT_EQ(Crossroads::SV_ASPECT_UNITS, peak->getControlSV()->nativeAspect());
}

TEST_F(PanelLoaderTest, ABoundMeterWithAnImpossibleRangeStopsTheLoad)
{
    struct Case {
        const char* element;
        const char* message;
    };
    // The order of the two setters decides which ranges fail. For -10 to -5 the maximum of -5 is
    // set while the minimum is 0, so the first call throws although the range is valid. For 10 to
    // 5 the maximum of 5 passes and the minimum of 10 then throws. The peak meter's minimum of 2
    // meets a maximum of 1, so 2 to 10 throws as well.
    const Case cases[] = {
        // The bound meter sets its maximum first, while its minimum is still 0.
        {R"(<Meter isAC2="true" min="-10" max="-5"/>)", "AC2Meter attempt to set max < min"},
        {R"(<Meter isAC2="true" min="10" max="5"/>)", "AC2Meter attempt to set min > max"},
        // The peak meter sets its minimum first, while its maximum is still 1.
        {R"(<PeakMeter isAC2="true" min="2" max="10"/>)", "AC2Meter attempt to set min > max"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        try {
            // The exception passes through the loader to the caller, so no page reaches the stage.
            // The next line is reached when nothing was thrown, and it turns that into a failure.
            onePage(c.element);
            ADD_FAILURE() << "loaded";
        } catch (const AC2::AC2Exception& e) {
            // The exact text is compared because it tells which of the two ends was refused.
            EXPECT_STREQ(c.message, e.what());
        }
    }
    // A plain meter moves the other end instead.
    const std::vector<PanelPage> pages = onePage(R"(<Meter id="plain" min="10" max="5"/>)");
    // Reaching this line is part of the check: the same range of 10 to 5 that throws for a bound
    // meter must load here.
    ASSERT_NE(nullptr, node<KX9Meter>(pages[0], "plain"));
}

TEST_F(PanelLoaderTest, TheKnobAndTheMicrophoneMapKeepTheirOwnAnchor)
{
    const std::vector<PanelPage> pages = onePage(R"(
        <KnobAdjust id="knob" pos="10,10;4,4"/>
        <MicMap id="map" forcePos1="yes" pos="20,10;8,8"/>)");
    auto* knob = node<KnobAdjust>(pages[0], "knob");
    ASSERT_NE(nullptr, knob);
    // The position is put on the control's lower left corner, unlike with the sliders and meters,
    // whose position names their centre. 10 cells give 320 for that corner.
    EXPECT_FLOAT_EQ(0.f, knob->getAnchorPoint().x);
    EXPECT_FLOAT_EQ(320.f, knob->getPositionX());
    auto* map = node<MicMap>(pages[0], "map");
    ASSERT_NE(nullptr, map);
    // Forced to the first position, it follows no unit value.
    EXPECT_EQ(nullptr, map->measurementCountControl());
    EXPECT_EQ(nullptr, map->micPositionControl());
    EXPECT_FLOAT_EQ(640.f, map->getPositionX());
}

TEST(PanelElement, StatePathsGoUnderTheScreensObjectOnTheCurrentUnit)
{
    // The current unit is global, and its address becomes the host part of the paths. This test
    // has no fixture, so it sets the unit here and clears it at the end.
    setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9", "10.1.2.3", DeviceDefinition::kNoMac,
                                      "2.1.4"));
    struct Case {
        const char* sv;
        const char* object;
        const char* path;
    };
    // A plain name goes under the screen's object: \Preset\<object>\SV\<name>. A name that starts
    // with three backslashes has its host left open, so the unit's address is filled in and the
    // object plays no part, which is why the third case works without one.
    const Case cases[] = {
        {"Threshold", "Compressor", R"(\\10.1.2.3\Preset\Compressor\SV\Threshold)"},
        {R"(\\\Node\Wizard\SV\WizardState)", "Compressor", R"(\\10.1.2.3\Node\Wizard\SV\WizardState)"},
        {R"(\\\Storage\Presets\SV\Name_1)", "", R"(\\10.1.2.3\Storage\Presets\SV\Name_1)"},
        {"Threshold", "", ""}, // no object: taken as it stands, which is no path
        {"", "Compressor", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sv);
        const Crossroads::NetPath path = PanelElement::statePath(c.sv, c.object);
        // An empty path is compared as an empty text, so the cases without a result fit in the
        // same table.
        EXPECT_EQ(c.path, PanelElement::isEmpty(path) ? std::string() : path.toString(false, true));
    }
    // Later tests would otherwise see this unit as the current one.
    setCurrentDevice(DeviceDefinition());
}

// An element that names a state variable is bound to it, or the load says
// which element it leaves unbound and why; an element without "sv" (or with
// an empty one) names nothing and is not noted.
TEST_F(PanelLoaderTest, AnElementThatNamesAStateVariableIsBoundOrNoted)
{
    const char* const font = R"( fontFile="Fonts/HelMid24pt.fnt")";
    // A null reason means that no note may appear. The cases with "isAC2" and a name cover the
    // kinds that can be bound, and the two at the end name nothing. The others lack "isAC2", make
    // no control, or are of a kind that is never bound, and the reason differs for each of these
    // groups.
    const struct {
        std::string element;
        const char* why; // null: bound, no note
    } cases[] = {
        {R"(<Button id="e" isAC2="true" sv="Threshold"/>)", nullptr},
        {R"(<Label id="e" isAC2="true" sv="Threshold"/>)", nullptr},
        {std::string(R"(<Label id="e" isAC2="true" sv="Threshold")") + font + "/>", nullptr},
        {std::string(R"(<HWLFilterMode id="e" isAC2="true" sv="Threshold")") + font + "/>", nullptr},
        {R"(<Meter id="e" isAC2="true" sv="Threshold"/>)", nullptr},
        {R"(<PeakMeter id="e" isAC2="true" sv="Threshold"/>)", nullptr},
        {R"(<Slider id="e" isAC2="true" sv="Threshold"/>)", nullptr},
        {R"(<CompRatioSlider id="e" isAC2="true" sv="Ratio"/>)", nullptr},
        {R"(<ComboBox id="e" isAC2="true" sv="Threshold" options="1|2"/>)", nullptr},
        {R"(<ComboBox id="e" sv="\\\Node\Wizard\SV\AutoEQMeasurements" options="1|2"/>)", "it has no isAC2=\"true\""},
        {R"(<Button id="e" sv="Threshold"/>)", "it has no isAC2=\"true\""},
        {std::string(R"(<Label id="e" sv="Threshold")") + font + "/>", "it has no isAC2=\"true\""},
        {R"(<Slider id="e" isAC2="false" sv="Threshold"/>)", "it has no isAC2=\"true\""},
        {R"(<PeakMeter id="e" sv="Threshold"/>)", "the element makes nothing"},
        {R"(<Blank id="e" isAC2="true" sv="Threshold"/>)", "the element makes nothing"},
        {R"(<Gauge id="e" isAC2="true" sv="Threshold"/>)", "the element makes nothing"},
        {R"(<Image id="e" isAC2="true" sv="Threshold" imageName="Common/Button.png"/>)",
         "the kind Image is never bound"},
        {R"(<KnobAdjust id="e" isAC2="true" sv="Threshold"/>)", "the kind KnobAdjust is never bound"},
        {R"(<Group id="g"><Button id="e" sv="Threshold"/></Group>)", "it has no isAC2=\"true\""},
        {R"(<Button id="e" isAC2="true" sv=""/>)", nullptr},
        {R"(<Button id="e" isAC2="true"/>)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // The object is needed for the relative names in the table: without one they lead to no
        // path, which is the separate case after the loop.
        onePage(c.element, "Compressor");
        if (c.why == nullptr) {
            EXPECT_THAT(loader.unboundElements(), IsEmpty());
        } else {
            // Exactly one note, also for the button inside a group, so a nested element is found
            // and is not reported twice.
            ASSERT_EQ(1u, loader.unboundElements().size());
            const std::string& note = loader.unboundElements().front();
            // The note is checked in three parts, the panel, the element with its id, and the
            // reason, so that the wording between them can change.
            EXPECT_NE(std::string::npos, note.find("panel \"Page\"")) << note;
            EXPECT_NE(std::string::npos, note.find("\"e\" names sv")) << note;
            EXPECT_NE(std::string::npos, note.find(std::string("left unbound: ") + c.why)) << note;
        }
    }
    // A relative name on a screen without a device object names nothing.
    onePage(R"(<Button id="e" isAC2="true" sv="Threshold"/>)", "");
    // This element has "isAC2" and a name, and was bound above with an object. With an empty
    // object the name "Threshold" leads to an empty path, so the note gives a reason of its own.
    ASSERT_EQ(1u, loader.unboundElements().size());
    EXPECT_NE(std::string::npos, loader.unboundElements().front().find("names no state variable on this screen"));
    // The next load starts a list of its own.
    onePage(R"(<Button id="e" isAC2="true" sv="Threshold"/>)", "Compressor");
    EXPECT_THAT(loader.unboundElements(), IsEmpty());
}

// Every panel that ships binds every element that names a state variable.
// The screens give relative names their own device objects; here one object
// stands for them all, which is what binding needs.
TEST_F(PanelLoaderTest, NoShippedPanelLeavesAStateVariableUnbound)
{
    namespace fs = std::filesystem;
    const fs::path tablet = fs::path(KX9_SOURCE_DIR) / "Resources" / "data" / "PanelXML" / "tablet";
    // The root moves from the temporary folder to the program's resources, while the search paths
    // set by the fixture stay. From here on the panels are the shipped ones, including "404".
    cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
    setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9", "10.1.2.3", DeviceDefinition::kNoMac,
                                      "2.1.4"));
    std::vector<std::string> walked;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tablet)) {
        if (entry.path().extension() != ".xml")
            continue;
        // Panel names are relative to the tablet folder, without the extension and with forward
        // slashes on any platform: tablet/Wizard/MenuOptions.xml becomes "Wizard/MenuOptions".
        const std::string name = fs::relative(entry.path(), tablet).replace_extension().generic_string();
        SCOPED_TRACE(name);
        std::vector<PanelPage> pages;
        // loadPanel is called directly because load() would add the pages of all panels to the
        // stage and keep them there until the test ends.
        loader.loadPanel(name, &pages, "Compressor");
        // The list starts anew with each load, so it has to be checked inside the loop. A check
        // after the loop would cover the last panel alone.
        EXPECT_THAT(loader.unboundElements(), IsEmpty());
        walked.push_back(name);
        HeadlessStage::tick(); // the pages, never shown, go with the frame's pool
    }
    // The walk reached the folders' panels.
    EXPECT_THAT(walked, ::testing::IsSupersetOf({"Compressor", "Wizard/MenuOptions", "Wizard/Setup/DisplayError"}));
    // The unit is global and would remain set for the tests that follow.
    setCurrentDevice(DeviceDefinition());
}

TEST_F(PanelLoaderTest, TheShippedPanelsBuild)
{
    // With the root moved, the fixture's own "404" is out of reach, so the ids expected next are
    // those of the shipped fallback and not "notFound".
    cocos2d::CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
    std::vector<PanelPage> fallback = load("404");
    ASSERT_EQ(1u, fallback.size());
    EXPECT_THAT(ids(fallback[0]), ElementsAre("frame", "message", "title"));
    // A bitmap-font label is made from the font file that the panel names, so this also shows that
    // the shipped fonts are found through the search paths.
    EXPECT_NE(nullptr, node<cocos2d::CCLabelBMFont>(fallback[0], "title"));

    std::vector<PanelPage> start = load("Start");
    // One page means that "Start" has settings of its own: without them the fallback's page would
    // come first and make two. The ids below rule out the other way to get a single page, a
    // missing file.
    ASSERT_EQ(1u, start.size());
    EXPECT_NE(nullptr, node<KX9ControlButton>(start[0], "WatchAppDemo"));
    EXPECT_NE(nullptr, node<KX9ControlButton>(start[0], "SearchForDevices"));
    EXPECT_EQ(32, loader.gridX());
    auto* logo = node<cocos2d::CCSprite>(start[0], "logo");
    ASSERT_NE(nullptr, logo);
    // 512 is the middle of the frame, which is 1024 points wide.
    EXPECT_FLOAT_EQ(512.f, logo->getPositionX());
    EXPECT_NE(nullptr, node<cocos2d::CCLabelBMFont>(start[0], "welcome"));
    EXPECT_NE(nullptr, node<CCNode>(start[0], "actions"));
}

} // namespace
