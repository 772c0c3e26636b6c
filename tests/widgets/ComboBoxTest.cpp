// The combo box on a headless stage through real touches: the selected
// index and text it starts with, the list's geometry, opening, choosing and
// closing, the claimed touches over other controls, the rows' texts for new
// and reused cells, showing a value and the disabled box.

#include "tests/widgets/InputStage.h"

#include "widgets/KX9ComboBox.h"
#include "widgets/KX9ComboBoxTableViewLayer.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/Utf8Text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Exercises the unbound combo box through clicks on a stage without a window and through direct
// calls. A box gets a list of values and a map from value to label; a click opens the list, a
// click on a row sets index, value and text at once, and the list closes after a short delay that
// the tests step through frame by frame. Several tests put a touch counter beneath the box to see
// which touches it claims. Text, index and open state are checked apart, because showing a value
// and setting the index do not affect each other.
USING_NS_CC;
USING_NS_CC_EXT;
using namespace kx9test;

namespace {

// The values are what the box reports, the labels what it shows. They differ throughout, so a
// mix-up of the two fails a test.
const std::vector<std::string> kItems = {"0", "1", "2"};
const std::map<std::string, std::string> kLabels = {{"0", "Off"}, {"1", "On"}, {"2", "Auto"}};
constexpr float kW = 200.f;
constexpr float kH = 40.f;
// The box's lower-left corner.
const CCPoint kAt(100.f, 500.f);

// Adds to the input stage a box at a fixed place and size, and the points at which to touch it and
// its rows.
class ComboBoxTest : public InputStage {
protected:
    // The defaults give a box with three labelled rows that opens downwards with item 0 selected,
    // so a test names just what it varies.
    KX9ComboBox* makeBox(const std::vector<std::string>& items = kItems,
                         const std::map<std::string, std::string>& labels = kLabels, int selected = 0,
                         int direction = KX9ComboBox::kOpenDown, const char* fontFile = "Fonts/HelMid15pt.fnt")
    {
        KX9ComboBox* box = KX9ComboBox::create(items, labels, selected, CCSize(kW, kH), "Common/Picker.png",
                                               "Common/ArrowButtonDown.png", "Common/ArrowButtonDown.png",
                                               "Common/Picker.png", "Common/ComboBox.png", 20.f, 8.f, direction,
                                               fontFile);
        // An EXPECT and not an ASSERT, because ASSERT macros can be used only in functions that
        // return void.
        EXPECT_NE(box, nullptr);
        box->setPosition(kAt);
        stage.scene()->addChild(box);
        return box;
    }
    // The touch points are computed from the same position and size as the box, so changing kAt,
    // kW or kH moves both together.
    static CCPoint middle() { return comboMiddle(kAt, CCSize(kW, kH)); }
    static CCPoint row(int i) { return comboRow(kAt, CCSize(kW, kH), i); }

    // Reads what the cells really show, in item order, so the list must have its cells. A row
    // without a cell or label gives "<no cell>", which keeps the positions aligned and the failure
    // readable.
    static std::vector<std::string> rowTexts(KX9ComboBox* box)
    {
        std::vector<std::string> texts;
        for (unsigned int i = 0; i < box->getItems().size(); ++i) {
            CCTableViewCell* cell = box->getTableView()->cellAtIndex(i);
            // The cast goes to the label interface and not to a class, so it fits bitmap font and
            // TTF labels alike.
            auto* label = cell ? dynamic_cast<CCLabelProtocol*>(
                                     cell->getChildByTag(KX9ComboBoxTableViewLayer::kCellLabelTag))
                               : nullptr;
            texts.push_back(label ? label->getString() : "<no cell>");
        }
        return texts;
    }
};


TEST_F(ComboBoxTest, StartsWithTheSelectedItemsLabelWithinTheItems)
{
    struct Case {
        std::vector<std::string> items;
        int selected;
        int index;
        std::string text;
    };
    // A start index outside the items is clamped to them: 5 of three items becomes 2, and -3
    // becomes 0. An empty list has no item to clamp to and gives -1 with an empty text.
    const std::vector<Case> cases = {
        {kItems, 1, 1, "On"},
        {kItems, 5, 2, "Auto"},   // past the last: the last
        {kItems, -3, 0, "Off"},   // before the first: the first
        {{"0", "9"}, 1, 1, "9"},  // no label: the value itself
        {{}, 0, -1, ""},
    };
    for (const Case& c : cases) {
        KX9ComboBox* box = makeBox(c.items, kLabels, c.selected);
        EXPECT_EQ(box->getSelectedIndex(), c.index) << "selected " << c.selected;
        EXPECT_EQ(box->getLabelText(), c.text) << "selected " << c.selected;
        EXPECT_FALSE(box->isOpen());
        // Takes the box away before the next one is made at the same place.
        box->removeFromParent();
    }
    // Without a bitmap font file the box falls back to a TTF label, and the text rules stay the
    // same.
    KX9ComboBox* ttf = makeBox(kItems, kLabels, 2, KX9ComboBox::kOpenDown, nullptr);
    EXPECT_NE(dynamic_cast<CCLabelTTF*>(ttf->getLabel()), nullptr);
    EXPECT_EQ(ttf->getLabelText(), "Auto");
}

TEST_F(ComboBoxTest, TheListHoldsARowOfTheBoxHeightPerItemBelowOrAboveTheBox)
{
    KX9ComboBox* down = makeBox();
    // Items and labels both number three here, so the background is 3 * 40 + 4 = 124 high, the
    // table view inside it 122, and a cell 200 - 4 = 196 wide.
    const float n = static_cast<float>(kLabels.size());
    EXPECT_EQ(down->getContentSize().width, kW);
    EXPECT_EQ(down->getListBackground()->getContentSize().width, kW);
    EXPECT_EQ(down->getListBackground()->getContentSize().height, n * kH + 4.f);
    EXPECT_EQ(down->getTableView()->getViewSize().height, n * kH + 2.f);
    const CCSize cell = down->getListLayer()->cellSizeForTable(down->getTableView());
    EXPECT_EQ(cell.width, kW - 4.f);
    EXPECT_EQ(cell.height, kH);
    down->setOpen(true);
    CCRect list = down->getListBackground()->boundingBox();
    // The bounding box is in the box's own coordinates, where 0 is its lower edge. The open list
    // thus reaches from 0 down to -124.
    EXPECT_FLOAT_EQ(list.getMaxY(), 0.f) << "hangs from the box's lower edge";
    EXPECT_FLOAT_EQ(list.getMinY(), -(n * kH + 4.f));
    EXPECT_EQ(down->getTableView()->cellAtIndex(0)->getContentSize().height, kH);

    KX9ComboBox* up = makeBox(kItems, kLabels, 0, KX9ComboBox::kOpenUp);
    // The direction alone decides the place: the list's lower edge is at 40, the box's height, and
    // this can be read without opening it.
    list = up->getListBackground()->boundingBox();
    EXPECT_FLOAT_EQ(list.getMinY(), kH) << "stands on the box's upper edge";
}

TEST_F(ComboBoxTest, TouchingTheBoxOpensAndClosesTheListAndTouchesElsewhereCloseIt)
{
    // The floor counts the touches that reach it. It shows that the box reacts to a touch without
    // keeping it from others.
    TouchFloor* floor = TouchFloor::create();
    floor->setTouchEnabled(true);
    stage.scene()->addChild(floor);
    KX9ComboBox* box = makeBox();
    click(middle());
    EXPECT_TRUE(box->isOpen());
    EXPECT_TRUE(box->getTableView()->isVisible());
    click(middle());
    EXPECT_FALSE(box->isOpen());
    click(middle());
    // Far outside the box, which covers 100 to 300 by 500 to 540, and outside its list.
    click(CCPoint(800.f, 700.f));
    EXPECT_FALSE(box->isOpen());
    // Four clicks: open, close, open again, and the one elsewhere.
    EXPECT_EQ(floor->touches, 4) << "none of these touches is claimed";
}

TEST_F(ComboBoxTest, ATouchOnTheOpenListReachesNoControlBelowIt)
{
    // A button that the open list covers, registered before the box.
    TouchFloor* floor = TouchFloor::create();
    floor->setTouchEnabled(true);
    stage.scene()->addChild(floor);
    KX9ControlButton* button =
        KX9ControlButton::create(CCLabelBMFont::create("Below", "Fonts/HelMid15pt.fnt"),
                                 CCScale9Sprite::create("Common/Button.png"));
    // 120 high and centred 60 below the box's lower edge, the button spans y 380 to 500, the area
    // of the three rows.
    button->setPreferredSize(CCSize(kW, 3.f * kH));
    button->setPosition(CCPoint(middle().x, kAt.y - 1.5f * kH));
    stage.scene()->addChild(button);
    EventLog log;
    // One click on the button logs two events, the touch down and the release inside it.
    log.listenTo(button, CCControlEventTouchDown | CCControlEventTouchUpInside);
    KX9ComboBox* box = makeBox();

    // With the list closed the click goes to the button, which claims it, so the floor does not
    // count it either.
    click(row(1));
    EXPECT_EQ(log.events.size(), 2u) << "the closed list covers nothing";
    click(middle());
    // Forgets the two events of the first click, so that what follows is judged alone.
    log.events.clear();
    click(row(2));
    EXPECT_TRUE(log.events.empty()) << "the open list takes the touch";
    EXPECT_EQ(floor->touches, 1) << "only the touch on the box passes on";
    EXPECT_EQ(box->getValue(), "2");
}

TEST_F(ComboBoxTest, ChoosingARowShowsItsLabelAtOnceAndClosesTheListShortlyAfter)
{
    // Choosing a row has two stages: text, value and index change with the click, while the list
    // stays open until its delay has run out.
    KX9ComboBox* box = makeBox();
    click(middle());
    click(row(1));
    EXPECT_EQ(box->getLabelText(), "On");
    EXPECT_EQ(box->getValue(), "1");
    EXPECT_EQ(box->getSelectedIndex(), 1);
    EXPECT_TRUE(box->isOpen()) << "closes 0.05 s later";
    HeadlessStage::tick(0.02f);  // the delay's first step counts as no time
    HeadlessStage::tick(0.02f);
    EXPECT_TRUE(box->isOpen());
    // The first step counted as 0 and the second as 0.02. This one brings the sum to 0.06, past
    // the 0.05 after which the list closes.
    HeadlessStage::tick(0.04f);
    EXPECT_FALSE(box->isOpen());

    click(middle());
    click(row(2));
    // Three frames are enough: the first counts as no time and the other two add up to about
    // 0.067.
    HeadlessStage::tick(1.f / 30.f, 3);
    EXPECT_EQ(box->getLabelText(), "Auto");
    EXPECT_EQ(box->getValue(), "2");
}

TEST_F(ComboBoxTest, RowsShowEachValuesOwnLabelInNewAndReusedCells)
{
    // "A" is labelled with the value "B", and "C" has no label at all.
    const std::map<std::string, std::string> tricky = {{"A", "B"}, {"B", "Bravo"}};
    // A label must be looked up once. Looking up the result again would turn the first row's "B"
    // into "Bravo".
    KX9ComboBox* box = makeBox({"A", "B", "C"}, tricky);
    box->setOpen(true);
    const std::vector<std::string> expected = {"B", "Bravo", "C"};
    EXPECT_EQ(rowTexts(box), expected) << "new cells";
    // The reload makes the table fill cells it already has, a path separate from creating them,
    // and one where an old text could remain.
    box->getTableView()->reloadData();
    EXPECT_EQ(rowTexts(box), expected) << "reused cells";
    // Looking up "C" must not insert it: a lookup with the map's operator[] would leave three
    // entries.
    EXPECT_EQ(box->getLabels().size(), 2u) << "showing a row adds no label";
    box->showValue("C");
    EXPECT_EQ(box->getLabelText(), "C");
}

// An entry far longer than any row shows (a list from the unit) keeps its
// first characters in its row; the value itself is the entry's.
TEST_F(ComboBoxTest, AVeryLongEntryShowsItsFirstCharactersInItsRow)
{
    std::string entry;
    // Two-byte characters are mixed with single bytes, so a cut counted in bytes would give
    // another length than one counted in characters and could split a character.
    for (int i = 0; i < 20000; ++i)
        entry += i % 3 == 0 ? "\xC3\x86" : "e";
    KX9ComboBox* box = makeBox({"A", entry}, {{"A", "Alpha"}});
    box->setOpen(true);
    const std::vector<std::string> rows = rowTexts(box);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("Alpha", rows[0]);
    // The size is compared first because it prints short numbers. The texts are compared inside
    // EXPECT_TRUE, which does not print the very long strings when it fails.
    EXPECT_EQ(Utf8Text::firstCharacters(entry, Utf8Text::kLongestShownText).size(), rows[1].size());
    EXPECT_TRUE(Utf8Text::firstCharacters(entry, Utf8Text::kLongestShownText) == rows[1]);
    EXPECT_TRUE(entry == box->getItems()[1]);
}

TEST_F(ComboBoxTest, ShowingAValueUsesItsLabelOrTheValueAndKeepsTheIndex)
{
    KX9ComboBox* box = makeBox();
    // Changes the shown text without choosing anything: the index is still 0 at the end, even
    // after "2", which is the value of item 2.
    box->showValue("2");
    EXPECT_EQ(box->getLabelText(), "Auto");
    // "7" is neither an item nor labelled, so it is shown as it is.
    box->showValue("7");
    EXPECT_EQ(box->getLabelText(), "7");
    EXPECT_EQ(box->getSelectedIndex(), 0);
    box->setSelectedIndex(2);
    EXPECT_EQ(box->getLabelText(), "7") << "the index alone changes no text";
}

TEST_F(ComboBoxTest, ADisabledBoxIsDimmedShowsTheEmptyValueAndIgnoresTouches)
{
    KX9ComboBox* box = makeBox();
    // Disabling lowers background and arrow button to opacity 100. The label goes empty because
    // the empty value has no entry in the map.
    box->setEnabled(false);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->getMainBackground()->getOpacity(), 100);
    EXPECT_EQ(box->getDropDownButton()->getOpacity(), 100);
    EXPECT_EQ(box->getLabelText(), "");
    click(middle());
    EXPECT_FALSE(box->isOpen());

    // Enabling restores full opacity and lets the same click open the list that it could not open
    // before.
    box->setEnabled(true);
    EXPECT_EQ(box->getMainBackground()->getOpacity(), 255);
    click(middle());
    EXPECT_TRUE(box->isOpen());
}

TEST_F(ComboBoxTest, TheOpenListIsRaisedAndGetsTheBoxsZOrderBackWhenClosed)
{
    KX9ComboBox* box = makeBox();
    // Set before opening, since the box's z-order is remembered at that moment. The change to 9
    // while the list is open has no effect on what closing restores.
    box->setZOrder(7);
    box->setOpen(true);
    // Background and table view are raised to the same order, so the rows and what lies behind
    // them move together above the neighbouring controls.
    EXPECT_EQ(box->getListBackground()->getZOrder(), 150);
    EXPECT_EQ(box->getTableView()->getZOrder(), 150);
    box->setZOrder(9);
    box->setOpen(false);
    EXPECT_EQ(box->getListBackground()->getZOrder(), 7) << "the box's z-order when the list opened";
    EXPECT_EQ(box->getTableView()->getZOrder(), 7);
    EXPECT_FALSE(box->getTableView()->isVisible());
}

} // namespace
