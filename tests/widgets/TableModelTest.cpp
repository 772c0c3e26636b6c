// The table model without a screen: the data source's rows, selection, mark,
// reload flag and replace operations with their invariants, the typed
// accessors and their errors, and the column layout.

#include "tests/widgets/OfflineUnit.h"

#include "widgets/DeviceDefinition.h"
#include "widgets/EquipmentDefinitionBase.h"
#include "widgets/FilterDefinitionBase.h"
#include "widgets/PresetDefinition.h"
#include "widgets/TableColumns.h"
#include "widgets/TableDataSource.h"
#include "widgets/TuningsDefinitionBase.h"

#include "device/AC2Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using kx9test::expectFailure;

// Expected by several tests below. The second text also covers TableColumns, whose width and
// offset report a bad index in the same words as the data source.
const std::string kNoSelection = "Invalid call to KX9Table (no selection active)";
const std::string kInvalidIndex = "Invalid index supplied to KX9Table";

// Appends one filter row per name in list order, so on an empty source a row's index equals its
// name's position in the list. It returns the source it was given, not a copy.
TableDataSource& filled(TableDataSource& source, const std::vector<std::string>& names)
{
    for (const auto& name : names)
        source.addDefinition(std::make_unique<FilterDefinitionBase>(name));
    return source;
}

// One letter per row: 'S' selected, 'M' marked, 'B' both, '.' neither; then
// '*' for each row queued for redrawing.
std::string flags(const TableDataSource& source)
{
    // For n rows the text is n letters, a space, then n redraw signs with '-' for a row that is
    // not queued. "M..S *--*" reads: row 0 marked, row 3 selected, both to be redrawn. Tests that
    // care about the letters alone cut off the front with substr.
    std::string out;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const DefinitionBase& row = source.definitionAt(i);
        out += row.isSelected() ? (row.isMarked() ? 'B' : 'S') : (row.isMarked() ? 'M' : '.');
    }
    out += ' ';
    for (std::size_t i = 0; i < source.size(); ++i)
        out += source.definitionAt(i).redraw ? '*' : '-';
    return out;
}

// Redraw flags stay set on the rows from one call to the next, so they are reset here before a
// call whose own redraws are to be observed.
void clearRedraw(TableDataSource& source)
{
    for (std::size_t i = 0; i < source.size(); ++i)
        source.definitionAt(i).redraw = false;
}

// Every row with the selected flag is at the selected index; likewise marks.
void expectInvariant(const TableDataSource& source)
{
    // The check runs from flag to index. Two rows with the same flag cannot both match one index,
    // so a stale flag shows up as a mismatch. An index whose row carries no flag passes, which is
    // the state setSelectedIndex and the replace operations can leave.
    for (std::size_t i = 0; i < source.size(); ++i) {
        const DefinitionBase& row = source.definitionAt(i);
        // The index is read after a flagged row is found, because selectedIndex() throws when
        // there is no selection, while markedIndex() answers -1.
        if (row.isSelected()) {
            EXPECT_EQ(static_cast<int>(i), source.selectedIndex());
        }
        if (row.isMarked()) {
            EXPECT_EQ(static_cast<int>(i), source.markedIndex());
        }
    }
}

TEST(TableDataSource, StartsEmptyNeedingAReloadAndOwnsTheRowsItIsGiven)
{
    TableDataSource source;
    EXPECT_EQ(0u, source.size());
    EXPECT_TRUE(source.needsReload());
    EXPECT_FALSE(source.hasSelection());
    EXPECT_EQ(-1, source.markedIndex());
    // A null table is enough here: the expected count is the number of rows, before and after rows
    // are added.
    EXPECT_EQ(0u, source.numberOfCellsInTableView(nullptr));

    source.addDefinition(std::make_unique<FilterDefinitionBase>("B"));
    source.addDefinition(std::make_unique<FilterDefinitionBase>("C"));
    // Prepending shifts the rows already there: B moves from 0 to 1 and C from 1 to 2, so A is
    // read back at 0 and C at 2.
    source.prependDefinition(std::make_unique<FilterDefinitionBase>("A"));
    ASSERT_EQ(3u, source.size());
    EXPECT_EQ(3u, source.numberOfCellsInTableView(nullptr));
    EXPECT_EQ("A", source.filterDefinitionAt(0).name);
    EXPECT_EQ("C", source.filterDefinitionAt(2).name);
    source.setNeedsReload(false);
    EXPECT_FALSE(source.needsReload());

    // The framework's cell operations are never meant to be reached.
    expectFailure("TableDataSource::tableCellAtIndex() called, not expected for true MVC specialisation",
                  [&] { source.tableCellAtIndex(nullptr, 0); });
    expectFailure("TableDataSource::tableCellSizeForIndex() called, not expected for true MVC specialisation",
                  [&] { source.tableCellSizeForIndex(nullptr, 0); });
}

// Works through a script of calls on one source. For each it compares the returned bool, the row
// flags, the redraw queue and both stored indices, so a change of selection is seen to touch the
// old row and the new one and no other.
TEST(TableDataSource, SelectAndMarkKeepOneFlaggedRowAndQueueEveryChangedRow)
{
    // Four rows; each step runs on the state the step before left.
    struct Step {
        const char* what;
        std::function<bool(TableDataSource&)> call;
        // True when select or mark changed something, false for a repeated or out-of-range index.
        // Steps whose lambda returns a fixed true say nothing about the call itself.
        bool result;
        const char* flags; // after the call
        // Compared with selectedIndex() when it is not -1, since that accessor throws without a
        // selection. For -1 the step relies on hasSelection() being false.
        int selected;      // -1: none
        int marked;
    };
    // Order matters: "select 3" expects "-*-*" because row 1 was selected before and loses its
    // flag while row 3 gains it. Inserting or moving a step changes what the later ones must
    // expect. Indices -1, 4 and 9 are refused with false, not an exception, and leave the state as
    // it was.
    const std::vector<Step> steps = {
        {"select 1", [](TableDataSource& s) { return s.select(1); }, true, ".S.. -*--", 1, -1},
        {"select 1 again", [](TableDataSource& s) { return s.select(1); }, false, ".S.. ----", 1, -1},
        {"select 3", [](TableDataSource& s) { return s.select(3); }, true, "...S -*-*", 3, -1},
        {"select -1", [](TableDataSource& s) { return s.select(-1); }, false, "...S ----", 3, -1},
        {"select the row count", [](TableDataSource& s) { return s.select(4); }, false, "...S ----", 3, -1},
        {"mark 3", [](TableDataSource& s) { return s.mark(3); }, true, "...B ---*", 3, 3},
        {"mark 0", [](TableDataSource& s) { return s.mark(0); }, true, "M..S *--*", 3, 0},
        {"mark 0 again", [](TableDataSource& s) { return s.mark(0); }, false, "M..S ----", 3, 0},
        {"mark past the end", [](TableDataSource& s) { return s.mark(9); }, false, "M..S ----", 3, 0},
        {"clear the selection",
         [](TableDataSource& s) {
             s.clearSelection();
             return true;
         },
         true, "M... ---*", -1, 0},
        {"clear it again",
         [](TableDataSource& s) {
             s.clearSelection();
             return true;
         },
         true, "M... ----", -1, 0},
        {"select 0, the marked row", [](TableDataSource& s) { return s.select(0); }, true, "B... *---", 0, 0},
        {"store an index without flags",
         [](TableDataSource& s) {
             // Moves the index to 2 while row 0 keeps its selected flag, hence "B..." together
             // with index 2. Index and flags part ways here, unlike after select().
             s.setSelectedIndex(2);
             return true;
         },
         true, "B... ----", 2, 0},
        {"reset the index without flags",
         [](TableDataSource& s) {
             // The index returns to none, yet row 0 still shows 'B': this call drops the stored
             // index and leaves the flags to the caller.
             s.resetSelectedIndex();
             return true;
         },
         true, "B... ----", -1, 0},
    };

    TableDataSource source;
    filled(source, {"a", "b", "c", "d"});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Without this, "select 1 again" would still show the redraw queued by the first select
        // and not its own "----".
        clearRedraw(source);
        EXPECT_EQ(step.result, step.call(source));
        EXPECT_EQ(step.flags, flags(source));
        EXPECT_EQ(step.selected != -1, source.hasSelection());
        if (step.selected != -1) {
            EXPECT_EQ(step.selected, source.selectedIndex());
        }
        EXPECT_EQ(step.marked, source.markedIndex());
        // The invariant is checked when the selected row really carries the flag. That leaves out
        // the two index-only steps, where row 0 stays flagged on purpose. Testing hasSelection()
        // first also keeps an expected -1 from being cast to a huge row number.
        if (source.hasSelection() && source.definitionAt(static_cast<std::size_t>(step.selected)).isSelected())
            expectInvariant(source);
    }
}

TEST(TableDataSource, APrependedRowLeavesTheSelectedAndMarkedRowsOnTheirRows)
{
    TableDataSource source;
    filled(source, {"a", "b", "c"});
    // Selection and mark sit on different rows, so each index has to be shifted on its own: 2
    // becomes 3 and 1 becomes 2 once "z" is in front.
    ASSERT_TRUE(source.select(2));
    ASSERT_TRUE(source.mark(1));
    source.prependDefinition(std::make_unique<FilterDefinitionBase>("z"));
    EXPECT_EQ(3, source.selectedIndex());
    EXPECT_EQ(2, source.markedIndex());
    EXPECT_EQ("c", source.selectedFilterDefinition().name);
    expectInvariant(source);

    // The next selection and mark still leave exactly one flagged row each.
    ASSERT_TRUE(source.select(0));
    ASSERT_TRUE(source.mark(3));
    // The first four characters are the row letters. The redraw signs are cut off because they
    // pile up over all the calls made so far. Row 3 was the selected row and is now the marked
    // one, so its 'S' must have gone when row 0 was selected.
    EXPECT_EQ("S..M", flags(source).substr(0, 4));
    expectInvariant(source);
}

TEST(TableDataSource, IndexErrorsAndTheSelectedRowAccessorsThrowTheirFixedTexts)
{
    TableDataSource source;
    filled(source, {"a", "b"});
    // The selection is checked before the row's class: these are filter rows, yet the equipment,
    // tunings, preset and device accessors report the missing selection and not a failed cast.
    expectFailure(kNoSelection, [&] { source.selectedIndex(); });
    expectFailure(kNoSelection, [&] { source.selectedFilterDefinition(); });
    expectFailure(kNoSelection, [&] { source.selectedEquipmentDefinition(); });
    expectFailure(kNoSelection, [&] { source.selectedTuningsDefinition(); });
    expectFailure(kNoSelection, [&] { source.selectedPresetDefinition(); });
    expectFailure(kNoSelection, [&] { source.selectedPresetDefinitionBase(); });
    expectFailure(kNoSelection, [&] { source.selectedDeviceDefinition(); });
    // With two rows, index 2 is the first one out of range.
    expectFailure(kInvalidIndex, [&] { source.definitionAt(2); });
    // Converting -1 to the unsigned index type gives its largest value, so a negative index from a
    // caller ends in the same range error.
    expectFailure(kInvalidIndex, [&] { source.filterDefinitionAt(static_cast<std::size_t>(-1)); });
    // The range is checked before the conversion, so a bad index on rows of the wrong class gives
    // the index text and not std::bad_cast.
    expectFailure(kInvalidIndex, [&] { source.equipmentDefinitionAt(5); });
    expectFailure(kInvalidIndex, [&] { source.presetDefinitionAt(2); });
    expectFailure(kInvalidIndex, [&] { source.deviceDefinitionAt(2); });

    // A stored index that the rows no longer reach.
    source.setSelectedIndex(2);
    // A true answer means that an index is stored, not that a row exists there. With rows 0 and 1,
    // the stored 2 is accepted and fails when it is used.
    EXPECT_TRUE(source.hasSelection());
    expectFailure("KX9Table has invalid index", [&] { source.selectedIndex(); });
    expectFailure("KX9Table has invalid index", [&] { source.selectedFilterDefinition(); });
    // A negative index other than -1 counts as stored but invalid, so its text differs from the
    // one for no selection.
    source.setSelectedIndex(-7);
    expectFailure("KX9Table has invalid index", [&] { source.selectedIndex(); });

    // A row of another class fails its conversion.
    ASSERT_TRUE(source.select(1));
    EXPECT_EQ("b", source.selectedFilterDefinition().name);
    EXPECT_THROW(source.selectedTuningsDefinition(), std::bad_cast);
    EXPECT_THROW(source.selectedPresetDefinitionBase(), std::bad_cast);
    EXPECT_THROW(source.equipmentDefinitionAt(0), std::bad_cast);
    // The search converts each row it compares to the equipment class, so a filter row makes it
    // throw instead of counting as no match.
    EXPECT_THROW(source.selectEquipmentDefinition(EquipmentDefinitionBase("", "", "", "a")), std::bad_cast);

    // Emptying drops the rows, the selection and the mark and asks for a reload.
    source.mark(0);
    // The reload flag is lowered and a mark set beforehand, and row 1 is still selected, so every
    // value checked after clearRows() has to come from that call.
    source.setNeedsReload(false);
    source.clearRows();
    EXPECT_EQ(0u, source.size());
    EXPECT_FALSE(source.hasSelection());
    EXPECT_EQ(-1, source.markedIndex());
    EXPECT_TRUE(source.needsReload());
}

TEST(TableDataSource, RowsAreFoundByValueAndTheFirstEqualRowWins)
{
    TableDataSource filters;
    filled(filters, {"Show All", "Northfold", "Tessaline", "Northfold"});
    // "Northfold" stands at 1 and 3, and the search stops at 1.
    EXPECT_TRUE(filters.selectFilterDefinition(FilterDefinitionBase("Northfold")));
    EXPECT_EQ(1, filters.selectedIndex());
    // False covers both "already selected" and "no such row". A caller that must tell them apart
    // has to look at the selection as well.
    EXPECT_FALSE(filters.selectFilterDefinition(FilterDefinitionBase("Northfold"))) << "already selected";
    EXPECT_FALSE(filters.selectFilterDefinition(FilterDefinitionBase("northfold"))) << "bytes compared";
    EXPECT_EQ(1, filters.selectedIndex()) << "no match keeps the selection";
    // With true as second argument the matching row is marked and the selection is left alone, so
    // row 1 stays selected while row 2 gets the mark.
    EXPECT_TRUE(filters.selectOrMarkFilterDefinition(FilterDefinitionBase("Tessaline"), true));
    EXPECT_EQ(2, filters.markedIndex());
    EXPECT_EQ(".SM. ", flags(filters).substr(0, 5));

    // Equipment rows are equal by their choice texts alone.
    TableDataSource equipment;
    // Both rows share brand, series and model and differ in the choice text alone, so finding the
    // second one shows which field is compared.
    equipment.addDefinition(std::make_unique<EquipmentDefinitionBase>("Tessaline", "TX", "TX12", "<a/>"));
    equipment.addDefinition(std::make_unique<EquipmentDefinitionBase>("Tessaline", "TX", "TX12", "<b/>"));
    EXPECT_TRUE(equipment.selectEquipmentDefinition(EquipmentDefinitionBase("", "", "", "<b/>")));
    EXPECT_EQ(1, equipment.selectedIndex());
    EXPECT_EQ("<b/>", equipment.selectedEquipmentDefinition().choice);
    EXPECT_TRUE(equipment.selectOrMarkEquipmentDefinition(EquipmentDefinitionBase("x", "y", "z", "<a/>"), true));
    EXPECT_EQ(0, equipment.markedIndex());

    // Preset rows by name, whatever the slot.
    TableDataSource presets;
    presets.addDefinition(std::make_unique<PresetDefinition>("Main Hall", "01"));
    presets.addDefinition(std::make_unique<PresetDefinition>("Club", "02"));
    // The key is a plain PresetDefinitionBase without a slot, yet it matches a PresetDefinition
    // row. The slot "02" read next comes from the stored row.
    EXPECT_TRUE(presets.selectPresetDefinition(PresetDefinitionBase("Club")));
    EXPECT_EQ("02", presets.selectedPresetDefinition().slot);
    EXPECT_EQ("Club", presets.selectedPresetDefinitionBase().name);
    EXPECT_TRUE(presets.selectOrMarkPresetDefinition(PresetDefinition("Main Hall", "77"), true));
    EXPECT_EQ(0, presets.markedIndex());
}

// The address is what a selection is carried over by, and the version is part of what counts as a
// change. The default version lets two lists with the same names and addresses compare as equal.
std::unique_ptr<DeviceDefinition> unit(const std::string& name, const std::string& address,
                                       const std::string& version = "2.1.4")
{
    return std::make_unique<DeviceDefinition>(DeviceDefinition::kDiscovered, name, address,
                                              DeviceDefinition::kNoMac, version);
}

std::vector<std::unique_ptr<DeviceDefinition>> units(
    const std::vector<std::pair<std::string, std::string>>& namesAndAddresses)
{
    // Filled by push_back because unique_ptr cannot be copied out of a braced initializer list.
    std::vector<std::unique_ptr<DeviceDefinition>> out;
    for (const auto& [name, address] : namesAndAddresses)
        out.push_back(unit(name, address));
    return out;
}

TEST(TableDataSource, ReplacingUnitsKeepsTheSelectionOnTheSameAddress)
{
    TableDataSource source;
    EXPECT_TRUE(source.replaceDeviceDefinitions(units({{"Stage left", "10.0.0.5"}, {"FOH", "10.0.0.9"}})));
    ASSERT_TRUE(source.select(1));
    source.mark(0);
    // Lowered so that the next check can tell an unchanged list from a changed one, since the
    // first replacement was itself a change.
    source.setNeedsReload(false);

    // The same list again: nothing changes, the given rows are dropped.
    EXPECT_FALSE(source.replaceDeviceDefinitions(units({{"Stage left", "10.0.0.5"}, {"FOH", "10.0.0.9"}})));
    EXPECT_FALSE(source.needsReload());
    EXPECT_EQ(1, source.selectedIndex());
    EXPECT_TRUE(source.deviceDefinitionAt(1).isSelected()) << "the old rows stay, flags and all";

    // A renamed unit moves down the list: the selection follows its address.
    EXPECT_TRUE(source.replaceDeviceDefinitions(
        units({{"Monitor", "10.0.0.7"}, {"Stage left", "10.0.0.5"}, {"FOH desk", "10.0.0.9"}})));
    EXPECT_TRUE(source.needsReload());
    // The selected unit was row 1 at 10.0.0.9. That address is now row 2 under a new name, so
    // neither the old index nor the old name could have found it.
    EXPECT_EQ(2, source.selectedIndex());
    EXPECT_EQ("FOH desk", source.selectedDeviceDefinition().instanceName);
    EXPECT_EQ("S", flags(source).substr(2, 1));
    // Unlike the selection, the mark does not follow its unit: index 0 was "Stage left" and is now
    // "Monitor". Code that needs the mark on a certain unit has to mark it again after a
    // replacement.
    EXPECT_EQ(0, source.markedIndex()) << "the marked index stays";
    expectInvariant(source);

    // Only a version differs: still a change, and the selection stays.
    std::vector<std::unique_ptr<DeviceDefinition>> changed;
    // Built row by row because units() gives each unit the default version.
    changed.push_back(unit("Monitor", "10.0.0.7", "2.2.0"));
    changed.push_back(unit("Stage left", "10.0.0.5"));
    changed.push_back(unit("FOH desk", "10.0.0.9"));
    source.setNeedsReload(false);
    // Ownership of the rows passes to the call, so the list must not be used for its rows
    // afterwards.
    EXPECT_TRUE(source.replaceDeviceDefinitions(std::move(changed)));
    EXPECT_TRUE(source.needsReload());
    EXPECT_EQ("2.2.0", source.deviceDefinitionAt(0).softwareVersion);
    EXPECT_EQ(2, source.selectedIndex());

    // The selected address is gone: no selection.
    EXPECT_TRUE(source.replaceDeviceDefinitions(units({{"Monitor", "10.0.0.7"}, {"Stage left", "10.0.0.5"}})));
    EXPECT_FALSE(source.hasSelection());
    EXPECT_EQ(2u, source.size());

    // Without a selection nothing is selected afterwards.
    EXPECT_TRUE(source.replaceDeviceDefinitions(units({{"Monitor", "10.0.0.7"}})));
    EXPECT_FALSE(source.hasSelection());
    // An empty list is a valid replacement, and it counts as a change here because one row was
    // there before.
    EXPECT_TRUE(source.replaceDeviceDefinitions({}));
    EXPECT_EQ(0u, source.size());
}

std::vector<std::unique_ptr<PresetDefinitionBase>> presetRows(const std::vector<std::string>& names)
{
    std::vector<std::unique_ptr<PresetDefinitionBase>> out;
    // Slots count from 1 and are padded to two digits: i = 0 gives "01", i = 8 gives "09" and i =
    // 9 gives "10". They follow the position, so reordering the names gives a preset another slot
    // too.
    for (std::size_t i = 0; i < names.size(); ++i)
        out.push_back(std::make_unique<PresetDefinition>(names[i], (i < 9 ? "0" : "") + std::to_string(i + 1)));
    return out;
}

TEST(TableDataSource, ReplacingPresetsKeepsTheSelectionOnTheSameName)
{
    TableDataSource source;
    EXPECT_TRUE(source.replaceAllPresetDefinitions(presetRows({"Main Hall", "Club", "Rehearsal"})));
    ASSERT_TRUE(source.select(1));
    source.setNeedsReload(false);

    EXPECT_FALSE(source.replaceAllPresetDefinitions(presetRows({"Main Hall", "Club", "Rehearsal"})));
    EXPECT_FALSE(source.needsReload());

    // "Club" moves from row 1, slot "02", to row 0, slot "01". The selection goes with it, so the
    // slot plays no part in finding the row again.
    EXPECT_TRUE(source.replaceAllPresetDefinitions(presetRows({"Club", "Main Hall", "Rehearsal"})));
    EXPECT_EQ(0, source.selectedIndex()) << "follows the name";
    EXPECT_EQ("Club", source.selectedPresetDefinition().name);
    EXPECT_TRUE(source.needsReload());

    EXPECT_TRUE(source.replaceAllPresetDefinitions(presetRows({"Main Hall", "Rehearsal"})));
    EXPECT_FALSE(source.hasSelection());

    // One row in place: assigned only when the name differs; the caller keeps its row.
    clearRedraw(source);
    // Same name as row 1 but another slot. The names decide, so nothing is assigned and the row
    // keeps "02", its slot as second of two names.
    const PresetDefinition sameName("Rehearsal", "42");
    EXPECT_FALSE(source.replacePresetDefinitionAt(1, sameName));
    EXPECT_EQ("02", source.presetDefinitionAt(1).slot);
    EXPECT_FALSE(source.presetDefinitionAt(1).redraw);
    ASSERT_TRUE(source.select(1));
    const PresetDefinition renamed("Late show", "02");
    EXPECT_TRUE(source.replacePresetDefinitionAt(1, renamed));
    EXPECT_EQ("Late show", source.presetDefinitionAt(1).name);
    EXPECT_TRUE(source.presetDefinitionAt(1).redraw);
    EXPECT_TRUE(source.presetDefinitionAt(1).isSelected()) << "an assignment keeps the target's flags";
    EXPECT_EQ("Late show", renamed.name);
    // The row count is still 2, so index 2 is one past the end. This call throws for a bad index,
    // where select and mark return false.
    expectFailure(kInvalidIndex, [&] { source.replacePresetDefinitionAt(2, renamed); });
    expectFailure(kInvalidIndex, [&] { source.replacePresetDefinitionAt(static_cast<std::size_t>(-1), renamed); });
}

TEST(TableRows, AssignmentQueuesARedrawAndKeepsTheTargetsFlagsWhileClearResetsEverything)
{
    EquipmentDefinitionBase target("Tessaline", "TX", "TX12", "<a/>");
    target.selected = true;
    EquipmentDefinitionBase source("Northfold", "NF", "NF210", "<b/>");
    source.marked = true;
    // The texts are copied and the flags are not: target stays selected and does not take over the
    // mark from source. A row in a table can thus be given new contents without upsetting the
    // table's selection or mark.
    target = source;
    EXPECT_TRUE(target.redraw);
    EXPECT_TRUE(target.isSelected());
    EXPECT_FALSE(target.isMarked());
    EXPECT_EQ("NF210", target.model);
    EXPECT_EQ("<b/>", target.choice);
    // Unlike assignment, this also lowers the redraw flag that the assignment has just raised.
    target.clear();
    EXPECT_FALSE(target.redraw || target.isSelected() || target.isMarked());
    // The joined text is empty only if all four fields are.
    EXPECT_EQ("", target.brand + target.series + target.model + target.choice);

    PresetDefinition preset("Main Hall", "01");
    preset.marked = true;
    preset = PresetDefinition("Club", "02");
    EXPECT_TRUE(preset.redraw);
    EXPECT_TRUE(preset.isMarked());
    EXPECT_EQ("02", preset.slot);
    preset.clear();
    EXPECT_EQ("", preset.name + preset.slot);
    EXPECT_FALSE(preset.isMarked());

    TuningsDefinitionBase tuning("Tessaline.TX");
    tuning.clear();
    EXPECT_EQ("", tuning.name);
    EXPECT_TRUE(FilterDefinitionBase("x") == FilterDefinitionBase("x"));
    EXPECT_FALSE(FilterDefinitionBase("x") == FilterDefinitionBase("x "));
}

// Each edge is the previous whole-number edge plus the next width, cut to an integer before the
// next width is added. The widths themselves keep their fractions.
TEST(TableColumns, EdgesAreRunningSumsTruncatedAtEveryStep)
{
    struct Case {
        std::vector<float> widths;
        std::vector<int> offsets;
        int total;
    };
    // Traced for the second case: 127.95 gives 127, 127 + 298.55 gives 425, 425 + 213.25 gives
    // 638, and 638 + 213.25 gives 851. The total is thus 2 less than the 853 the widths add up to,
    // and summing first and truncating once would give other edges.
    const float w = 853.f;
    const std::vector<Case> cases = {
        {{120.f, 280.f, 200.f, 200.f}, {0, 120, 400, 600}, 800},
        {{w * 0.15f, w * 0.35f, w * 0.25f, w * 0.25f}, {0, 127, 425, 638}, 851},
        {{0.9f, 0.9f, 0.9f}, {0, 0, 0}, 0}, // never carries a fraction forward
        {{2.5f, 2.5f, 2.5f}, {0, 2, 4}, 6},
        {{333.f}, {0}, 333},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        const TableColumns columns(c.widths);
        // Fatal on a mismatch, because the loop below reads that many columns by index.
        ASSERT_EQ(c.widths.size(), columns.count());
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(c.offsets[i], columns.offset(i)) << "column " << i << " of " << c.widths.size();
            EXPECT_FLOAT_EQ(c.widths[i], columns.width(i));
        }
        // The right edge of the last column, or 0 without columns.
        EXPECT_EQ(c.total, columns.total());
        // The count itself is the first invalid index; for the empty case that is already 0.
        expectFailure(kInvalidIndex, [&] { columns.width(c.widths.size()); });
        expectFailure(kInvalidIndex, [&] { columns.offset(c.widths.size()); });
    }
    // The same widths as the second case, passed directly in braces and not through a named
    // vector.
    const TableColumns tunings{w * 0.15f, w * 0.35f, w * 0.25f, w * 0.25f};
    EXPECT_FLOAT_EQ(127.95f, tunings.width(0));
    EXPECT_FLOAT_EQ(298.55f, tunings.width(1));
    EXPECT_FLOAT_EQ(213.25f, tunings.width(3));
}

} // namespace
