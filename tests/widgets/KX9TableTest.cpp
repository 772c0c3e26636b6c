// The table on a headless stage: rows drawn top-down in their colours, only
// the flagged rows rebuilt, selection by tapping, scrolling by dragging the
// rows or the knob, the knob's size and place, the header row and the title.

#include "tests/framework/HeadlessStage.h"
#include "tests/widgets/TablePresetCell.h"
#include "tests/widgets/TableTestKit.h"

#include "widgets/CellLabels.h"
#include "widgets/KX9Colours.h"
#include "widgets/KX9Table.h"
#include "widgets/Line.h"
#include "widgets/Rect.h"
#include "widgets/TableDataSource.h"
#include "widgets/TableRowDecoration.h"
#include "widgets/Utf8Text.h"

#include "device/AC2Exception.h"

#include "framework/cocos-ext.h"
#include "framework/cocos2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

USING_NS_CC;
USING_NS_CC_EXT;
using kx9test::HeadlessStage;
using kx9test::TablePresetCell;

namespace {

using Table = KX9Table<TablePresetCell, PresetDefinition>;
using Log = std::vector<std::string>;

// Touches in design points, y up (the window's y runs down).
void press(float x, float y) { HeadlessStage::press(x, 768 - y); }
void drag(float x, float y) { HeadlessStage::drag(x, 768 - y); }
void release(float x, float y) { HeadlessStage::release(x, 768 - y); }

// Claims every touch that reaches it, behind everything else.
class Bystander : public CCLayer {
public:
    static Bystander* make()
    {
        auto* layer = new Bystander();
        layer->init();
        layer->autorelease();
        layer->setTouchPriority(10);
        layer->setTouchEnabled(true);
        return layer;
    }
    bool ccTouchBegan(CCTouch*, CCEvent*) override
    {
        ++began;
        return true;
    }
    int began = 0;
};

struct Band {
    float bottom, top;
    ccColor3B colour;
};

// The untextured quads of the last frame (the colour layers of rows and
// header), in drawing order.
std::vector<Band> colourBands()
{
    std::vector<Band> bands;
    const CCRecordingBackend* backend = HeadlessStage::backend();
    for (const auto& command : backend->commands()) {
        if (command.type != CCRecordingBackend::Command::Type::Quad || command.texture != 0)
            continue;
        const ccV2F_C4B_T2F& bl = backend->vertex(command.firstVertex);
        const ccV2F_C4B_T2F& tl = backend->vertex(command.firstVertex + 2);
        bands.push_back(Band{bl.vertices.y, tl.vertices.y, ccc3(bl.colors.r, bl.colors.g, bl.colors.b)});
    }
    return bands;
}

std::string text(CCNode* cell, int column)
{
    return kx9test::cellTexts(cell, column + 1)[static_cast<std::size_t>(column)];
}

ccColor3B textColour(CCNode* cell, int column)
{
    return kx9test::cellLabel(cell, column)->getColor();
}

class TableOnStage : public ::testing::Test {
protected:
    // Rows of 40 in a view of five, 300 wide (columns 200 and 100), its top
    // centre at (512, 600): the rows span x 362..662 and y 400..600, the bar
    // x 638..662.
    static constexpr float kTop = 600.f;
    static constexpr float kLeft = 362.f;
    static constexpr float kRowHeight = 40.f;

    TableOnStage() { TablePresetCell::log().clear(); }
    ~TableOnStage() override
    {
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
    }

    void addRows(int count)
    {
        for (int i = 0; i < count; ++i)
            source.addDefinition(std::make_unique<PresetDefinition>("Preset " + std::to_string(i),
                                                                    std::to_string(i + 1)));
        source.setNeedsReload(true);
    }

    Table* place()
    {
        Table* table = Table::create(CCPoint(512, kTop), &source, kRowHeight, 5, TableColumns{200.f, 100.f}, 10.f);
        table->setSelectedColour(kSelectedRowColor);
        table->setSelectedTextColour(ccBLACK);
        stage.scene()->addChild(table);
        return table;
    }

    // The owner's tick: the table's update, then a frame.
    void tick(Table* table)
    {
        table->update(1.f / 30.f);
        HeadlessStage::tick();
    }

    static Log takeLog()
    {
        Log log;
        log.swap(TablePresetCell::log());
        return log;
    }

    kx9test::CommittedResources resources;
    TableDataSource source; // outlives the stage's nodes
    HeadlessStage stage;
};

// A row's text far longer than any column shows (a name from the unit or a
// file) keeps its first characters, made or refreshed.
TEST_F(TableOnStage, ACellLabelKeepsAtMostTheFirstCharactersOfAVeryLongText)
{
    std::string longer;
    for (int i = 0; i < 30000; ++i)
        longer += i % 4 == 0 ? "\xC3\x98 " : "o";
    const std::string kept = Utf8Text::firstCharacters(longer, Utf8Text::kLongestShownText);
    CCNode* row = CCNode::create();
    stage.scene()->addChild(row);
    addCellLabels(row, {longer, "Slot 4"}, ccWHITE, TableColumns{200.f, 100.f}, 10.f);
    EXPECT_TRUE(kept == text(row, 0)) << text(row, 0).size();
    EXPECT_EQ("Slot 4", text(row, 1));
    refreshCellLabels(row, {"Short", "x" + longer}, ccWHITE);
    EXPECT_EQ("Short", text(row, 0));
    EXPECT_TRUE(Utf8Text::firstCharacters("x" + longer, Utf8Text::kLongestShownText) == text(row, 1));
}

TEST_F(TableOnStage, RowsAreDrawnTopDownInAlternatingColoursWithSeparators)
{
    addRows(8);
    Table* table = place();
    EXPECT_EQ(CCPoint(kLeft, 400), table->getPosition());
    EXPECT_EQ(300, table->totalWidth());
    // The view's own build already fills the rows in sight, so the first
    // update's reload only refreshes: no more cells than fit, plus the one at
    // the bottom edge, are ever made.
    Log built = takeLog();
    tick(table);
    EXPECT_FALSE(source.needsReload());
    EXPECT_EQ((Log{"refresh Preset 0", "refresh Preset 1", "refresh Preset 2", "refresh Preset 3",
                   "refresh Preset 4", "refresh Preset 5"}),
              takeLog());
    EXPECT_EQ(6, std::count_if(built.begin(), built.end(),
                               [](const std::string& call) { return call.rfind("populate ", 0) == 0; }));
    KX9TableView<TablePresetCell>* view = table->view();
    for (unsigned int i = 0; i < 5; ++i) {
        CCTableViewCell* cell = view->cellAtIndex(i);
        ASSERT_NE(nullptr, cell) << i;
        EXPECT_EQ(CCPoint(kLeft, kTop - kRowHeight * static_cast<float>(i + 1)),
                  cell->convertToWorldSpace(CCPointZero))
            << "row " << i;
        EXPECT_EQ("Preset " + std::to_string(i), text(cell, 0));
        EXPECT_EQ(std::to_string(i + 1), text(cell, 1));
        EXPECT_EQ(ccWHITE, textColour(cell, 0));
        auto* label = static_cast<CCLabelBMFont*>(cell->getChildByTag(1));
        EXPECT_EQ(CCPoint(210, 17), label->getPosition()) << "column offset + inset, fixed y";
        EXPECT_EQ(CCPoint(0, 0.5f), label->getAnchorPoint());
        EXPECT_FLOAT_EQ(80.f, label->getWidth()) << "column less twice the inset";
    }

    // The frame: the row layers from the top, row 0 even, row 1 odd.
    const std::vector<Band> bands = colourBands();
    ASSERT_GE(bands.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(kTop - kRowHeight * static_cast<float>(i), bands[i].top) << "row " << i;
        EXPECT_FLOAT_EQ(kTop - kRowHeight * static_cast<float>(i + 1), bands[i].bottom) << "row " << i;
        EXPECT_EQ(i % 2 ? kRowColorOdd : kRowColorEven, bands[i].colour) << "row " << i;
    }

    // The decoration of one row: inner rectangle and one separator at x 200.
    CCNode* cell = view->cellAtIndex(1);
    auto* rect = dynamic_cast<Rect*>(cell->getChildByTag(kTableRowRectTag));
    ASSERT_NE(nullptr, rect);
    EXPECT_EQ(CCPoint(2, 1), rect->from());
    EXPECT_EQ(CCPoint(299, 39), rect->to());
    EXPECT_FLOAT_EQ(90.f / 255.f, rect->colour().r);
    auto* line = dynamic_cast<Line*>(cell->getChildByTag(kTableRowSeparatorTag + 1));
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(CCPoint(200, 0), line->from());
    EXPECT_EQ(CCPoint(200, 40), line->to());
    EXPECT_EQ(nullptr, cell->getChildByTag(kTableRowSeparatorTag + 2));
    int separators = 0;
    const CCRecordingBackend* backend = HeadlessStage::backend();
    for (const auto& command : backend->commands()) {
        if (command.type != CCRecordingBackend::Command::Type::Primitive ||
            command.mode != CCPrimitiveMode::Lines)
            continue;
        ++separators;
        EXPECT_FLOAT_EQ(kLeft + 200.f, backend->vertex(command.firstVertex).vertices.x);
        EXPECT_FLOAT_EQ(111.f / 255.f, command.color.r) << "separators in the separator colour";
        EXPECT_FLOAT_EQ(1.f, command.color.a);
    }
    EXPECT_EQ(6, separators);
}

TEST_F(TableOnStage, AnUpdateRebuildsOnlyTheFlaggedRowsAndReloadsWhenAsked)
{
    addRows(8);
    Table* table = place();
    tick(table);
    takeLog();

    tick(table);
    EXPECT_TRUE(takeLog().empty()) << "nothing flagged, nothing rebuilt";

    // Selecting flags one row; its cell is refreshed, not rebuilt.
    ASSERT_TRUE(source.select(2));
    tick(table);
    EXPECT_EQ(Log{"refresh Preset 2"}, takeLog());
    CCNode* selected = table->view()->cellAtIndex(2);
    EXPECT_EQ(kSelectedRowColor, kx9test::rowLayerColour(selected));
    EXPECT_EQ(ccBLACK, textColour(selected, 0)) << "black text on the selected colour";
    EXPECT_FALSE(source.definitionAt(2).redraw);

    ASSERT_TRUE(source.select(3));
    tick(table);
    EXPECT_EQ((Log{"refresh Preset 2", "refresh Preset 3"}), takeLog());
    EXPECT_EQ(kRowColorEven, kx9test::rowLayerColour(table->view()->cellAtIndex(2)));
    EXPECT_EQ(ccWHITE, textColour(table->view()->cellAtIndex(2), 0));
    EXPECT_EQ(kSelectedRowColor, kx9test::rowLayerColour(table->view()->cellAtIndex(3)));

    // New content reaches the screen through an assignment.
    source.presetDefinitionAt(0) = PresetDefinition("Renamed", "01");
    tick(table);
    EXPECT_EQ(Log{"refresh Renamed"}, takeLog());
    EXPECT_EQ("Renamed", text(table->view()->cellAtIndex(0), 0));

    // Marking shows in the cell's texts only: the shared decoration paints a
    // marked row like any other, even with a marked colour set.
    table->setMarkedColour(ccc3(0, 0, 200));
    ASSERT_TRUE(source.mark(1));
    tick(table);
    EXPECT_EQ(Log{"refresh Preset 1"}, takeLog());
    EXPECT_EQ("2*", text(table->view()->cellAtIndex(1), 1));
    EXPECT_EQ(kRowColorOdd, kx9test::rowLayerColour(table->view()->cellAtIndex(1)));

    // A reload and a flagged row in one tick: the reload alone runs, and the
    // flag is served on the next tick.
    source.definitionAt(4).redraw = true;
    source.setNeedsReload(true);
    tick(table);
    // The reload shows rows 0 to 5, then scrolls to the selected row 3,
    // which brings row 6 into sight in place of row 0.
    const Log reloaded = takeLog();
    EXPECT_EQ((Log{"refresh Renamed", "refresh Preset 1", "refresh Preset 2", "refresh Preset 3", "refresh Preset 4",
                   "refresh Preset 5", "refresh Preset 6"}),
              reloaded)
        << "a reload reuses the cells";
    EXPECT_EQ(CCPoint(0, -80), table->view()->getContentOffset());
    EXPECT_TRUE(source.definitionAt(4).redraw);
    tick(table);
    EXPECT_EQ(Log{"refresh Preset 4"}, takeLog());
    EXPECT_FALSE(source.definitionAt(4).redraw);
}

TEST_F(TableOnStage, TappingARowSelectsItAndTheNextUpdateShowsIt)
{
    addRows(8);
    Table* table = place();
    tick(table);
    EXPECT_EQ(INT_MIN + 1, HeadlessStage::director()->getTouchDispatcher()->priorityOf(table));
    EXPECT_EQ(0, HeadlessStage::director()->getTouchDispatcher()->priorityOf(table->view()));

    press(450, kTop - 60); // row 1
    release(450, kTop - 60);
    EXPECT_EQ(1, source.selectedIndex());
    EXPECT_TRUE(source.definitionAt(1).redraw);
    tick(table);
    EXPECT_EQ(kSelectedRowColor, kx9test::rowLayerColour(table->view()->cellAtIndex(1)));

    press(450, kTop - 140); // row 3
    release(450, kTop - 140);
    EXPECT_EQ(3, source.selectedIndex());
    EXPECT_FALSE(source.definitionAt(1).isSelected());

    // Touch disabled: the rows no longer take taps.
    table->setTouchEnabled(false);
    press(450, kTop - 20);
    release(450, kTop - 20);
    EXPECT_EQ(3, source.selectedIndex());
}

TEST_F(TableOnStage, DraggingTheRowsScrollsAndTheKnobFollows)
{
    addRows(20); // content 800 in a view of 200
    Table* table = place();
    tick(table);
    CCScale9Sprite* knob = table->scrollKnob();
    ASSERT_NE(nullptr, knob);
    EXPECT_EQ(CCPoint(0, -600), table->view()->getContentOffset()) << "the first rows show";
    EXPECT_EQ(CCSize(24, 50), knob->getContentSize()) << "view * view / content";
    EXPECT_EQ(CCPoint(276, 150), knob->getPosition()) << "at the top with the first rows";

    Bystander* bystander = Bystander::make();
    stage.scene()->addChild(bystander);
    press(450, 540);
    drag(450, 560);
    drag(450, 640);
    release(450, 640);
    EXPECT_EQ(1, bystander->began) << "the rows' touches are not swallowed";
    EXPECT_EQ(CCPoint(0, -500), table->view()->getContentOffset());
    EXPECT_FALSE(source.hasSelection()) << "a drag is no tap";
    tick(table);
    EXPECT_EQ(CCPoint(276, 125), knob->getPosition()) << "five sixths of the way";
    EXPECT_EQ(nullptr, table->view()->cellAtIndex(1)) << "scrolled out of sight";
    ASSERT_NE(nullptr, table->view()->cellAtIndex(7));
    EXPECT_EQ("Preset 7", text(table->view()->cellAtIndex(7), 0));
}

TEST_F(TableOnStage, DraggingTheKnobScrollsTheRowsAndATouchOnTheBarDoesNothing)
{
    addRows(20);
    Table* table = place();
    tick(table);
    Bystander* bystander = Bystander::make();
    stage.scene()->addChild(bystander);
    CCScale9Sprite* knob = table->scrollKnob();

    // The knob spans y 550..600 on screen.
    press(650, 575);
    EXPECT_EQ(0, bystander->began) << "the knob's touch is swallowed";
    drag(650, 500);
    EXPECT_EQ(CCPoint(276, 75), knob->getPosition());
    EXPECT_EQ(CCPoint(0, -300), table->view()->getContentOffset()) << "half way";
    tick(table);
    EXPECT_EQ(CCPoint(276, 75), knob->getPosition()) << "draw leaves a dragged knob alone";
    drag(650, 300);
    EXPECT_EQ(CCPoint(276, 0), knob->getPosition()) << "clamped at the bottom";
    EXPECT_EQ(CCPoint(0, 0), table->view()->getContentOffset()) << "the last rows show";
    release(650, 300);
    tick(table);
    EXPECT_EQ(CCPoint(276, 0), knob->getPosition());
    EXPECT_EQ("Preset 19", text(table->view()->cellAtIndex(19), 0));

    // The bar above the knob: claimed, swallowed, and nothing moves.
    press(650, 580);
    drag(650, 450);
    drag(450, 450);
    release(450, 450);
    EXPECT_EQ(0, bystander->began);
    EXPECT_EQ(CCPoint(0, 0), table->view()->getContentOffset());
    EXPECT_FALSE(source.hasSelection());
}

TEST_F(TableOnStage, AnEmptyTableShowsItsBarWithoutAKnobUntilRowsArrive)
{
    Table* table = place();
    tick(table);
    CCScale9Sprite* bar = table->scrollBar();
    CCScale9Sprite* knob = table->scrollKnob();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(CCSize(24, 200), bar->getContentSize());
    EXPECT_EQ(CCPoint(276, 0), bar->getPosition());
    EXPECT_EQ(10, bar->getZOrder());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(knob->isVisible()) << "no knob over no rows";
    EXPECT_TRUE(colourBands().empty()) << "no rows";

    // A drag where a knob would be moves nothing.
    const CCPoint offset = table->view()->getContentOffset();
    press(650, 500);
    drag(650, 420);
    release(650, 420);
    tick(table);
    EXPECT_FALSE(knob->isVisible());
    EXPECT_EQ(offset, table->view()->getContentOffset());

    // Rows that all fit: the knob fills the bar.
    addRows(3);
    tick(table);
    EXPECT_TRUE(knob->isVisible());
    EXPECT_EQ(CCSize(24, 200), knob->getContentSize());
    EXPECT_EQ(CCPoint(276, 0), knob->getPosition());

    // The backdrop behind the rows.
    bool backdrop = false;
    CCArray* children = table->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i) {
        auto* node = static_cast<CCNode*>(children->objectAtIndex(i));
        if (node->getZOrder() == -1 && dynamic_cast<CCScale9Sprite*>(node)) {
            backdrop = true;
            EXPECT_EQ(CCSize(300, 200), node->getContentSize());
            EXPECT_EQ(CCPoint(0, 0), node->getPosition());
        }
    }
    EXPECT_TRUE(backdrop);
}

TEST_F(TableOnStage, ScrollingToTheSelectionLeavesHalfTheViewBelowItWhereTheContentAllows)
{
    addRows(20);
    Table* table = place();
    tick(table);
    struct Case {
        int selected;
        float offset;
    };
    // k = 20 - (selected + 1) - 2 rows below; offsets between -600 and 0.
    for (const Case& c : {Case{10, -280.f}, Case{0, -600.f}, Case{2, -600.f}, Case{17, 0.f}, Case{19, 0.f}}) {
        source.select(c.selected);
        table->scrollToSelection();
        EXPECT_EQ(CCPoint(0, c.offset), table->view()->getContentOffset()) << "row " << c.selected;
    }

    // A reload scrolls to the selection by itself.
    source.select(10);
    source.setNeedsReload(true);
    tick(table);
    EXPECT_EQ(CCPoint(0, -280), table->view()->getContentOffset());
    CCNode* cell = table->view()->cellAtIndex(10);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(CCPoint(kLeft, 480), cell->convertToWorldSpace(CCPointZero)) << "two rows below it in view";

    source.clearSelection();
    try {
        table->scrollToSelection();
        ADD_FAILURE() << "no exception";
    } catch (const AC2::AC2Exception& e) {
        EXPECT_STREQ("Invalid call to KX9Table (no selection active)", e.what());
    }
}

TEST_F(TableOnStage, FewRowsHangFromTheTopAndALongTableKeepsAKnobOfTwentyFour)
{
    addRows(3);
    Table* table = place();
    source.select(1);
    tick(table);
    EXPECT_EQ(CCPoint(0, 80), table->view()->getContentOffset()) << "view - content";
    EXPECT_EQ(CCPoint(kLeft, kTop - 40), table->view()->cellAtIndex(0)->convertToWorldSpace(CCPointZero));
    EXPECT_EQ(CCSize(24, 200), table->scrollKnob()->getContentSize());

    source.clearRows();
    addRows(1000);
    tick(table);
    EXPECT_EQ(CCSize(24, 24), table->scrollKnob()->getContentSize());
    EXPECT_EQ(CCPoint(276, 176), table->scrollKnob()->getPosition());
    // Half way down by the knob; the knob stays the same size.
    press(650, 590);
    drag(650, 502);
    release(650, 502);
    EXPECT_EQ(CCPoint(276, 88), table->scrollKnob()->getPosition());
    EXPECT_EQ(CCPoint(0, -19900), table->view()->getContentOffset());
    tick(table);
    EXPECT_EQ(CCPoint(276, 88), table->scrollKnob()->getPosition());
    EXPECT_EQ("Preset 500", text(table->view()->cellAtIndex(500), 0));
}

TEST_F(TableOnStage, TablesTooShortForTheirKnobNeitherDivideByZeroNorGrowNegative)
{
    // One visible row of 24: the smallest knob fills the view.
    addRows(3);
    Table* table = Table::create(CCPoint(512, kTop), &source, 24, 1, TableColumns{200.f, 100.f}, 10.f);
    stage.scene()->addChild(table);
    tick(table);
    EXPECT_EQ(CCPoint(0, -48), table->view()->getContentOffset());
    EXPECT_EQ(CCSize(24, 24), table->scrollKnob()->getContentSize());
    EXPECT_EQ(CCPoint(276, 0), table->scrollKnob()->getPosition());
    press(650, 590);
    drag(650, 560);
    release(650, 560);
    EXPECT_EQ(CCPoint(0, -48), table->view()->getContentOffset());
    EXPECT_EQ(CCPoint(276, 0), table->scrollKnob()->getPosition());

    // A negative number of rows (a list node lower than two rows) shows none.
    Table* flat = Table::create(CCPoint(200, 300), &source, 35, -1, TableColumns{200.f, 100.f}, 10.f);
    stage.scene()->addChild(flat);
    EXPECT_EQ(0, flat->visibleRows());
    EXPECT_EQ(CCSize(24, 0), flat->scrollBar()->getContentSize());
    EXPECT_EQ(CCPoint(50, 300), flat->getPosition());
    flat->update(0);
    HeadlessStage::tick();
    EXPECT_GE(flat->scrollKnob()->getContentSize().height, 24.f);
}

TEST_F(TableOnStage, TheHeaderRowSitsAtTheGivenTopAndTheTitleAboveIt)
{
    addRows(8);
    Table* table = place();
    table->addHeaderRow(PresetDefinition("Name", "Slot"), 54, kTableHeaderColor, kTableHeaderTextColor);
    EXPECT_EQ(CCPoint(kLeft, 400 - 54), table->getPosition()) << "the rows move down";
    table->addTitle("Presets on the unit", 10);
    tick(table);

    CCLayer* header = table->headerRow();
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(header, table->getChildByTag(10000));
    EXPECT_EQ(CCSize(300, 54), header->getContentSize());
    EXPECT_EQ(CCPoint(kLeft, kTop - 54), header->convertToWorldSpace(CCPointZero));
    EXPECT_EQ(CCPoint(kLeft, kTop), header->convertToWorldSpace(CCPoint(0, 54)));
    EXPECT_EQ("Name", text(header, 0));
    EXPECT_EQ("Slot", text(header, 1));
    EXPECT_EQ(kTableHeaderTextColor, textColour(header, 0));
    EXPECT_EQ(kTableHeaderColor, kx9test::rowLayerColour(header));
    EXPECT_EQ(CCSize(300, 54), header->getChildByTag(kTableRowLayerTag)->getContentSize());
    ASSERT_NE(nullptr, dynamic_cast<Line*>(header->getChildByTag(kTableRowSeparatorTag + 1)));

    // The title: the only 24-point label of the table, its bottom 10 above the top.
    CCLabelBMFont* title = kx9test::titleOf(table);
    ASSERT_NE(nullptr, title);
    EXPECT_STREQ("Presets on the unit", title->getString());
    EXPECT_STREQ("Fonts/HelMid24pt.fnt", title->getFntFile());
    EXPECT_EQ(CCPoint(kLeft, kTop + 10), title->convertToWorldSpace(CCPointZero));

    // The rows below the header: the header band, then row 0 right under it.
    const std::vector<Band> bands = colourBands();
    ASSERT_GE(bands.size(), 2u);
    EXPECT_FLOAT_EQ(kTop - 54 - 40, bands[0].bottom);
    EXPECT_EQ(kRowColorEven, bands[0].colour);
    const auto headerBand = std::find_if(bands.begin(), bands.end(),
                                         [](const Band& b) { return b.colour == kTableHeaderColor; });
    ASSERT_NE(bands.end(), headerBand);
    EXPECT_FLOAT_EQ(kTop, headerBand->top);
    EXPECT_FLOAT_EQ(kTop - 54, headerBand->bottom);

    // A second header row is refused: the table stays where it is.
    table->addHeaderRow(PresetDefinition("Again", ""), 30, kTableHeaderColor, kTableHeaderTextColor);
    EXPECT_EQ(CCPoint(kLeft, 400 - 54), table->getPosition());
    EXPECT_EQ("Name", text(table->headerRow(), 0));
}

TEST_F(TableOnStage, ACellFunctionGivenARowOfAnotherClassFailsItsConversion)
{
    Table* table = place();
    source.addDefinition(std::make_unique<PresetDefinitionBase>("file.kx9p"));
    source.addDefinition(std::make_unique<DefinitionBase>());
    source.setNeedsReload(true);
    EXPECT_THROW(table->update(0), std::bad_cast);
    EXPECT_EQ(Log{"populate file.kx9p"}, TablePresetCell::log());
}

} // namespace
