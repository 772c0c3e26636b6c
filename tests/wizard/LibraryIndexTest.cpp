/*
 * Checks how name listings from the unit, the factory resources, the local folder and the cloud
 * become an index of files and then the rows shown per brand and series. The usual path is to set
 * the listings, rebuild the file index, mark statuses by a rule and form the rows; setting broken
 * copies aside belongs between the rebuild and the marking, and cloud files are joined by a call
 * of their own. Rows point at the files inside the index, so a rebuild has to drop them. Amplifier
 * rows come from the names alone, whereas speaker rows need real files, which a fixture lays out
 * in a temporary folder.
 */
#include "wizard/LibraryFolders.h"
#include "wizard/LibraryIndex.h"
#include "wizard/TuningEntry.h"

#include "tests/wizard/EquipmentFileBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Rule = LibraryIndex::StatusRule;

// The places a listing can come from, once for speaker tunings and once for amplifier data. The
// slot tells the index both the kind and the origin of a name, since the listing text holds
// neither.
constexpr int kUnitSpk = LibraryFolders::kSlotUnitSpeakers;
constexpr int kFactorySpk = LibraryFolders::kSlotFactorySpeakers;
constexpr int kLocalSpk = LibraryFolders::kSlotLocalSpeakers;
constexpr int kCloudSpk = LibraryFolders::kSlotCloudSpeakers;
constexpr int kUnitAmp = LibraryFolders::kSlotUnitAmplifiers;
constexpr int kFactoryAmp = LibraryFolders::kSlotFactoryAmplifiers;
constexpr int kLocalAmp = LibraryFolders::kSlotLocalAmplifiers;
constexpr int kCloudAmp = LibraryFolders::kSlotCloudAmplifiers;

// The expected table is in slot order: four speaker folders, then four amplifier folders. On the
// unit the amplifier folder is "AmplifierData", but on the computer it is "AmpData", so the two
// must not be interchanged.
TEST(LibraryFolders, FolderTable)
{
    const LibraryFolders live("store.example:8080", false);
    const LibraryFolders test("store.example:8080", true);
    const char* const expected[] = {
        "SpeakerTunings", "SpeakerTunings", "SpeakerTunings",
        "http://store.example:8080/tl-speaker-tunings/",
        "AmplifierData", "AmpData", "AmpData",
        "http://store.example:8080/tl-amplifier-data/"};
    for (int slot = 0; slot < LibraryFolders::kSlotCount; ++slot)
        EXPECT_EQ(expected[slot], live.folderFor(slot)) << slot;
    // A slot outside the table, on either side, falls back to the unit's amplifier folder instead
    // of reading past the array.
    EXPECT_EQ("AmplifierData", live.folderFor(8));
    EXPECT_EQ("AmplifierData", live.folderFor(-1));
    // The second constructor argument adds "-test" to the cloud containers; 0 and 1 as arguments
    // below stand for speakers and amplifiers.
    EXPECT_EQ("http://store.example:8080/tl-speaker-tunings-test/", test.folderFor(kCloudSpk));
    EXPECT_EQ("http://store.example:8080/tl-amplifier-data-test/", test.cloudContainer(1));
    EXPECT_EQ("http://store.example:8080/tl-speaker-tunings/", live.cloudContainer(0));
    EXPECT_EQ("SpeakerTunings", LibraryFolders::deviceFolder(0));
    EXPECT_EQ("AmplifierData", LibraryFolders::deviceFolder(1));
    EXPECT_EQ("SpeakerTunings", LibraryFolders::localFolder(0));
    EXPECT_EQ("AmpData", LibraryFolders::localFolder(1));
}

TEST(LibraryFolders, ListingSlots)
{
    const LibraryFolders folders("store.example", false);
    struct Case {
        int mode;
        std::string folder;
        int slot;
    };
    // The mode picks the place and the folder text picks the kind. Text that is not recognised as
    // an amplifier folder counts as speakers: "ampdata" does, while "amplifier" does not, so a
    // match that ignored case would break the table.
    const Case cases[] = {
        {0, "SpeakerTunings", kUnitSpk},
        {0, "AmplifierData", kUnitAmp},
        {1, "SpeakerTunings", kFactorySpk},
        {1, "AmpData", kFactoryAmp},
        {2, "SpeakerTunings", kLocalSpk},
        {2, "AmpData", kLocalAmp},
        {3, folders.cloudContainer(0) + "Manifest", kCloudSpk},
        {3, folders.cloudContainer(1) + "Manifest", kCloudAmp},
        {7, "SpeakerTunings", kUnitSpk}, // other modes count as the unit
        {-1, "AmpData", kUnitAmp},
        {0, "AMP", kUnitSpk},            // case matters
        {0, "ampdata", kUnitSpk},
        {0, "amplifier", kUnitAmp},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.slot, LibraryFolders::listingSlot(c.mode, c.folder)) << c.mode << " " << c.folder;
}

TEST(LibraryIndex, ListingLines)
{
    struct Case {
        std::string text;
        bool stripCR;
        std::vector<std::string> names;
    };
    // Where CRs are kept, a line ending in CR LF yields a name with a trailing CR, which is no
    // equipment name and is dropped; in the second case only the last line, which has no line end,
    // survives. Where they are stripped, a CR goes even from the middle of a name.
    const Case cases[] = {
        {"A_B_C_1_0_0_0_0.hdf\r\nD_E_F_1_0_0_0_0.hdf\r\n", true,
         {"A_B_C_1_0_0_0_0.hdf", "D_E_F_1_0_0_0_0.hdf"}},
        // Only the unit's name lists drop CRs; a "Manifest" must use LF line ends.
        {"A_B_C_1_0_0_0_0.hdf\r\nD_E_F_1_0_0_0_0.hdf", false, {"D_E_F_1_0_0_0_0.hdf"}},
        {"A_B\r_C_1_0_0_0_0.hdf\n", true, {"A_B_C_1_0_0_0_0.hdf"}},
        {"A_B_C_1_0_0_0_0.hdf", false, {"A_B_C_1_0_0_0_0.hdf"}}, // last line without LF
        {"\n\nA_B_C_1_0_0_0_0.hdf\n\n", false, {"A_B_C_1_0_0_0_0.hdf"}},
        {"<html><body>404 Not Found</body></html>\n", false, {}},
        {"", true, {}},
        // Names that would write outside their folder are not equipment names.
        {"../A_B_C_1_0_0_0_0.hdf\nSpeakerTunings/A_B_C_1_0_0_0_0.hdf\n/A_B_C_1_0_0_0_0.hdf\n"
         "..\\A_B_C_1_0_0_0_0.hdf\n..\n.\n",
         true, {}},
        {"A_B_C_1_0_0_0_0.hdf" + std::string(1, '\0') + "/../x\n", true, {}},
        {" A_B_C_1_0_0_0_0.hdf\nA_B_C_1_0_0_0_0.hdf \n", true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.names, LibraryIndex::equipmentNames(c.text, c.stripCR)) << c.text;
}

// What one file of the index must hold after a rebuild.
struct FileExpect {
    // The index is keyed by base name and kind together; the lookup always adds the amplifier
    // kind, so the name is enough here.
    std::string base;
    // The numbers used in the table: 0 nothing to do, 1 on the unit only, 2 newer on the unit, 3
    // on the computer only, 4 newer on the computer.
    int statusFull;     // after marking with the full rule
    // Equal to the full rule for 3 and 4, whereas 1 and 2 become 0, because pushing does nothing
    // for files that would have to be fetched.
    int statusPushOnly; // after a fresh rebuild marked with the push rule only
    std::string local;  // full name, or empty when absent
    // 1 for the factory copy and 2 for the local folder's; compared only when there is a local
    // record.
    int localSource;
    std::string unit;
    // Copies that lost to another one of the same place or version, in the order expected from the
    // index.
    std::vector<std::string> superseded;
};

// A row is keyed "brand.series". In the table, state 1 is an update, 2 loaded and 3 not loaded,
// while action 0 leaves the row alone and 2 applies it.
struct RowExpect {
    std::string key;
    std::string stateText;
    std::string actionText;
    int state;
    int action;
    std::size_t files;
};

struct ListingCase {
    const char* what;
    std::array<std::string, LibraryFolders::kSlotCount> listings;
    // An empty list leaves the files unchecked, unless rows is empty as well: then the index must
    // hold no files at all.
    std::vector<FileExpect> files;
    std::vector<RowExpect> rows;
};

// Fills the three amplifier slots that a rebuild reads and leaves the others empty. The 8 has to
// equal the slot count, or the result would not fit the listings member of the case table.
std::array<std::string, 8> amp(std::string unit, std::string factory, std::string local)
{
    std::array<std::string, 8> slots;
    slots[kUnitAmp] = std::move(unit);
    slots[kFactoryAmp] = std::move(factory);
    slots[kLocalAmp] = std::move(local);
    return slots;
}

void load(LibraryIndex& index, const std::array<std::string, 8>& listings)
{
    // Cleared first, so that no listing of an earlier load can stay behind.
    index.clearListings();
    for (int slot = 0; slot < LibraryFolders::kSlotCount; ++slot)
        index.setListing(slot, listings[static_cast<std::size_t>(slot)]);
}

void expectFile(const LibraryIndex& index, const FileExpect& f, int status, const char* what)
{
    SCOPED_TRACE(std::string(what) + ": " + f.base);
    const auto found = index.files().find({f.base, FileRecord::kAmplifierData});
    // The assertion leaves this function when the file is absent, before the iterator is used
    // below.
    ASSERT_NE(found, index.files().end());
    const TuningFile& file = found->second;
    EXPECT_EQ(status, file.status);
    // An absent record is compared as an empty name, which is how the table writes "none".
    EXPECT_EQ(f.local, file.localRecord ? file.localRecord->fullName : "");
    if (file.localRecord) {
        EXPECT_EQ(f.localSource, file.localRecord->source);
    }
    EXPECT_EQ(f.unit, file.unitRecord ? file.unitRecord->fullName : "");
    std::vector<std::string> superseded;
    for (const FileRecord& record : file.superseded)
        superseded.push_back(record.fullName);
    EXPECT_EQ(f.superseded, superseded);
    // Neither a rebuild nor the marking may bring in cloud records; they need their own call.
    EXPECT_FALSE(file.cloudRecord);
}

// Amplifier data is named by its file name alone, so these cases need no files.
TEST(LibraryIndex, ListingsToStatusesAndRows)
{
    const std::string x1 = "Torva_PA_X1_1_0_0_0_0.hdf";
    // In the case with two versions and a repeat, the unit lists 1, 3, 2, 3. Version 3 replaces 1,
    // then 2 loses, then the second 3 is surplus, giving the superseded list 1, 2, 3. Between
    // factory and local folder the newer version wins and a tie goes to the factory, so 01_0_0_0_0
    // loses to 1_0_0_0_0. A repeated factory name is simply dropped. A file found whole on the
    // unit alone is indexed but forms no row.
    const ListingCase cases[] = {
        {"in step",
         amp(x1 + "\r\n", x1 + "\n", ""),
         {{"Torva_PA_X1", 0, 0, x1, 1, x1, {}}},
         {{"Torva.PA", "Loaded", "No Change", 2, 0, 1}}},
        {"unit newer than the local-folder copy",
         amp("Torva_PA_X1_1_0_0_0_12.hdf\r\n", "", x1 + "\n"),
         {{"Torva_PA_X1", 2, 0, x1, 2, "Torva_PA_X1_1_0_0_0_12.hdf", {}}},
         {{"Torva.PA", "Loaded", "No Change", 2, 0, 1}}},
        {"on the unit only: fetched, but joins no row",
         amp(x1 + "\r\n", "", ""),
         {{"Torva_PA_X1", 1, 0, "", 0, x1, {}}},
         {}},
        {"on the computer only",
         amp("", "", x1 + "\n"),
         {{"Torva_PA_X1", 3, 3, x1, 2, "", {}}},
         {{"Torva.PA", "Not Loaded", "No Change", 3, 0, 1}}},
        {"local newer by number, not by text",
         amp("Torva_PA_X1_1_0_0_0_9.hdf\r\n", "Torva_PA_X1_1_0_0_0_12.hdf\n", ""),
         {{"Torva_PA_X1", 4, 4, "Torva_PA_X1_1_0_0_0_12.hdf", 1, "Torva_PA_X1_1_0_0_0_9.hdf", {}}},
         {{"Torva.PA", "Has Update", "Will Update", 1, 2, 1}}},
        {"two versions and a repeat on the unit",
         amp("Torva_PA_X1_1_0_0_0_1.hdf\r\nTorva_PA_X1_1_0_0_0_3.hdf\r\n"
             "Torva_PA_X1_1_0_0_0_2.hdf\r\nTorva_PA_X1_1_0_0_0_3.hdf\r\n",
             "Torva_PA_X1_1_0_0_0_3.hdf\n", ""),
         {{"Torva_PA_X1", 0, 0, "Torva_PA_X1_1_0_0_0_3.hdf", 1, "Torva_PA_X1_1_0_0_0_3.hdf",
           {"Torva_PA_X1_1_0_0_0_1.hdf", "Torva_PA_X1_1_0_0_0_2.hdf", "Torva_PA_X1_1_0_0_0_3.hdf"}}},
         {{"Torva.PA", "Loaded", "No Change", 2, 0, 1}}},
        {"local-folder copy equal to the factory copy is superseded",
         amp("", x1 + "\n", "Torva_PA_X1_01_0_0_0_0.hdf\n"),
         {{"Torva_PA_X1", 3, 3, x1, 1, "", {"Torva_PA_X1_01_0_0_0_0.hdf"}}},
         {{"Torva.PA", "Not Loaded", "No Change", 3, 0, 1}}},
        {"newer local-folder copy replaces the factory copy",
         amp("", x1 + "\n", "Torva_PA_X1_1_0_0_1_0.hdf\n"),
         {{"Torva_PA_X1", 3, 3, "Torva_PA_X1_1_0_0_1_0.hdf", 2, "", {x1}}},
         {{"Torva.PA", "Not Loaded", "No Change", 3, 0, 1}}},
        {"older local-folder copy loses to the factory copy",
         amp("", "Torva_PA_X1_2_0_0_0_0.hdf\n", x1 + "\n"),
         {{"Torva_PA_X1", 3, 3, "Torva_PA_X1_2_0_0_0_0.hdf", 1, "", {x1}}},
         {{"Torva.PA", "Not Loaded", "No Change", 3, 0, 1}}},
        {"a factory duplicate is dropped, CR LF manifest lines ignored",
         amp("", x1 + "\n" + x1 + "\nTorva_PA_X2_1_0_0_0_0.hdf\r\n", ""),
         {{"Torva_PA_X1", 3, 3, x1, 1, "", {}}},
         {{"Torva.PA", "Not Loaded", "No Change", 3, 0, 1}}},
        {"a local-only file makes a loaded row updatable",
         amp(x1 + "\r\n", x1 + "\nTorva_PA_X2_1_0_0_0_0.hdf\n", ""),
         {{"Torva_PA_X1", 0, 0, x1, 1, x1, {}},
          {"Torva_PA_X2", 3, 3, "Torva_PA_X2_1_0_0_0_0.hdf", 1, "", {}}},
         {{"Torva.PA", "Has Update", "Will Update", 1, 2, 2}}},
        {"rows by brand and series",
         amp("Veyra_Line_L1_1_0_0_0_0.hdf\r\n",
             "Veyra_Line_L1_1_0_0_0_0.hdf\nVeyra_Line_L2_1_0_0_0_0.hdf\nTorva_PA_X1_1_0_0_0_0.hdf\n", ""),
         {},
         {{"Torva.PA", "Not Loaded", "No Change", 3, 0, 1},
          {"Veyra.Line", "Has Update", "Will Update", 1, 2, 2}}},
        {"the custom row is loaded and always applied",
         amp("", "Custom_Custom_Any_1_0_0_0_0.hdf\n", ""),
         {{"Custom_Custom_Any", 3, 3, "Custom_Custom_Any_1_0_0_0_0.hdf", 1, "", {}}},
         {{"Custom.Custom", "Loaded", "No Change", 2, 2, 1}}},
        {"names that could leave their folder are ignored",
         amp("../../" + x1 + "\r\nAmplifierData/" + x1 + "\r\n/" + x1 + "\r\n226 Transfer complete\r\n",
             "../" + x1 + "\n", "..\\" + x1 + "\n"),
         {},
         {}},
    };

    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryIndex index;
        load(index, c.listings);

        index.rebuildFileIndex();
        index.markFileStatuses(Rule::Full);
        if (!c.files.empty()) {
            EXPECT_EQ(c.files.size(), index.files().size());
        }
        for (const FileExpect& f : c.files)
            expectFile(index, f, f.statusFull, "full rule");

        // Rebuilt so that the second rule starts from fresh files and not from the statuses the
        // full rule left.
        index.rebuildFileIndex();
        index.markFileStatuses(Rule::PushOnly);
        for (const FileExpect& f : c.files)
            expectFile(index, f, f.statusPushOnly, "push rule");
        // Formed after the push rule, so the states and actions checked below belong to that rule
        // and not to the full one.
        index.formRows();

        const LibraryIndex::RowMap& rows = index.tuningEntries();
        // Must stop the case here, because the iterator below advances once per expected row and
        // would run past the end of a shorter map.
        ASSERT_EQ(c.rows.size(), rows.size());
        // The rows are walked in key order, so the table has to list them that way, "Torva.PA"
        // before "Veyra.Line".
        auto row = rows.begin();
        for (const RowExpect& r : c.rows) {
            SCOPED_TRACE(r.key);
            EXPECT_EQ(r.key, row->first);
            EXPECT_EQ(r.state, row->second.state);
            EXPECT_EQ(r.action, row->second.action);
            EXPECT_EQ(r.stateText, tuningStateName(row->second.state));
            // The text depends on both numbers: action 2 reads "Will Update" for a row with an
            // update but "No Change" for a loaded one, as the custom row shows.
            EXPECT_EQ(r.actionText, tuningActionName(row->second.state, row->second.action));
            EXPECT_EQ(r.files, row->second.files.size());
            EXPECT_TRUE(row->second.isAmplifierData());
            ++row;
        }
        if (c.files.empty() && c.rows.empty()) {
            EXPECT_TRUE(index.files().empty());
        }
    }
}

TEST(LibraryIndex, RebuildDropsRowsAndFiles)
{
    // Rows hold plain pointers to the files of their index. A member-wise copy would leave the new
    // rows pointing into the old index, so copying must not compile.
    static_assert(!std::is_copy_constructible_v<LibraryIndex> && !std::is_copy_assignable_v<LibraryIndex>,
                  "rows would point into the copied-from index");
    LibraryIndex index;
    index.setListing(kFactoryAmp, "Torva_PA_X1_1_0_0_0_0.hdf\n");
    index.rebuildFileIndex();
    index.formRows();
    ASSERT_EQ(1u, index.tuningEntries().size());
    {
        // A moved index keeps its rows pointing at its own files.
        LibraryIndex moved(std::move(index));
        ASSERT_EQ(1u, moved.tuningEntries().size());
        // Compares addresses, not contents: the row must point at the very file that the moved
        // index now owns.
        EXPECT_EQ(&moved.files().begin()->second, moved.tuningEntries().begin()->second.files.at(0));
        // Moved back because the rest of the test goes on with index, which was left moved-from
        // above.
        index = std::move(moved);
    }

    index.setListing(kFactoryAmp, "Veyra_Line_L1_1_0_0_0_0.hdf\n");
    index.rebuildFileIndex();
    // The rebuild replaces the files the old rows pointed at, so those rows have to go at once and
    // not wait for the next formRows.
    EXPECT_TRUE(index.tuningEntries().empty());
    ASSERT_EQ(1u, index.files().size());
    EXPECT_EQ("Veyra_Line_L1", index.files().begin()->first.baseName);

    index.formRows();
    index.clearRows();
    EXPECT_TRUE(index.tuningEntries().empty());
    index.setListing(99, "Torva_PA_X1_1_0_0_0_0.hdf\n"); // outside the table: ignored
    // Reading a slot outside the table gives an empty text, just like a slot that was not set.
    EXPECT_EQ("", index.listing(99));
    index.clearListings();
    EXPECT_EQ("", index.listing(kFactoryAmp));
}

TEST(LibraryIndex, CloudRecordsJoinTheIndex)
{
    LibraryIndex index;
    index.setListing(kFactoryAmp, "Torva_PA_X1_1_0_0_0_0.hdf\n");
    index.setListing(kUnitAmp, "Torva_PA_X1_1_0_0_0_0.hdf\r\nTorva_PA_X9_1_0_0_0_0.hdf\r\n");
    // Versions 2, 10 and 3 of one file are given out of order, so that neither the last line nor
    // the highest text happens to be the newest by number.
    index.setListing(kCloudAmp,
                     "Torva_PA_X1_1_0_0_0_2.hdf\nTorva_PA_X1_1_0_0_0_10.hdf\nTorva_PA_X1_1_0_0_0_3.hdf\n"
                     "Torva_PA_Y1_3_0_0_0_0.hdf\n../Torva_PA_Z1_1_0_0_0_0.hdf\n");
    index.setListing(kCloudSpk, "Veyra_Line_L1_1_0_0_0_0.hdf\nVeyra_Line_L2_1_0_0_0_0.hdf\r\n");
    index.rebuildFileIndex();
    index.markFileStatuses(Rule::Full);
    ASSERT_EQ(2u, index.files().size()); // cloud listings are not part of a rebuild

    index.indexCloudFiles();
    const LibraryIndex::FileMap& files = index.files();
    // The two files from before, plus the amplifier and the speaker file known from the cloud
    // alone; the name with "../" adds nothing.
    ASSERT_EQ(4u, files.size());

    const TuningFile& x1 = files.at({"Torva_PA_X1", FileRecord::kAmplifierData});
    ASSERT_TRUE(x1.cloudRecord);
    EXPECT_EQ("Torva_PA_X1_1_0_0_0_10.hdf", x1.cloudRecord->fullName);
    EXPECT_EQ(FileRecord::kSourceCloud, x1.cloudRecord->source);
    EXPECT_EQ("Torva_PA_X1_1_0_0_0_0.hdf", x1.localRecord->fullName);
    // The cloud's version 10 is newer than both other copies, yet the status still compares just
    // the computer with the unit.
    EXPECT_EQ(TuningFile::kStatusNone, x1.status);
    // Older cloud versions are passed over and not recorded as superseded, unlike older copies on
    // the unit.
    EXPECT_TRUE(x1.superseded.empty());

    EXPECT_EQ(TuningFile::kStatusUnitOnly, files.at({"Torva_PA_X9", FileRecord::kAmplifierData}).status); // untouched

    // A file first met in the cloud gets an entry whose other records are empty, so code walking
    // the files cannot count on a local or unit record.
    const TuningFile& y1 = files.at({"Torva_PA_Y1", FileRecord::kAmplifierData});
    EXPECT_EQ(FileRecord::kAmplifierData, y1.kind);
    EXPECT_FALSE(y1.localRecord);
    EXPECT_FALSE(y1.unitRecord);
    EXPECT_EQ("Torva_PA_Y1_3_0_0_0_0.hdf", y1.cloudRecord->fullName);

    const TuningFile& l1 = files.at({"Veyra_Line_L1", FileRecord::kSpeakerTuning});
    EXPECT_EQ(FileRecord::kSpeakerTuning, l1.kind);
    EXPECT_EQ(FileRecord::kSpeakerTuning, l1.cloudRecord->kind);
    EXPECT_EQ(0u, files.count({"Veyra_Line_L2", FileRecord::kSpeakerTuning})); // the cloud "Manifest" keeps its CR
}

TEST(LibraryIndex, ASpeakerTuningAndAmplifierDataOfOneBaseNameAreTwoFiles)
{
    // The unit's only copy of the amplifier data, and a speaker tuning of the
    // same base name that is newer than anything on the unit.
    LibraryIndex index;
    // Keyed by base name alone, the three listings would merge into one file: the unit's amplifier
    // data would look outdated by the speaker tuning and could be replaced by it.
    index.setListing(kUnitAmp, "Veyra_Twin_T1_1_0_0_0_0.hdf\r\n");
    index.setListing(kLocalSpk, "Veyra_Twin_T1_1_0_0_0_1.hdf\n");
    index.setListing(kCloudAmp, "Veyra_Twin_T1_1_0_0_0_5.hdf\n");
    index.rebuildFileIndex();
    index.markFileStatuses(Rule::Full);
    index.indexCloudFiles();

    const LibraryIndex::FileMap& files = index.files();
    ASSERT_EQ(2u, files.size());
    const TuningFile& amplifier = files.at({"Veyra_Twin_T1", FileRecord::kAmplifierData});
    EXPECT_EQ(FileRecord::kAmplifierData, amplifier.kind);
    EXPECT_EQ(TuningFile::kStatusUnitOnly, amplifier.status); // fetched, never deleted
    EXPECT_EQ("Veyra_Twin_T1_1_0_0_0_0.hdf", amplifier.unitRecord->fullName);
    EXPECT_EQ("Veyra_Twin_T1_1_0_0_0_5.hdf", amplifier.cloudRecord->fullName);
    EXPECT_FALSE(amplifier.localRecord);
    const TuningFile& speaker = files.at({"Veyra_Twin_T1", FileRecord::kSpeakerTuning});
    EXPECT_EQ(FileRecord::kSpeakerTuning, speaker.kind);
    EXPECT_EQ(TuningFile::kStatusLocalOnly, speaker.status); // its upload deletes nothing on the unit
    EXPECT_FALSE(speaker.unitRecord);
    // The cloud record belongs to the amplifier data and must not spill over to the speaker tuning
    // of the same base name.
    EXPECT_FALSE(speaker.cloudRecord);
    for (const auto& entry : files)
        EXPECT_TRUE(entry.second.superseded.empty());
}

TEST(LibraryIndex, LeftoverUploadsAreNoCopiesAndAreFoundForDeletion)
{
    LibraryIndex index;
    // A leftover counts when the text before ".kx9part" is an equipment name, so "notes.txt" and
    // the bare ending are left out. The unit's own folder in front is taken off, but "../" rules
    // the line out, because these names are meant for deletion.
    index.setListing(kUnitSpk, "Veyra_Twin_T1_1_0_0_0_1.hdf.kx9part\r\nVeyra_Twin_T1_1_0_0_0_0.hdf\r\n"
                               "notes.txt.kx9part\r\n.kx9part\r\n../Veyra_Twin_T1_1_0_0_0_1.hdf.kx9part\r\n"
                               "SpeakerTunings/Veyra_Twin_T1_1_0_0_0_2.hdf.kx9part\r\n"); // the folder before the name
    index.setListing(kUnitAmp, "Torva_PA_X1_1_0_0_0_0.hdf.kx9part\r\n");
    index.setListing(kLocalSpk, "Torva_Arc_A12_2_0_0_0_1.hdf.kx9part\n"); // the computer's are not the unit's
    index.rebuildFileIndex();
    // A partial upload must not stand for a copy: version 1 is only a leftover here, so the whole
    // version 0 remains the unit's record.
    ASSERT_EQ(1u, index.files().size());
    EXPECT_EQ("Veyra_Twin_T1_1_0_0_0_0.hdf",
              index.files().at({"Veyra_Twin_T1", FileRecord::kSpeakerTuning}).unitRecord->fullName);
    // The kind goes with the name, as it decides the folder to delete from. Speaker leftovers come
    // first, then amplifier ones, each in listing order.
    const std::vector<std::pair<int, std::string>> expected = {
        {FileRecord::kSpeakerTuning, "Veyra_Twin_T1_1_0_0_0_1.hdf.kx9part"},
        {FileRecord::kSpeakerTuning, "Veyra_Twin_T1_1_0_0_0_2.hdf.kx9part"},
        {FileRecord::kAmplifierData, "Torva_PA_X1_1_0_0_0_0.hdf.kx9part"}};
    EXPECT_EQ(expected, index.leftoverUploads());
}

TEST(TuningEntry, TextsAndKind)
{
    const char* const states[] = {"?", "Has Update", "Loaded", "Not Loaded", "Broken on the unit", "?"};
    // Indexed by state, then by action + 1, so the first column is action -1. For example, state 4
    // with action 1 is column 2, "Will Remove Broken". The outer rows and columns hold values
    // outside the known range, which must give "?".
    const char* const actions[6][5] = {
        {"?", "?", "?", "?", "?"},
        {"?", "No Change", "Will Remove", "Will Update", "?"},
        {"?", "No Change", "Will Remove", "No Change", "?"},
        {"?", "No Change", "No Change", "Will Load", "?"},
        {"?", "No Change", "Will Remove Broken", "Will Update", "?"},
        {"?", "?", "?", "?", "?"},
    };
    for (int state = 0; state <= 5; ++state) {
        EXPECT_EQ(states[state], tuningStateName(state));
        for (int action = -1; action <= 3; ++action)
            EXPECT_EQ(actions[state][action + 1], tuningActionName(state, action)) << state << action;
    }
    EXPECT_EQ("?", tuningStateName(-1));

    TuningEntry row("Torva", "PA");
    EXPECT_EQ(0, row.state);
    EXPECT_EQ(0, row.action);
    // A row without files counts as amplifier data; one speaker tuning among the files is enough
    // to change that, as the last check shows.
    EXPECT_TRUE(row.isAmplifierData());
    const TuningFile ampFile(FileRecord::kAmplifierData);
    const TuningFile speakerFile(FileRecord::kSpeakerTuning);
    // The row stores addresses only, so the two files must stay alive while it is asked about
    // them.
    row.files = {&ampFile};
    EXPECT_TRUE(row.isAmplifierData());
    row.files = {&ampFile, &speakerFile};
    EXPECT_FALSE(row.isAmplifierData());
}

// Speaker tunings are grouped by the XML inside each file, read from the root the
// copy was listed under: factory copies from the resource root, others from the
// writable root.
class SpeakerRows : public ::testing::Test {
protected:
    // Can be called again within a test to start from empty folders, which the broken-copy cases
    // do.
    void SetUp() override
    {
        // Process id and test name make the folder unique, so tests running at the same time do
        // not delete each other's files.
        base_ = fs::temp_directory_path() /
                ("kx9-library-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id, or an earlier call, may have
        // left.
        fs::remove_all(base_);
        fs::create_directories(base_ / "resource" / "SpeakerTunings");
        fs::create_directories(base_ / "writable" / "SpeakerTunings");
    }
    void TearDown() override { fs::remove_all(base_); }

    // Copies a fixture under its own name into the speaker folder of "resource" or "writable". The
    // copy throws when the fixture is missing or already placed, which fails the test.
    void place(const std::string& root, const std::string& name)
    {
        fs::copy_file(fs::path(KX9_SOURCE_DIR) / "tests/wizard/fixtures/hdf" / name,
                      base_ / root / "SpeakerTunings" / name);
    }

    fs::path base_;
};

TEST_F(SpeakerRows, GroupedByBrandAndSeriesFromTheFile)
{
    place("resource", "Veyra_Point_P8_1_2_0_0_7.hdf"); // scrambled
    place("resource", "Custom_Custom_C1_1_0_0_0_0.hdf");
    place("writable", "Torva_Arc_A12_2_0_0_0_1.hdf");
    place("writable", "Torva_Arc_A15_2_0_0_0_1.hdf");
    place("writable", "Veyra_Solo_S1_1_0_0_0_0.hdf");
    place("writable", "Veyra_Blank_B1_1_0_0_0_0.hdf");
    // Under the wrong root for its listing: must not be found.
    place("resource", "Veyra_Long_L1_1_0_0_0_0.hdf");

    LibraryIndex index;
    // One root is given without a closing slash and one with it; both must come back with exactly
    // one, because folder names are appended directly.
    index.setRoots((base_ / "writable").string(), (base_ / "resource").string() + "/");
    EXPECT_EQ((base_ / "writable").string() + "/", index.writableRoot());
    EXPECT_EQ((base_ / "resource").string() + "/", index.resourceRoot());
    // The last name has no file behind it under either root, so there is no brand to read and it
    // must not form a row.
    index.setListing(kFactorySpk, "Veyra_Point_P8_1_2_0_0_7.hdf\nCustom_Custom_C1_1_0_0_0_0.hdf\n"
                                  "Veyra_Gone_G1_1_0_0_0_0.hdf\n");
    index.setListing(kLocalSpk, "Torva_Arc_A12_2_0_0_0_1.hdf\nTorva_Arc_A15_2_0_0_0_1.hdf\n"
                                "Veyra_Solo_S1_1_0_0_0_0.hdf\nVeyra_Blank_B1_1_0_0_0_0.hdf\n"
                                "Veyra_Long_L1_1_0_0_0_0.hdf\n");
    // The first name equals the factory version, and the second is one step older than the local
    // folder's, which makes that file an update.
    index.setListing(kUnitSpk, "Veyra_Point_P8_1_2_0_0_7.hdf\r\nTorva_Arc_A12_2_0_0_0_0.hdf\r\n");
    index.rebuildFileIndex();
    index.markFileStatuses(Rule::PushOnly);
    index.formRows();

    struct Row {
        std::string key, brand, series;
        int state, action;
        std::size_t files;
    };
    // In key order, so "Veyra." comes before "Veyra.Point". The custom row is loaded with action 2
    // although its file is not on the unit. The row "Torva.Arc" joins one newer and one missing
    // file, and so counts as an update of two files.
    const Row expected[] = {
        {"Custom.Custom", "Custom", "Custom", 2, 2, 1},
        {"Torva.Arc", "Torva", "Arc", 1, 2, 2}, // A12 newer locally, A15 local only
        {"Veyra.", "Veyra", "", 3, 0, 1},       // a brand without series
        {"Veyra.Point", "Veyra", "Point", 2, 0, 1},
    };
    const LibraryIndex::RowMap& rows = index.tuningEntries();
    ASSERT_EQ(std::size(expected), rows.size());
    auto row = rows.begin();
    for (const Row& r : expected) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.key, row->first);
        EXPECT_EQ(r.brand, row->second.brand);
        EXPECT_EQ(r.series, row->second.series);
        EXPECT_EQ(r.state, row->second.state);
        EXPECT_EQ(r.action, row->second.action);
        EXPECT_EQ(r.files, row->second.files.size());
        EXPECT_FALSE(row->second.isAmplifierData());
        ++row;
    }
    // The blank tuning, the missing file and the one under the wrong root join no row.
    for (const auto& r : rows)
        for (const TuningFile* file : r.second.files)
            EXPECT_TRUE(file->localRecord->baseName != "Veyra_Blank_B1" &&
                        file->localRecord->baseName != "Veyra_Gone_G1" &&
                        file->localRecord->baseName != "Veyra_Long_L1")
                << file->localRecord->baseName;
}

// Copies that fail the check count as absent: the next newest whole copy of
// the same place stands for the file, and the rows and statuses plan what
// they would without the broken one. Amplifier data, whose rows come from
// the names, in real files under both roots.
class BrokenCopies : public SpeakerRows {
protected:
    void SetUp() override
    {
        // Must run first, since it deletes the whole base folder; folders created before it would
        // be lost.
        SpeakerRows::SetUp();
        fs::create_directories(base_ / "resource" / "AmpData");
        fs::create_directories(base_ / "writable" / "AmpData");
    }
    // An equipment file of that name, whole or with a byte of its payload changed.
    void file(const std::string& root, const std::string& name, bool whole)
    {
        // The name goes into the check value, so the file is whole only under this very name.
        // Header and payload make 205 bytes, and index 100 below therefore lies in the payload.
        std::string bytes = kx9test::equipmentFileBytes(name, std::string(200, 'p'));
        if (!whole)
            bytes[100] ^= 0x01;
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the index reads the file.
        std::ofstream(base_ / root / "AmpData" / name, std::ios::binary) << bytes;
    }
};

TEST_F(BrokenCopies, CountAsAbsent)
{
    const std::string v1 = "Torva_PA_X1_1_0_0_0_1.hdf";
    const std::string v2 = "Torva_PA_X1_1_0_0_0_2.hdf";
    const std::string v3 = "Torva_PA_X1_1_0_0_0_3.hdf";
    const std::string other = "Torva_PA_X2_1_0_0_0_0.hdf";
    struct Copy {
        std::string root; // "resource", "writable" or "unit"
        std::string name;
        bool whole;
    };
    struct Case {
        const char* what;
        std::vector<Copy> copies;
        std::string local, unit; // the records that stand for X1 (empty: none)
        // The computer's copies come before the unit's, hence v2, v1, v2 when every copy is
        // broken.
        std::vector<std::string> broken;
        int status;
        int state; // of the row "Torva.PA"; -1: no row
        std::size_t files;
    };
    // Two cases differ in one step. With version 3 unreadable and 1 whole on the unit, the local
    // version 2 is newer than the whole copy but older than the broken one, so the row says broken
    // on the unit. With version 2 unreadable and a local version 3, the upload would become the
    // newest copy, so the row offers the update. The file's status is "local newer" in both, as it
    // compares whole copies only.
    const Case cases[] = {
        {"the newest local copy broken, an older one whole",
         {{"writable", v2, false}, {"writable", v1, true}, {"unit", v1, true}},
         v1, v1, {v2}, TuningFile::kStatusNone, TuningEntry::kStateLoaded, 1},
        {"the factory's copy broken, the local folder's of that version whole",
         {{"resource", v1, false}, {"writable", v1, true}},
         v1, "", {v1}, TuningFile::kStatusLocalOnly, TuningEntry::kStateNotLoaded, 1},
        {"the local folder's newer copy broken, the factory's whole",
         {{"resource", v1, true}, {"writable", v2, false}, {"unit", v1, true}},
         v1, v1, {v2}, TuningFile::kStatusNone, TuningEntry::kStateLoaded, 1},
        // No whole copy of the unit's newest version exists: the row says so
        // rather than offer an update that would leave the broken copy newest.
        {"the unit's newest copy found unreadable",
         {{"writable", v2, true}, {"unit", v3, false}, {"unit", v1, true}},
         v2, v1, {v3}, TuningFile::kStatusLocalNewer, TuningEntry::kStateBrokenOnUnit, 1},
        {"the unit's newest copy found unreadable, a newer whole one on the computer",
         {{"writable", v3, true}, {"unit", v2, false}, {"unit", v1, true}},
         v3, v1, {v2}, TuningFile::kStatusLocalNewer, TuningEntry::kStateHasUpdate, 1},
        {"the unit's only copy found unreadable",
         {{"writable", v1, true}, {"unit", v1, false}},
         v1, "", {v1}, TuningFile::kStatusLocalOnly, TuningEntry::kStateNotLoaded, 1},
        // Nothing whole anywhere: the row still tells of the file.
        {"every copy broken",
         {{"writable", v2, false}, {"writable", v1, false}, {"unit", v2, false}},
         "", "", {v2, v1, v2}, TuningFile::kStatusNone, TuningEntry::kStateUnreadable, 1},
        // A file with no whole copy counts for nothing beside a whole one.
        {"every copy broken, beside another file of the row",
         {{"writable", v1, false}, {"writable", other, true}, {"unit", other, true}},
         "", "", {v1}, TuningFile::kStatusNone, TuningEntry::kStateLoaded, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has called this once for the test; without the repeat, files of one case
        // would still lie there for the next.
        SetUp(); // empty folders again
        LibraryIndex index;
        index.setRoots((base_ / "writable").string(), (base_ / "resource").string());
        std::array<std::string, 8> listings;
        for (const Copy& copy : c.copies) {
            const int slot = copy.root == "unit" ? kUnitAmp : copy.root == "resource" ? kFactoryAmp : kLocalAmp;
            listings[static_cast<std::size_t>(slot)] += copy.name + "\n";
            // Unit copies have no file in these folders, so their verdict is handed to the index
            // directly, while the computer's copies are written to disk and judged by their bytes.
            if (copy.root == "unit")
                index.noteUnitCopy(FileRecord::kAmplifierData, copy.name, copy.whole);
            else
                file(copy.root, copy.name, copy.whole);
        }
        load(index, listings);
        index.rebuildFileIndex();
        // Needs the records made by the rebuild, and must come before the marking, which would
        // otherwise compare versions of copies that are about to drop out.
        index.setAsideBrokenCopies();
        index.markFileStatuses(Rule::PushOnly);
        index.formRows();

        // The file must stay in the index even when no whole copy is left, or at() would throw
        // here.
        const TuningFile& x1 = index.files().at({"Torva_PA_X1", FileRecord::kAmplifierData});
        EXPECT_EQ(c.local, x1.localRecord ? x1.localRecord->fullName : "");
        EXPECT_EQ(c.unit, x1.unitRecord ? x1.unitRecord->fullName : "");
        std::vector<std::string> broken;
        for (const FileRecord& record : x1.broken)
            broken.push_back(record.fullName);
        EXPECT_EQ(c.broken, broken);
        // A broken copy must not be listed as superseded too, or it would be counted twice.
        for (const FileRecord& record : x1.superseded)
            EXPECT_EQ(broken.end(), std::find(broken.begin(), broken.end(), record.fullName)) << record.fullName;
        EXPECT_EQ(c.status, x1.status);
        // Asserted first, so that a missing row fails with a message before at() can throw.
        ASSERT_EQ(1u, index.tuningEntries().count("Torva.PA"));
        const TuningEntry& row = index.tuningEntries().at("Torva.PA");
        EXPECT_EQ(c.state, row.state);
        // Counts the files of the row and not their copies: a file with three broken copies still
        // counts as one.
        EXPECT_EQ(c.files, row.files.size());
    }
}

} // namespace
