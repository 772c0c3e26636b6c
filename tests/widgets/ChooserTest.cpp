// The wizard screen's list nodes on a headless stage: the equipment chooser
// (choices parsed from the unit's enumeration texts, "Not Listed???", brand
// filtering), the brand filter and the tunings table with its state and
// action texts.

#include "tests/framework/HeadlessStage.h"
#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/TableTestKit.h"

#include "widgets/EquipmentChooser.h"
#include "widgets/FilterTable.h"
#include "widgets/KX9Colours.h"
#include "widgets/Line.h"
#include "widgets/TableRowDecoration.h"
#include "widgets/TuningLibrary.h"
#include "widgets/TuningsTable.h"

#include "device/AC2Exception.h"

#include "framework/cocos-ext.h"
#include "framework/cocos2d.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// Drives the equipment chooser, the brand filter and the tunings table on a stage without a window
// and compares their rows, cells and layout with literal values. The fixture puts a list on the
// stage, a test feeds it texts, brands or keys, and a tick then brings the table's cells up to
// date, so the row source can be read at once but cells are read after a tick. The tunings rows
// hold keys and fetch what they show from an installed library, here an in-memory one. The state
// and action texts are checked as plain functions, with no stage.
USING_NS_CC;
USING_NS_CC_EXT;
using kx9test::HeadlessStage;
using Texts = std::vector<std::string>;

namespace {

// The message the lists fail with, both when the selected name is asked for without a selection
// and when the chooser is told to select a text that no row has.
const std::string kNoSelection = "Invalid call to KX9Table (no selection active)";

// The choices of the main speaker as the simulated unit lists them.
const Texts kSpeakers = {
    R"(<Cabinet Brand="Tessaline" Series="TX" Model="TX12"/>)",
    R"(<Cabinet Brand="Tessaline" Series="TX" Model="TX15"/>)",
    R"(<Cabinet Brand="Tessaline" Series="Arc" Model="Arc8"/>)",
    R"(<Cabinet Brand="Northfold" Series="NF Line" Model="NF210"/>)",
    R"(<Cabinet Brand="Custom" Series="Custom" Model="Custom"/>)",
};

// "brand|series|model" of each row.
Texts rowTexts(TableDataSource& rows)
{
    Texts out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const EquipmentDefinitionBase& row = rows.equipmentDefinitionAt(i);
        out.push_back(row.brand + "|" + row.series + "|" + row.model);
    }
    return out;
}

// Shared stage for the list tests. The lists are updated by hand through tick(), so a test decides
// when changed rows reach the cells and can look at the state before and after.
class ListsOnStage : public ::testing::Test {
protected:
    // The body of a destructor runs before the members go, so the lists leave the scene and one
    // more frame passes while the stage and its resources still exist.
    ~ListsOnStage() override
    {
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
    }

    // Returns the list with its own type, so a test can create, place and keep it in one
    // statement. The scene retains its children, which keeps the list alive over the following
    // frames.
    template <class List>
    List* place(List* list)
    {
        list->setPosition(CCPoint(512, 384));
        stage.scene()->addChild(list);
        return list;
    }

    // The owner's tick.
    template <class List>
    static void tick(List* list)
    {
        // The list's update comes before the frame, so the cells a test reads afterwards reflect
        // the rows as they were when it called this.
        list->update(1.f / 30.f);
        HeadlessStage::tick();
    }

    // Declared before the stage, so the resources are set up first and destroyed last. Swapping
    // the two members would reverse that order.
    kx9test::CommittedResources resources;
    HeadlessStage stage;
};

// --- Equipment chooser ----------------------------------------------------------------

TEST_F(ListsOnStage, SpeakerChoicesAreReadFromTheirXmlTextsWithNotListedFirst)
{
    // The fractions in the size are deliberate: the layout below has to come out in whole points
    // all the same.
    EquipmentChooser* chooser = place(EquipmentChooser::create(CCSize(800.9f, 400.9f)));
    ASSERT_NE(nullptr, chooser);
    // A new chooser has no header yet. It is there once speaker choices have been added, while a
    // list of sensitivities goes without one.
    EXPECT_FALSE(chooser->headerAdded());
    chooser->setKind(EquipmentChooser::kSpeakers);
    for (const auto& choice : kSpeakers)
        chooser->addChoice(choice);

    // The custom text was added last but comes out as row 0, with its brand replaced and its
    // series and model left empty. The other four keep the order in which they were added.
    const Texts expected = {"Not Listed???||", "Tessaline|TX|TX12", "Tessaline|TX|TX15", "Tessaline|Arc|Arc8",
                            "Northfold|NF Line|NF210"};
    EXPECT_EQ(expected, rowTexts(chooser->shownRows()));
    EXPECT_EQ(expected, rowTexts(chooser->allRows()));
    // The row's columns no longer say what the unit listed, so the original text has to travel
    // with it: selecting and reporting both work on that text.
    EXPECT_EQ(kSpeakers[4], chooser->shownRows().equipmentDefinitionAt(0).choice) << "the unit's own text";
    EXPECT_EQ(kSpeakers[0], chooser->allRows().equipmentDefinitionAt(1).choice);
    // The two lists hold separate row objects. A selected or marked flag set on a shown row
    // therefore does not appear on its counterpart in the full list.
    EXPECT_NE(&chooser->shownRows().definitionAt(1), &chooser->allRows().definitionAt(1)) << "rows of their own";
    EXPECT_TRUE(chooser->shownRows().needsReload());
    EXPECT_EQ(std::set<std::string>({"Northfold", "Tessaline"}), chooser->brandNames());

    // Three columns of 800 / 3, ten rows of 35 under a header of 40.
    EquipmentChooser::Table* table = chooser->table();
    // 800.9 is cut to 800 and a third of it to 266, so the total is 3 * 266 = 798 and two points
    // of the width stay unused.
    EXPECT_EQ(798, table->totalWidth());
    EXPECT_EQ(10, table->visibleRows());
    ASSERT_TRUE(chooser->headerAdded());
    ASSERT_NE(nullptr, table->headerRow());
    EXPECT_EQ(CCSize(798, 40), table->headerRow()->getContentSize());
    EXPECT_EQ((Texts{"Brand", "Series", "Model"}), kx9test::cellTexts(table->headerRow(), 3));
    // The table is centred, so x is half of 798 to the left. Ten rows take 350 and the header 40,
    // which puts the lower edge at -190 when the top is at 200.
    EXPECT_EQ(CCPoint(-399, 200 - 350 - 40), table->getPosition()) << "its top at half the height";

    tick(chooser);
    CCNode* first = table->view()->cellAtIndex(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ((Texts{"Not Listed???", "", ""}), kx9test::cellTexts(first, 3));
    EXPECT_EQ((Texts{"Tessaline", "TX", "TX15"}), kx9test::cellTexts(table->view()->cellAtIndex(2), 3));
    // Labels stand 20 to the right of their column's left edge: 0 + 20 for the brand and 266 + 20
    // = 286 for the series.
    EXPECT_EQ(CCPoint(20, 17), table->view()->cellAtIndex(2)->getChildByTag(0)->getPosition());
    EXPECT_EQ(CCPoint(286, 17), table->view()->cellAtIndex(2)->getChildByTag(1)->getPosition());
    // Cell children are found by tag: a label has its column's number, a separator the base tag
    // plus that number. Column 2 begins at 2 * 266 = 532.
    auto* separator = dynamic_cast<Line*>(first->getChildByTag(kTableRowSeparatorTag + 2));
    ASSERT_NE(nullptr, separator);
    EXPECT_EQ(CCPoint(532, 0), separator->from());

    // The header is added once; a later custom choice goes above the earlier one.
    const std::string other = R"(<Cabinet Brand="Custom" Series="Custom" Model="Other"/>)";
    // Both lists must insert the new row at the top, or the order would change when "Show All"
    // copies the full list back.
    chooser->addChoice(other);
    EXPECT_EQ(other, chooser->shownRows().equipmentDefinitionAt(0).choice);
    EXPECT_EQ(kSpeakers[4], chooser->shownRows().equipmentDefinitionAt(1).choice);
    EXPECT_EQ(other, chooser->allRows().equipmentDefinitionAt(0).choice);
    EXPECT_EQ(6u, chooser->allRows().size());
}

// A custom choice put above the rows keeps the selected and marked rows on
// their rows: the one selected row still reports the choice the user picked.
TEST_F(ListsOnStage, ACustomChoiceAboveASelectionKeepsItOnItsRow)
{
    EquipmentChooser* chooser = place(EquipmentChooser::create(CCSize(600, 245)));
    chooser->setKind(EquipmentChooser::kSpeakers);
    for (int i = 0; i < 4; ++i)
        chooser->addChoice(kSpeakers[i]);
    tick(chooser);
    TableDataSource& rows = chooser->shownRows();
    const std::string picked = rows.equipmentDefinitionAt(2).choice;
    const std::string running = rows.equipmentDefinitionAt(3).choice;
    ASSERT_TRUE(rows.select(2));
    ASSERT_TRUE(rows.mark(3));

    // The insertion at row 0 pushes the picked row from 2 to 3 and the marked row from 3 to 4. If
    // the index stayed at 2, the selected name would become that of TX15, which the user did not
    // pick.
    chooser->addChoice(R"(<Cabinet Brand="Custom" Series="Custom" Model="Later"/>)");
    EXPECT_EQ(picked, chooser->selectedName());
    EXPECT_EQ(running, rows.equipmentDefinitionAt(static_cast<std::size_t>(rows.markedIndex())).choice);
    // Exactly one row carries each flag, the one the index names.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The selection is stored twice, as an index in the source and as a flag on the row.
        // Checking all rows catches a flag left behind on a row the index no longer names.
        EXPECT_EQ(static_cast<int>(i) == rows.selectedIndex(), rows.definitionAt(i).isSelected()) << i;
        EXPECT_EQ(static_cast<int>(i) == rows.markedIndex(), rows.definitionAt(i).isMarked()) << i;
    }
    tick(chooser);
    // The colour is read from the cell at the moved index, which shows that the highlight followed
    // the row to its new place.
    EXPECT_EQ(kSelectedRowColor,
              kx9test::rowLayerColour(chooser->table()->view()->cellAtIndex(static_cast<unsigned>(rows.selectedIndex()))));
}

TEST_F(ListsOnStage, TheChoiceSelectedIsReportedByItsTextAndFoundAgainByIt)
{
    EquipmentChooser* chooser = place(EquipmentChooser::create(CCSize(600, 245)));
    // The amplifier kind reads brand, series and model in the same way. The custom text again
    // becomes row 0, which is why kSpeakers[3] is expected at row 4 below.
    chooser->setKind(EquipmentChooser::kAmplifiers);
    for (const auto& choice : kSpeakers)
        chooser->addChoice(choice);
    tick(chooser);
    // Adding choices selects nothing, so asking for the name has to fail until a row is chosen.
    kx9test::expectFailure(kNoSelection, [&] { chooser->selectedName(); });

    // The wizard screen selects the unit's value by its text alone.
    chooser->selectDefinition(EquipmentDefinitionBase("", "", "", kSpeakers[3]));
    EXPECT_EQ(kSpeakers[3], chooser->selectedName());
    EXPECT_EQ(4, chooser->shownRows().selectedIndex());
    tick(chooser);
    EXPECT_EQ(kSelectedRowColor, kx9test::rowLayerColour(chooser->table()->view()->cellAtIndex(4)));

    // A tap selects another row (row 1 is 35 below the top of the rows).
    const CCPoint topLeft = chooser->table()->view()->convertToWorldSpace(CCPoint(0, 210));
    HeadlessStage::click(topLeft.x + 100, 768 - (topLeft.y - 52));
    EXPECT_EQ(kSpeakers[0], chooser->selectedName());

    // A text no row has: no selection, and the scroll to it throws.
    kx9test::expectFailure(kNoSelection, [&] { chooser->selectDefinition(EquipmentDefinitionBase("", "", "", "<x/>")); });
    // Row 1 was selected by the tap. The failed call has already dropped that selection, flag
    // included, so a caller that catches the exception must not count on the old one.
    EXPECT_FALSE(chooser->shownRows().hasSelection());
    EXPECT_FALSE(chooser->shownRows().definitionAt(1).isSelected());
    kx9test::expectFailure(kNoSelection, [&] { chooser->selectedName(); });
}

TEST_F(ListsOnStage, TheBrandFilterKeepsNotListedAndShowAllRestoresTheOrderOfAllRows)
{
    EquipmentChooser* chooser = place(EquipmentChooser::create(CCSize(600, 400)));
    chooser->setKind(EquipmentChooser::kSpeakers);
    for (const auto& choice : kSpeakers)
        chooser->addChoice(choice);
    tick(chooser);
    // Selects a row that the next filter removes, so that the loss of the selection can be seen.
    chooser->selectDefinition(EquipmentDefinitionBase("", "", "", kSpeakers[0]));

    chooser->applyBrandFilter("Northfold");
    EXPECT_EQ((Texts{"Not Listed???||", "Northfold|NF Line|NF210"}), rowTexts(chooser->shownRows()));
    // The filter rebuilds the shown rows, and an index into the old ones would name a different
    // row or none, so the selection is dropped.
    EXPECT_FALSE(chooser->shownRows().hasSelection());
    EXPECT_TRUE(chooser->shownRows().needsReload());
    kx9test::expectFailure(kNoSelection, [&] { chooser->selectedName(); });
    tick(chooser);
    EXPECT_EQ((Texts{"Northfold", "NF Line", "NF210"}), kx9test::cellTexts(chooser->table()->view()->cellAtIndex(1), 3));
    // Row 2 existed before the filter. Getting no cell for it shows that the table was reloaded
    // with the shorter list.
    EXPECT_EQ(nullptr, chooser->table()->view()->cellAtIndex(2));

    chooser->applyBrandFilter("Nobody");
    EXPECT_EQ(Texts{"Not Listed???||"}, rowTexts(chooser->shownRows()));
    chooser->applyBrandFilter("Show All");
    EXPECT_EQ(rowTexts(chooser->allRows()), rowTexts(chooser->shownRows()));
    EXPECT_EQ(5u, chooser->allRows().size()) << "filtering never touches allRows";
    chooser->applyBrandFilter("Tessaline");
    EXPECT_EQ(4u, chooser->shownRows().size());

    // Only custom choices: no brands. Several rows of a brand: listed once.
    EquipmentChooser* customOnly = place(EquipmentChooser::create(CCSize(600, 400)));
    customOnly->addChoice(kSpeakers[4]);
    EXPECT_TRUE(customOnly->brandNames().empty());
    EXPECT_EQ(1u, chooser->brandNames().count("Tessaline"));
}

TEST_F(ListsOnStage, TextsThatAreNoXmlOrLackAttributesGiveEmptyColumnsButStaySelectable)
{
    EquipmentChooser* chooser = place(EquipmentChooser::create(CCSize(600, 400)));
    chooser->setKind(EquipmentChooser::kSpeakers);
    const Texts choices = {
        "plain words",
        R"(<Cabinet Brand="Tessaline" Series="TX")",           // cut short
        R"(<Cabinet Series="Arc" Model="Arc8"/>)",             // no brand
        R"(<Cabinet Brand="S &amp; T" Series="Custom"/>)",     // an entity, not custom
        R"(<Cabinet Brand="Custom" Series="custom" Model="X"/>)", // exact comparison
        "",
    };
    for (const auto& choice : choices)
        chooser->addChoice(choice);
    // XML that is cut short gives three empty columns, even though its brand and series could
    // still be read. A missing attribute in well-formed XML empties just its own column.
    EXPECT_EQ((Texts{"||", "||", "|Arc|Arc8", "S & T|Custom|", "Custom|custom|X", "||"}),
              rowTexts(chooser->shownRows()));
    EXPECT_EQ(choices[1], chooser->shownRows().equipmentDefinitionAt(1).choice);
    tick(chooser);
    // The row shows nothing in its columns, yet it can be selected and reported, because both go
    // by the text.
    chooser->selectDefinition(EquipmentDefinitionBase("", "", "", "plain words"));
    EXPECT_EQ("plain words", chooser->selectedName());
    EXPECT_EQ(std::set<std::string>({"", "Custom", "S & T"}), chooser->brandNames());
}

TEST_F(ListsOnStage, SensitivitiesShowTheirTextAndOtherKindsAddNothing)
{
    EquipmentChooser* chooser = place(EquipmentChooser::create(CCSize(600, 400)));
    chooser->setKind(EquipmentChooser::kSensitivities);
    chooser->addChoice("0.775 V");
    // For this kind both ways of adding put the whole text in the first column.
    chooser->addEquipmentFile("1.23 V");
    // Sensitivities are not parsed, so even this custom text keeps its place at the end and is
    // shown literally.
    chooser->addChoice(R"(<Cabinet Brand="Custom" Series="Custom"/>)");
    EXPECT_FALSE(chooser->headerAdded());
    EXPECT_EQ(nullptr, chooser->table()->headerRow());
    EXPECT_EQ((Texts{"0.775 V||", "1.23 V||", R"(<Cabinet Brand="Custom" Series="Custom"/>||)"}),
              rowTexts(chooser->shownRows()));
    EXPECT_EQ("1.23 V", chooser->allRows().equipmentDefinitionAt(1).choice);
    tick(chooser);
    EXPECT_EQ((Texts{"0.775 V", "", ""}), kx9test::cellTexts(chooser->table()->view()->cellAtIndex(0), 3));

    // Numbers that stand for no kind. Adding a choice under them is silently ignored, and the
    // three existing rows stay in both lists.
    for (int kind : {-1, 3, 7}) {
        chooser->setKind(kind);
        chooser->addChoice("2 V");
    }
    EXPECT_EQ(3u, chooser->shownRows().size());
    EXPECT_EQ(3u, chooser->allRows().size());
}

TEST_F(ListsOnStage, EmptyingTheShownRowsLeavesAllRowsWhichOnlyGrows)
{
    EquipmentChooser* chooser = place(EquipmentChooser::create(CCSize(600, 400)));
    chooser->setKind(EquipmentChooser::kSpeakers);
    chooser->addChoice(kSpeakers[0]);
    chooser->addChoice(kSpeakers[0]);
    EXPECT_EQ(2u, chooser->shownRows().size()) << "the same text twice is two rows";
    tick(chooser);
    // Two rows carry this text, and the search stops at the first, row 0.
    chooser->selectDefinition(EquipmentDefinitionBase("", "", "", kSpeakers[0]));
    EXPECT_EQ(0, chooser->shownRows().selectedIndex());

    // Clears the shown rows and their selection but not the full list, so rows added before the
    // clearing can come back later.
    chooser->clearRows();
    EXPECT_EQ(0u, chooser->shownRows().size());
    EXPECT_FALSE(chooser->shownRows().hasSelection());
    EXPECT_TRUE(chooser->shownRows().needsReload());
    EXPECT_EQ(2u, chooser->allRows().size());
    tick(chooser);
    EXPECT_EQ(nullptr, chooser->table()->view()->cellAtIndex(0));

    // The full list gets these two on top of its earlier two. "Show All" then brings back all
    // four, including those cleared from view.
    chooser->addChoice(kSpeakers[0]);
    chooser->addChoice(kSpeakers[0]);
    EXPECT_EQ(2u, chooser->shownRows().size());
    EXPECT_EQ(4u, chooser->allRows().size());
    chooser->applyBrandFilter("Show All");
    EXPECT_EQ(4u, chooser->shownRows().size());
}

// --- Brand filter ---------------------------------------------------------------------

TEST_F(ListsOnStage, TheBrandFilterHasItsHeaderAndTitleOnceAndSelectsTheFirstRowOfAName)
{
    FilterTable* filter = place(FilterTable::create(CCSize(300.7f, 300)));
    ASSERT_NE(nullptr, filter);
    FilterTable::Table* table = filter->table();
    EXPECT_EQ(300, table->totalWidth());
    EXPECT_EQ(7, table->visibleRows());
    // The header and the title come with the first brand, so an empty filter has neither.
    EXPECT_EQ(nullptr, table->headerRow());
    kx9test::expectFailure(kNoSelection, [&] { filter->selectedName(); });

    // "Show All" is added like a brand; the filter does not supply it itself. Northfold comes
    // twice so that the search has two candidates, rows 1 and 3.
    for (const char* brand : {"Show All", "Northfold", "Tessaline", "Northfold"})
        filter->addBrand(brand);
    ASSERT_TRUE(filter->headerAdded());
    ASSERT_NE(nullptr, table->headerRow());
    EXPECT_EQ((Texts{"Brand"}), kx9test::cellTexts(table->headerRow(), 1));
    EXPECT_EQ(kTableHeaderTextColor, static_cast<CCLabelBMFont*>(table->headerRow()->getChildByTag(0))->getColor());

    // The header's top is the given top (half the height above the node's
    // origin); the title's bottom 10 above it.
    EXPECT_EQ(CCPoint(-150, 150), filter->convertToNodeSpace(table->headerRow()->convertToWorldSpace(CCPoint(0, 35))));
    CCLabelBMFont* title = kx9test::titleOf(table);
    ASSERT_NE(nullptr, title);
    EXPECT_STREQ("Filter by:", title->getString());
    EXPECT_EQ(CCPoint(-150, 160), filter->convertToNodeSpace(title->convertToWorldSpace(CCPointZero)));

    tick(filter);
    EXPECT_TRUE(filter->selectDefinition(FilterDefinitionBase("Northfold")));
    EXPECT_EQ("Northfold", filter->selectedName());
    EXPECT_EQ(1, filter->rows().selectedIndex()) << "the first of the two";
    // The result tells whether the selection changed: false for the row already selected and for
    // an unknown name. Unlike in the chooser, an unknown name keeps the old selection and does not
    // throw.
    EXPECT_FALSE(filter->selectDefinition(FilterDefinitionBase("Northfold")));
    EXPECT_FALSE(filter->selectDefinition(FilterDefinitionBase("Nobody")));
    EXPECT_EQ("Northfold", filter->selectedName());
    const CCPoint offset = table->view()->getContentOffset();
    tick(filter);
    EXPECT_EQ(offset, table->view()->getContentOffset()) << "selecting does not scroll";
    EXPECT_EQ(kSelectedRowColor, kx9test::rowLayerColour(table->view()->cellAtIndex(1)));

    // Emptied and refilled: no second header or title.
    filter->clearRows();
    // Clearing the rows also drops the selection, so no name can be reported from the old list.
    kx9test::expectFailure(kNoSelection, [&] { filter->selectedName(); });
    filter->addBrand("Show All");
    filter->addBrand("Rowanstone");
    EXPECT_EQ(2u, filter->rows().size());
    // Counts the table's direct children, since a second header or title would lie over the first
    // and go unnoticed in the other checks. The title is known by its type, the header by its tag.
    int titles = 0;
    int headers = 0;
    CCArray* children = table->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i) {
        auto* node = static_cast<CCNode*>(children->objectAtIndex(i));
        titles += dynamic_cast<CCLabelBMFont*>(node) != nullptr;
        headers += node->getTag() == 10000;
    }
    EXPECT_EQ(1, titles);
    EXPECT_EQ(1, headers);
    tick(filter);
    EXPECT_EQ((Texts{"Rowanstone"}), kx9test::cellTexts(table->view()->cellAtIndex(1), 1));
}

// --- Tunings table --------------------------------------------------------------------

TEST(TuningTexts, StatesAndActionsAsTheTableShowsThem)
{
    const Texts states = {"?", "Has Update", "Loaded", "Not Loaded", "Broken on the unit", "?"}; // 0 to 5
    // States 1 to 4 have names. Both neighbours of that range, 0 and 5, are included to show that
    // they fall back to "?".
    for (int state = 0; state <= 5; ++state)
        EXPECT_EQ(states[static_cast<std::size_t>(state)], tuningStateName(state)) << state;
    EXPECT_EQ("?", tuningStateName(-1));

    // Rows: states 0 to 5; columns: actions -1 to 3.
    const std::vector<Texts> actions = {
        {"?", "?", "?", "?", "?"},
        {"?", "No Change", "Will Remove", "Will Update", "?"},
        {"?", "No Change", "Will Remove", "No Change", "?"},
        {"?", "No Change", "No Change", "Will Load", "?"},
        {"?", "No Change", "Will Remove Broken", "Will Update", "?"},
        {"?", "?", "?", "?", "?"},
    };
    // The inner index is shifted by one because the columns begin at action -1. State 4 with
    // action 1 reads actions[4][2], "Will Remove Broken", while the same action in state 3 changes
    // nothing, as there is nothing loaded to remove.
    for (int state = 0; state <= 5; ++state)
        for (int action = -1; action <= 3; ++action)
            EXPECT_EQ(actions[static_cast<std::size_t>(state)][static_cast<std::size_t>(action + 1)],
                      tuningActionName(state, action))
                << "state " << state << ", action " << action;
}

// The library manager's rows as the tunings table reads them.
class TestLibrary : public TuningLibrary {
public:
    // Installs itself as the library the tables ask, and the destructor uninstalls it, so no
    // pointer to a destroyed library is left for a later test.
    TestLibrary() { setTuningLibrary(this); }
    ~TestLibrary() override { setTuningLibrary(nullptr); }
    std::optional<Row> row(const std::string& key) const override
    {
        // Counted before the search, so lookups of unknown keys count as well. The counter is
        // mutable because this method is const.
        ++lookups;
        const auto found = rows.find(key);
        if (found == rows.end())
            return std::nullopt;
        // Returns a copy, so a later change to the map reaches a row when it asks again.
        return found->second;
    }
    std::map<std::string, Row> rows;
    mutable int lookups = 0;
};

// The key is not part of the row; the test chooses it when it puts the row in the map.
TuningLibrary::Row libraryRow(const std::string& brand, const std::string& series, int state, int action,
                              bool amplifierData)
{
    TuningLibrary::Row row;
    row.brand = brand;
    row.series = series;
    row.state = state;
    row.action = action;
    row.amplifierData = amplifierData;
    return row;
}

TEST_F(ListsOnStage, TuningRowsShowTheLibraryAsItIsWhenTheirCellsAreBuilt)
{
    // Destroyed at the end of the test body, before the fixture removes the table from the stage.
    // The table therefore outlives its library for a short time.
    TestLibrary library;
    library.rows["Tessaline.TX"] = libraryRow("Tessaline", "TX", 2, 2, false);
    library.rows["Northfold.NF Line"] = libraryRow("Northfold", "NF Line", 3, 1, false);
    library.rows["Rowanstone.RS"] = libraryRow("Rowanstone", "RS", 1, 2, true);
    // State 7 is outside the named states, so the action shows as "?" too, although action 0 is
    // "No Change" for a known state.
    library.rows["Veyra.Point"] = libraryRow("Veyra", "Point", 7, 0, false);

    TuningsTable* tunings = place(TuningsTable::create(CCSize(800, 400)));
    ASSERT_NE(nullptr, tunings);
    for (const auto& [key, row] : library.rows)
        tunings->addTuning(key);
    // A key the library does not know still gets a row, with four empty cells, and does not stop
    // the rows around it from showing.
    tunings->addTuning("Gone.Away"); // dropped by a scan since
    ASSERT_TRUE(tunings->headerAdded());
    TuningsTable::Table* table = tunings->table();
    EXPECT_EQ(800, table->totalWidth());
    tick(tunings);

    CCLayer* header = table->headerRow();
    ASSERT_NE(nullptr, header);
    EXPECT_EQ((Texts{"Type", "Brand / Series", "State", "Action"}), kx9test::cellTexts(header, 4));
    EXPECT_EQ(kTableHeaderTextColor, static_cast<CCLabelBMFont*>(header->getChildByTag(3))->getColor());
    EXPECT_EQ(kTableHeaderColor, kx9test::rowLayerColour(header));

    // The map's order: Northfold, Rowanstone, Tessaline, Veyra, then the stale key.
    const std::vector<Texts> rows = {
        {"SPK", "Northfold NF Line", "Not Loaded", "No Change"},
        {"AMP", "Rowanstone RS", "Has Update", "Will Update"},
        {"SPK", "Tessaline TX", "Loaded", "No Change"},
        {"SPK", "Veyra Point", "?", "?"},
        {"", "", "", ""},
    };
    for (unsigned int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], kx9test::cellTexts(table->view()->cellAtIndex(i), 4)) << "row " << i;
    EXPECT_EQ(0u, library.rows.count("Gone.Away"));

    // Separators at 120, 400 and 600; labels at their column plus the inset.
    CCNode* cell = table->view()->cellAtIndex(0);
    // Columns take 15, 35, 25 and 25 percent of 800, that is 120, 280, 200 and 200, and the edges
    // are their running sums.
    const float edges[] = {120, 400, 600};
    for (int i = 1; i <= 3; ++i) {
        auto* line = dynamic_cast<Line*>(cell->getChildByTag(kTableRowSeparatorTag + i));
        ASSERT_NE(nullptr, line);
        EXPECT_EQ(CCPoint(edges[i - 1], 0), line->from());
        EXPECT_EQ(CCPoint(edges[i - 1] + 20, 17), cell->getChildByTag(i)->getPosition());
    }

    // The page sets a planned action; the rows show it once refreshed.
    library.rows["Tessaline.TX"].action = 1;
    tick(tunings);
    EXPECT_EQ("No Change", kx9test::cellTexts(table->view()->cellAtIndex(2), 4)[3]) << "not read again by itself";
    // Taken just before the refresh, so the difference covers this one rebuild: four known keys
    // and the stale one make five.
    const int before = library.lookups;
    tunings->refreshRows();
    tick(tunings);
    EXPECT_EQ("Will Remove", kx9test::cellTexts(table->view()->cellAtIndex(2), 4)[3]);
    EXPECT_EQ(5, library.lookups - before) << "one lookup per row";

    // The selected row's key.
    kx9test::expectFailure(kNoSelection, [&] { tunings->selectedName(); });
    tunings->rows().select(1);
    // The key is returned and not the "Rowanstone RS" the row shows, so the caller can use it for
    // a lookup.
    EXPECT_EQ("Rowanstone.RS", tunings->selectedName());

    // Emptied: no rows, no selection; the header stays and is not added again.
    tunings->clearRows();
    kx9test::expectFailure(kNoSelection, [&] { tunings->selectedName(); });
    tunings->addTuning("Tessaline.TX");
    // The same header object as before the clearing, which a second header with equal texts would
    // not pass.
    EXPECT_EQ(header, table->headerRow());
    tick(tunings);
    EXPECT_EQ((Texts{"SPK", "Tessaline TX", "Loaded", "Will Remove"}), kx9test::cellTexts(table->view()->cellAtIndex(0), 4));
}

TEST_F(ListsOnStage, TuningColumnsOfAnOddWidthSumToWholePoints)
{
    TuningsTable* tunings = place(TuningsTable::create(CCSize(853.6f, 245)));
    tunings->addTuning("A.B");
    tick(tunings);
    TuningsTable::Table* table = tunings->table();
    // 853.6 is cut to 853. Its shares 127.95, 298.55, 213.25 and 213.25 are each cut to whole
    // points, and 127 + 298 + 213 + 213 = 851. The edges below are the running sums 127, 425 and
    // 638.
    EXPECT_EQ(851, table->totalWidth());
    EXPECT_EQ(6, table->visibleRows());
    CCNode* cell = table->view()->cellAtIndex(0);
    ASSERT_NE(nullptr, cell);
    const float edges[] = {127, 425, 638};
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(CCPoint(edges[i - 1], 0), static_cast<Line*>(cell->getChildByTag(kTableRowSeparatorTag + i))->from());
    // The label's width comes from the uncut share, 853 * 0.35 = 298.55, less 20 on either side.
    // Just the column positions are whole points.
    EXPECT_FLOAT_EQ(298.55f - 40.f, static_cast<CCLabelBMFont*>(cell->getChildByTag(1))->getWidth());
    EXPECT_EQ((Texts{"", "", "", ""}), kx9test::cellTexts(cell, 4)) << "no library installed: no rows";
}

} // namespace
