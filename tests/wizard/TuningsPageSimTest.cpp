// The Manage Tunings page end to end: the wizard screen in the main scene, the
// program's factory library, a writable folder holding the user's own files,
// the unit's equipment folders behind the FTP test server and a cloud store
// behind the HTTP test server. The page's jobs run only through the wizard's
// ticks, as in the program. Whatever the page decides, no user's file may go
// missing: a copy leaves a place only when the same file, or a newer version
// of it, is kept elsewhere.

#include "tests/widgets/TableTestKit.h"
#include "tests/wizard/FrameTimes.h"
#include "tests/wizard/WizardStage.h"

#include "servers/ServerProcess.h"
#include "shell/MenuBarLayer.h"
#include "wizard/LibraryFolders.h"
#include "wizard/LibraryIndex.h"
#include "wizard/TuningEntry.h"

#include "widgets/FilterTable.h"
#include "widgets/KX9MessageBox.h"
#include "widgets/NamedDefinition.h"
#include "widgets/TuningLibrary.h"
#include "widgets/TuningsTable.h"

#include "framework/CCString.h"

#include <algorithm>
#include <boost/crc.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

using namespace kx9test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

const std::string kA12 = "Torva_Arc_A12_2_0_0_0_1.hdf";
const std::string kA15 = "Torva_Arc_A15_2_0_0_0_1.hdf";
const std::string kP8Old = "Veyra_Point_P8_1_2_0_0_7.hdf";
const std::string kP8New = "Veyra_Point_P8_1_2_0_0_8.hdf";
const std::string kT1 = "Veyra_Twin_T1_1_0_0_0_0.hdf";
const std::string kT12Old = "Halvard_Tarn_T12_1_0_0_0_5.hdf";
const std::string kT12 = "Halvard_Tarn_T12_1_0_0_0_6.hdf";
const std::string kCustom = "Custom_Custom_FullRange_1_0_0_0_0.hdf"; // factory, always applied

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class TuningsPage : public WizardStage {
protected:
    TuningsPage()
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            ::unsetenv(name);
        for (const char* folder : {"unit/SpeakerTunings", "unit/AmplifierData", "SpeakerTunings", "AmpData",
                                   "cloud/tl-speaker-tunings", "cloud/tl-amplifier-data"})
            fs::create_directories(dir.file(folder));
        put("cloud/tl-speaker-tunings/Manifest", {});
        put("cloud/tl-amplifier-data/Manifest", {});
    }
    ~TuningsPage() override
    {
        library().setUnitAddressSource({});
        library().setCloudHost(LibraryFolders::kDefaultCloudHost);
    }

    static FTPFileManager& library() { return FTPFileManager::instance(); }

    void startPeers()
    {
        unit = ServerProcess::ftp(dir.file("unit"), dir.file("ftp.log"), 21, "", dir.file("ftp.faults"));
        cloud = ServerProcess::http(dir.file("cloud"), dir.file("http.log"));
        library().setUnitAddressSource([address = unit->address()] { return address; });
        library().setCloudHost(cloud->hostPort());
    }

    static Bytes fixture(const std::string& name)
    {
        return readFile(std::string(KX9_SOURCE_DIR) + "/tests/wizard/fixtures/hdf/" + name);
    }
    // Bytes of a file whose content nobody reads.
    static Bytes filler(const std::string& name) { return Bytes(name.rbegin(), name.rend()); }
    // A whole equipment file of that name around the plain payload of the
    // fixture tuning of the same model: the check value is made for the name.
    static Bytes whole(const std::string& name)
    {
        return equipmentFile(name, readFile(std::string(KX9_SOURCE_DIR) + "/tests/wizard/fixtures/hdf/plain/" + name));
    }
    static Bytes equipmentFile(const std::string& name, const Bytes& payload)
    {
        boost::crc_32_type crc;
        crc.process_bytes(name.data(), name.size());
        crc.process_bytes(payload.data(), payload.size());
        Bytes bytes(5 + payload.size(), '\0');
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(1 + i)] = static_cast<char>(crc.checksum() >> (24 - 8 * i));
        std::copy(payload.begin(), payload.end(), bytes.begin() + 5);
        return bytes;
    }
    void put(const std::string& relative, const Bytes& bytes)
    {
        std::ofstream out(dir.file(relative), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes read(const std::string& relative) { return readFile(dir.file(relative)); }
    bool exists(const std::string& relative) { return fs::exists(dir.file(relative)); }
    std::set<std::string> names(const std::string& folder)
    {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir.file(folder)))
            out.insert(entry.path().filename().string());
        return out;
    }

    static std::vector<std::string> rowNames(TableDataSource& rows)
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < rows.size(); ++i)
            out.push_back(static_cast<NamedDefinition&>(rows.definitionAt(i)).name);
        return out;
    }
    TuningsTable* tunings() { return control<TuningsTable>("TuningsTable"); }
    FilterTable* filter() { return control<FilterTable>("FilterTable"); }
    std::string status() const
    {
        const auto* title = wizard()->statusBox()->getTitleForState(cocos2d::extension::CCControlStateNormal);
        return title != nullptr ? title->getCString() : "";
    }
    bool visible(const char* id) const
    {
        auto* node = control<cocos2d::CCNode>(id);
        return node != nullptr && node->isVisible();
    }
    std::string title(const char* id) const
    {
        auto* button = control<KX9ControlButton>(id);
        const auto* text =
            button != nullptr ? button->getTitleForState(cocos2d::extension::CCControlStateNormal) : nullptr;
        return text != nullptr ? text->getCString() : "";
    }
    // Frames until the library's job has ended and the page has seen it; the
    // status texts shown meanwhile, in order, without repeats.
    std::vector<std::string> untilIdle()
    {
        std::vector<std::string> shown;
        const bool idle = framesUntil(
            [&] {
                if (wizard() != nullptr && wizard()->pageState() == 102 && wizard()->statusBox()->isVisible() &&
                    (shown.empty() || shown.back() != status()))
                    shown.push_back(status());
                return !library().isBusy() && wizard() != nullptr && !wizard()->busyShown();
            },
            std::chrono::milliseconds(30000));
        EXPECT_TRUE(idle);
        return shown;
    }
    // Applies the rows' actions from the page and waits until the page has
    // given way to the set-up menu.
    void applyFromThePage()
    {
        ASSERT_TRUE(press("MenuApply"));
        untilIdle();
        ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == 104; }));
    }
    // Opens the page as the set-up menu does and waits for its scan.
    std::vector<std::string> scanFromTheMenu()
    {
        open(104);
        EXPECT_TRUE(press("SetupManageTunings"));
        EXPECT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == 102; }));
        return untilIdle();
    }
    void selectRow(const std::string& key)
    {
        TableDataSource& rows = tunings()->rows();
        const std::vector<std::string> keys = rowNames(rows);
        const auto it = std::find(keys.begin(), keys.end(), key);
        ASSERT_NE(keys.end(), it) << key;
        rows.select(static_cast<int>(it - keys.begin()));
        ASSERT_TRUE(framesUntil([&] { return wizard()->selectedTuning() == key; }));
    }
    const TuningEntry& row(const std::string& key) { return library().tuningEntries().at(key); }
    // What the tunings table shows in its first row.
    std::vector<std::string> firstRowTexts()
    {
        cocos2d::CCNode* cell = tunings()->table()->view()->cellAtIndex(0);
        return cell != nullptr ? kx9test::cellTexts(cell, 4) : std::vector<std::string>{};
    }
    // The rows of one brand only, as the filter shows them.
    void filterBrand(const std::string& brand)
    {
        const std::vector<std::string> brands = rowNames(filter()->rows());
        const auto it = std::find(brands.begin(), brands.end(), brand);
        ASSERT_NE(brands.end(), it) << brand;
        filter()->rows().select(static_cast<int>(it - brands.begin()));
        ASSERT_TRUE(framesUntil([&] { return wizard()->brandFilter() == brand; }));
    }

    static Bytes text(const std::string& t) { return Bytes(t.begin(), t.end()); }
    std::vector<std::string> log(const char* file, const std::string& prefix)
    {
        std::vector<std::string> lines;
        for (const std::string& line : readLines(dir.file(file)))
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    // Sets the row's action through its action buttons, as the user does.
    void mark(const std::string& key, const std::string& offer)
    {
        selectRow(key);
        for (const char* button : {"Action1", "Action2"})
            if (visible(button) && title(button) == offer) {
                ASSERT_TRUE(press(button));
                ASSERT_TRUE(framesUntil([&] { return wizard()->selectedTuning() == key; }));
                return;
            }
        FAIL() << key << " offers no " << offer;
    }
    // Waits until the page shows a stopped job; its status box headline.
    std::string untilStopped()
    {
        EXPECT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->errorShown(); },
                                std::chrono::milliseconds(30000)));
        return status();
    }
    // A speaker tuning that names its brand and series in its XML.
    static Bytes tuning(const std::string& name, const std::string& brand, const std::string& series)
    {
        return equipmentFile(name, text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Speaker Brand=\"" + brand +
                                         "\" Series=\"" + series + "\" Model=\"M1\"/>\n"));
    }

    std::unique_ptr<ServerProcess> unit;
    std::unique_ptr<ServerProcess> cloud;
};

TEST_F(TuningsPage, ScanShowsTheLibraryAndApplyKeepsEveryFile)
{
    // The unit: an older version of a factory tuning and two tunings of its
    // own, one of them newer than the user's copy on the computer.
    put("unit/SpeakerTunings/" + kT12Old, filler(kT12Old));
    put("unit/SpeakerTunings/" + kT1, fixture(kT1));
    put("unit/SpeakerTunings/" + kP8New, whole(kP8New));
    // The user's own files on the computer.
    put("SpeakerTunings/" + kA12, fixture(kA12));
    put("SpeakerTunings/" + kP8Old, fixture(kP8Old));
    startPeers();
    login();

    const std::vector<std::string> scan = scanFromTheMenu();
    ASSERT_FALSE(scan.empty());
    EXPECT_EQ("Initializing... 0%", scan.front());
    // The end of the job hides the box in the tick that shows its last text.
    for (const std::string& text : scan)
        EXPECT_EQ(0u, text.rfind("Initializing... ", 0)) << text;

    // The computer has the unit's files now; the user's older P8 gave way to
    // the unit's newer one only after that had arrived.
    EXPECT_EQ(fixture(kT1), read("SpeakerTunings/" + kT1));
    EXPECT_EQ(whole(kP8New), read("SpeakerTunings/" + kP8New));
    EXPECT_FALSE(exists("SpeakerTunings/" + kP8Old));
    EXPECT_EQ(fixture(kA12), read("SpeakerTunings/" + kA12));

    // The rows, without "Custom.Custom"; the filter offers Show All, Veyra, Torva, then the rest.
    const std::vector<std::string> keys = rowNames(tunings()->rows());
    EXPECT_THAT(keys, Not(Contains("Custom.Custom")));
    for (const char* key : {"Halvard.Tarn", "Torva.Arc", "Veyra.Point", "Veyra.Twin", "Brisca.Vellum"})
        EXPECT_THAT(keys, Contains(key));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    const std::vector<std::string> brands = rowNames(filter()->rows());
    ASSERT_GE(brands.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(brands.begin(), brands.begin() + 4),
                ElementsAre("Show All", "Veyra", "Torva", "Brisca"));
    for (const char* id : {"MenuBack", "MenuApply", "UpdateFromCloud", "TuningsTable", "FilterTable"})
        EXPECT_TRUE(visible(id)) << id;

    // What each row offers, and the user's choices.
    struct Offer {
        const char* key;
        int state;
        const char* action1;
        const char* action2; // empty: hidden
        int press;           // 0: none, 1 or 2: that button
        int action;          // the row's action afterwards
    };
    const Offer offers[] = {
        {"Halvard.Tarn", 1, "Don't Change", "Remove", 0, 2},
        {"Torva.Arc", 3, "Load", "", 1, 2},
        {"Veyra.Twin", 2, "Remove", "", 1, 1},
        {"Veyra.Point", 2, "Remove", "", 0, 0},
    };
    for (const Offer& o : offers) {
        SCOPED_TRACE(o.key);
        selectRow(o.key);
        EXPECT_EQ(o.state, row(o.key).state);
        EXPECT_TRUE(visible("Action1"));
        EXPECT_EQ(o.action1, title("Action1"));
        EXPECT_EQ(*o.action2 != '\0', visible("Action2"));
        if (*o.action2 != '\0') {
            EXPECT_EQ(o.action2, title("Action2"));
        }
        if (o.press != 0) {
            ASSERT_TRUE(press(o.press == 1 ? "Action1" : "Action2"));
        }
        EXPECT_EQ(o.action, row(o.key).action);
        // The offers follow the new action on the next tick.
        if (o.press != 0) {
            ASSERT_TRUE(framesUntil([&] { return wizard()->selectedTuning() == o.key; }));
            EXPECT_EQ("Don't Change", title("Action1"));
        }
    }

    // The table's cells read the rows through the library the manager installed.
    const auto twin = tuningLibrary().row("Veyra.Twin");
    ASSERT_TRUE(twin.has_value());
    EXPECT_EQ(1, twin->action);
    EXPECT_EQ(2, twin->state);
    EXPECT_EQ("Veyra", twin->brand);
    EXPECT_EQ("Twin", twin->series);
    EXPECT_FALSE(twin->amplifierData);
    const auto amplifier = tuningLibrary().row("Corvell.Q");
    ASSERT_TRUE(amplifier.has_value());
    EXPECT_TRUE(amplifier->amplifierData);
    const std::size_t rowCount = library().tuningEntries().size();
    EXPECT_FALSE(tuningLibrary().row("Nobody.Nothing").has_value());
    EXPECT_EQ(rowCount, library().tuningEntries().size());

    // Apply: the page shows the job, then the set-up menu.
    ASSERT_TRUE(press("MenuApply"));
    const std::vector<std::string> apply = untilIdle();
    ASSERT_FALSE(apply.empty());
    EXPECT_EQ("Applying Changes... 0%", apply.front());
    ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == 104; }));

    // On the unit: the loaded and updated files; the older T12 went only
    // after the new one had arrived; the removed T1 is still on the computer.
    EXPECT_EQ(fixture(kA12), read("unit/SpeakerTunings/" + kA12));
    EXPECT_EQ(readFile(std::string(KX9_SOURCE_DIR) + "/Resources/data/SpeakerTunings/" + kT12),
              read("unit/SpeakerTunings/" + kT12));
    EXPECT_FALSE(exists("unit/SpeakerTunings/" + kT12Old));
    EXPECT_FALSE(exists("unit/SpeakerTunings/" + kT1));
    EXPECT_EQ(fixture(kT1), read("SpeakerTunings/" + kT1));
    EXPECT_EQ(whole(kP8New), read("unit/SpeakerTunings/" + kP8New));
    EXPECT_EQ(fixture(kA12), read("SpeakerTunings/" + kA12));
    // Rows left at "No Change" stay off the unit.
    EXPECT_FALSE(exists("unit/SpeakerTunings/Orvane_Cairn_C6_1_3_0_0_0.hdf"));
}

// Copies that fail the check: on the unit a newer P8 cut under its final name
// beside the older whole one, on the computer newer amplifier data that a
// byte error broke. Each counts as absent, so a whole copy replaces it: the
// computer's P8 through the row's ordinary update, the unit's amplifier data
// fetched at the scan beside the broken file. Nothing broken is sent, and
// nothing is deleted that no whole copy replaced. Scanned and applied twice.
TEST_F(TuningsPage, ABrokenCopyIsReplacedThroughTheRowsOrdinaryActions)
{
    const std::string x4 = "Lumen_Power_X4_1_0_0_0_0.hdf";
    const std::string x4New = "Lumen_Power_X4_1_1_0_0_0.hdf";
    const Bytes newP8 = whole(kP8New);
    const Bytes x4Bytes = equipmentFile(x4, filler(x4));
    put("unit/SpeakerTunings/" + kP8Old, whole(kP8Old));
    put("unit/SpeakerTunings/" + kP8New, Bytes(newP8.begin(), newP8.begin() + static_cast<long>(newP8.size() / 2)));
    put("unit/AmplifierData/" + x4, x4Bytes);
    Bytes brokenX4New = equipmentFile(x4New, Bytes(3000, 'x'));
    brokenX4New[1500] ^= 0x10;
    put("SpeakerTunings/" + kP8New, newP8);
    put("AmpData/" + x4New, brokenX4New);
    const auto unitFiles = [&](const std::string& brand) {
        std::set<std::string> found;
        for (const char* folder : {"unit/SpeakerTunings", "unit/AmplifierData"})
            for (const std::string& name : names(folder))
                if (name.rfind(brand, 0) == 0)
                    found.insert(name);
        return found;
    };
    startPeers();
    login();

    scanFromTheMenu();
    // The unit's whole amplifier data is on the computer now; the broken
    // file stays, as nothing whole of its version exists.
    EXPECT_EQ(x4Bytes, read("AmpData/" + x4));
    EXPECT_EQ(brokenX4New, read("AmpData/" + x4New));
    struct Shown {
        const char* brand;
        std::vector<std::string> cells;
        const char* action1;
        const char* action2; // empty: hidden
    };
    const Shown scanned[] = {
        {"Veyra", {"SPK", "Veyra Point", "Has Update", "Will Update"}, "Don't Change", "Remove"},
        {"Lumen", {"AMP", "Lumen Power", "Loaded", "No Change"}, "Remove", ""},
    };
    const auto shows = [&](const Shown& row) {
        SCOPED_TRACE(row.brand);
        filterBrand(row.brand);
        EXPECT_TRUE(framesUntil([&] { return firstRowTexts() == row.cells; })) << ::testing::PrintToString(firstRowTexts());
        selectRow(rowNames(tunings()->rows()).front());
        EXPECT_TRUE(visible("Action1"));
        EXPECT_EQ(row.action1, title("Action1"));
        EXPECT_EQ(*row.action2 != '\0', visible("Action2"));
        if (*row.action2 != '\0') {
            EXPECT_EQ(row.action2, title("Action2"));
        }
    };
    for (const Shown& row : scanned)
        shows(row);

    // The row's own update replaces the broken copy and then deletes the older one.
    applyFromThePage();
    EXPECT_EQ(std::set<std::string>{kP8New}, unitFiles("Veyra"));
    EXPECT_EQ(newP8, read("unit/SpeakerTunings/" + kP8New));
    EXPECT_EQ(std::set<std::string>{x4}, unitFiles("Lumen"));

    // Again, as the user comes back: everything in step, nothing more sent.
    const std::size_t logged = readLines(dir.file("ftp.log")).size();
    scanFromTheMenu();
    const Shown rescanned[] = {
        {"Veyra", {"SPK", "Veyra Point", "Loaded", "No Change"}, "Remove", ""},
        {"Lumen", {"AMP", "Lumen Power", "Loaded", "No Change"}, "Remove", ""},
    };
    for (const Shown& row : rescanned)
        shows(row);
    applyFromThePage();
    EXPECT_EQ(std::set<std::string>{kP8New}, unitFiles("Veyra"));
    EXPECT_EQ(std::set<std::string>{x4}, unitFiles("Lumen"));
    EXPECT_EQ(brokenX4New, read("AmpData/" + x4New));
    const std::vector<std::string> log = readLines(dir.file("ftp.log"));
    for (auto line = log.begin() + static_cast<long>(logged); line != log.end(); ++line)
        for (const char* command : {"STOR", "DELE", "RNTO"})
            if (line->rfind(command, 0) == 0) {
                EXPECT_EQ(std::string::npos, line->find("Veyra")) << *line;
                EXPECT_EQ(std::string::npos, line->find("Lumen")) << *line;
            }
}

// A unit that refuses to delete a superseded copy: the scan ends with its
// rows, the diagnostic line names the file, and the next scan tries again.
// The user's "Remove" of the row, refused, fails the apply as before.
TEST_F(TuningsPage, ARefusedCleanUpLeavesThePageInUse)
{
    put("unit/SpeakerTunings/" + kP8Old, whole(kP8Old));
    put("unit/SpeakerTunings/" + kP8New, whole(kP8New));
    put("SpeakerTunings/" + kP8New, whole(kP8New));
    startPeers();
    writeFtpFaults(dir.file("ftp.faults"), {"refuse_delete " + kP8Old});
    login();
    const auto deletes = [&] {
        const std::vector<std::string> log = readLines(dir.file("ftp.log"));
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), "DELE SpeakerTunings/" + kP8Old));
    };

    for (std::size_t scanned = 1; scanned <= 2; ++scanned) {
        SCOPED_TRACE(scanned);
        ::testing::internal::CaptureStderr();
        scanFromTheMenu();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(wizard()->errorShown());
        EXPECT_NE(std::string::npos, said.find("SpeakerTunings/" + kP8Old)) << said;
        EXPECT_EQ(scanned, deletes());
        for (const char* id : {"MenuApply", "UpdateFromCloud", "TuningsTable", "FilterTable"})
            EXPECT_TRUE(visible(id)) << id;
        filterBrand("Veyra");
        EXPECT_TRUE(framesUntil([&] { return firstRowTexts() == std::vector<std::string>{"SPK", "Veyra Point", "Loaded", "No Change"}; }))
            << ::testing::PrintToString(firstRowTexts());
        EXPECT_EQ((std::set<std::string>{kP8Old, kP8New}), names("unit/SpeakerTunings"));
    }

    selectRow("Veyra.Point");
    ASSERT_EQ("Remove", title("Action1"));
    ASSERT_TRUE(press("Action1"));
    ASSERT_TRUE(press("MenuApply"));
    ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->errorShown(); },
                            std::chrono::milliseconds(30000)));
    EXPECT_EQ("Applying failed", status());
    EXPECT_EQ("The unit answered \"550 File in use.\". " + kP8Old + " was not deleted on the unit.",
              wizard()->statusLine());
    EXPECT_TRUE(exists("unit/SpeakerTunings/" + kP8Old));
    EXPECT_FALSE(exists("unit/SpeakerTunings/" + kP8New));
}

TEST_F(TuningsPage, UnitThatDoesNotAnswerFreezesThePageAndTouchesNoFile)
{
    put("SpeakerTunings/" + kA12, fixture(kA12));
    put("SpeakerTunings/" + kP8Old, fixture(kP8Old));
    startPeers();
    // Nothing listens for FTP there.
    library().setUnitAddressSource([] { return std::string("127.0.0.1"); });
    login();

    open(104);
    ASSERT_TRUE(press("SetupManageTunings"));
    ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->errorShown(); },
                            std::chrono::milliseconds(30000)));
    EXPECT_FALSE(library().isBusy());
    EXPECT_FALSE(library().errorFlag());
    EXPECT_TRUE(library().tuningEntries().empty());
    EXPECT_EQ("The scan failed", status());
    EXPECT_EQ("The unit cannot be reached. The unit's speaker tunings were not listed.", wizard()->statusLine());
    EXPECT_TRUE(wizard()->statusBox()->isVisible());
    for (const char* id : {"MenuApply", "UpdateFromCloud", "TuningsTable", "FilterTable", "Action1", "Action2"})
        EXPECT_FALSE(visible(id)) << id;
    EXPECT_TRUE(visible("MenuBack"));
    // Frozen: later ticks change nothing.
    framesFor(std::chrono::milliseconds(300));
    EXPECT_EQ("The scan failed", status());

    EXPECT_EQ((std::set<std::string>{kA12, kP8Old}), names("SpeakerTunings"));
    EXPECT_EQ(fixture(kP8Old), read("SpeakerTunings/" + kP8Old));

    ASSERT_TRUE(press("MenuBack"));
    ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == 104; }));
}

TEST_F(TuningsPage, AUnitThatStallsNeverHoldsAFrame)
{
    put("SpeakerTunings/" + kA12, fixture(kA12));
    startPeers();
    // The unit's file store takes the listing and then sends nothing.
    writeFtpFaults(dir.file("ftp.faults"), {"stall NLST 0"});
    login();
    open(104);
    ASSERT_TRUE(press("SetupManageTunings"));
    ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == 102; }));

    // Frames as the program runs them, each one timed, until the page shows
    // the failure: three attempts at the unit's listing, each ended by its
    // time-out. A frame that waited shows as time its thread was blocked; a
    // busy machine (or a sanitizer's own bookkeeping) only stretches the time
    // it ran or waited for a processor, which says nothing of the program.
    const auto start = std::chrono::steady_clock::now();
    std::chrono::nanoseconds longest{}, longestBlocked{}, longestProcessor{};
    int frames = 0;
    std::vector<std::string> shown;
    bool statusEveryFrame = true;
    while (!(wizard() != nullptr && wizard()->errorShown()) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        const FrameTimes times = FrameClock::time([] { SceneStage::tick(); });
        longest = std::max(longest, times.wall);
        longestBlocked = std::max(longestBlocked, times.blocked());
        longestProcessor = std::max(longestProcessor, times.processor);
        ++frames;
        if (wizard() != nullptr && !wizard()->errorShown()) {
            statusEveryFrame = statusEveryFrame && wizard()->statusBox()->isVisible() && !status().empty() &&
                               !wizard()->statusLine().empty();
            if (shown.empty() || shown.back() != status())
                shown.push_back(status());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto ms = [](std::chrono::nanoseconds d) {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    RecordProperty("longest_frame_ms", ms(longest));
    RecordProperty("longest_blocked_ms", ms(longestBlocked));
    RecordProperty("frames", frames);
    RecordProperty("until_error_ms", ms(elapsed));
    ASSERT_TRUE(wizard() != nullptr && wizard()->errorShown());
    EXPECT_EQ("The scan failed", status());
    EXPECT_EQ("The unit stopped answering. The unit's speaker tunings were not listed.", wizard()->statusLine());
    EXPECT_TRUE(statusEveryFrame);
    EXPECT_GE(elapsed, std::chrono::seconds(14));
    EXPECT_LT(elapsed, std::chrono::seconds(25));
    // No frame waited (a wait on the unit would last its whole 5-second
    // time-out), the page showing its progress meanwhile.
    EXPECT_LT(longestBlocked, std::chrono::milliseconds(500)) << frames << " frames, longest " << ms(longest) << " ms";
    EXPECT_LT(longestProcessor, std::chrono::milliseconds(500)) << frames << " frames";
    EXPECT_GT(frames, 300);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ("Initializing... 0%", shown.front());
    EXPECT_EQ((std::set<std::string>{kA12}), names("SpeakerTunings"));

    // The page can be left.
    ASSERT_TRUE(press("MenuBack"));
    ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == 104; }));
}

TEST_F(TuningsPage, UpdateFromTheCloudFetchesNewerFilesAndRebuildsThePage)
{
    put("SpeakerTunings/" + kA12, fixture(kA12));
    put("cloud/tl-speaker-tunings/" + kA15, fixture(kA15));
    put("cloud/tl-speaker-tunings/Manifest", [] {
        const std::string manifest = kA15 + "\n";
        return Bytes(manifest.begin(), manifest.end());
    }());
    startPeers();
    login();
    scanFromTheMenu();
    // The user narrows the rows to one brand.
    const std::vector<std::string> brands = rowNames(filter()->rows());
    const auto torva = std::find(brands.begin(), brands.end(), "Torva");
    ASSERT_NE(brands.end(), torva);
    filter()->rows().select(static_cast<int>(torva - brands.begin()));
    ASSERT_TRUE(framesUntil([&] { return wizard()->brandFilter() == "Torva"; }));
    EXPECT_THAT(rowNames(tunings()->rows()), ElementsAre("Torva.Arc"));

    ASSERT_TRUE(press("UpdateFromCloud"));
    const std::vector<std::string> shown = untilIdle();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ("Updating From Cloud... 0%", shown.front());
    for (const std::string& text : shown)
        EXPECT_EQ(0u, text.rfind("Updating From Cloud... ", 0)) << text;
    EXPECT_EQ(fixture(kA15), read("SpeakerTunings/" + kA15));
    EXPECT_EQ(fixture(kA12), read("SpeakerTunings/" + kA12));
    // Rebuilt: every row again, the filter back at "Show All".
    ASSERT_TRUE(framesUntil([&] { return wizard()->brandFilter() == "Show All"; }));
    EXPECT_GT(tunings()->rows().size(), 1u);
    EXPECT_EQ(2u, library().tuningEntries().at("Torva.Arc").files.size());
    EXPECT_EQ(102, wizard()->pageState());
}

// Every failure says what failed and why, in the user's words: the unit's
// own reply, the cloud's status, the file; never a success, never only
// "Network error...". Nothing the failure cut stays on the unit.
TEST_F(TuningsPage, EveryFailureNamesItsCause)
{
    struct Case {
        const char* what;
        std::vector<std::string> unitFaults;
        std::map<std::string, std::string> cloudFiles; // relative to cloud/, e.g. a ".status" switch
        const char* button;
        const char* headline;
        std::string line;
    };
    const Case cases[] = {
        // The apply loads the factory's "Custom" tuning first, then the row's.
        {"a full store", {"store_reply 452 Insufficient storage space"}, {}, "MenuApply", "Applying failed",
         "The unit's store is full. " + kCustom + " was not loaded onto the unit."},
        {"another refusal", {"store_reply 553 Name not allowed."}, {}, "MenuApply", "Applying failed",
         "The unit answered \"553 Name not allowed.\". " + kCustom + " was not loaded onto the unit."},
        {"the cloud answering its lists with 503",
         {},
         {{"tl-amplifier-data/Manifest.status", "503"}, {"tl-speaker-tunings/Manifest.status", "503"}},
         "UpdateFromCloud",
         "Update From Cloud failed",
         "The cloud store answered 503 (Service Unavailable). The cloud's list of amplifier data was not read."},
        {"a cloud file the store has not",
         {},
         {{"tl-speaker-tunings/Manifest", kA15 + "\n"}},
         "UpdateFromCloud",
         "Update From Cloud failed",
         "The cloud store answered 404 (Not Found). " + kA15 + " was not downloaded from the cloud."},
    };
    put("SpeakerTunings/" + kA12, fixture(kA12));
    startPeers();
    login();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFtpFaults(dir.file("ftp.faults"), {});
        scanFromTheMenu();
        mark("Torva.Arc", "Load");
        writeFtpFaults(dir.file("ftp.faults"), c.unitFaults);
        for (const auto& file : c.cloudFiles)
            put("cloud/" + file.first, text(file.second));
        ASSERT_TRUE(press(c.button));
        EXPECT_EQ(c.headline, untilStopped());
        EXPECT_EQ(c.line, wizard()->statusLine());
        for (const char* id : {"MenuApply", "UpdateFromCloud", "TuningsTable", "MenuCancel"})
            EXPECT_FALSE(visible(id)) << id;
        EXPECT_TRUE(visible("MenuBack"));
        EXPECT_TRUE(names("unit/SpeakerTunings").empty()) << ::testing::PrintToString(names("unit/SpeakerTunings"));
        for (const auto& file : c.cloudFiles)
            fs::remove(dir.file("cloud/" + file.first));
        put("cloud/tl-speaker-tunings/Manifest", {});
        ASSERT_TRUE(press("MenuBack"));
        ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == 104; }));
    }
}

// A job the user cancels ends within 2 s, its status shown every frame until
// then and no frame waiting, with nothing cut left on the unit or the
// computer; the page, and then the menu bar, answer again. A cloud file that
// stalls, and an upload the unit stalls in the middle of its store.
TEST_F(TuningsPage, ACancelledJobEndsAtOnceAndLeavesNothingCut)
{
    struct Case {
        const char* what;
        const char* button;
        std::string step; // the start of the status line while the job waits
    };
    const Case cases[] = {
        {"a cloud file that stalls", "UpdateFromCloud", "Downloading " + kA15 + " from the cloud"},
        {"an upload the unit stalls", "MenuApply", "Loading "},
    };
    put("SpeakerTunings/" + kA12, fixture(kA12));
    put("cloud/tl-speaker-tunings/Manifest", text(kA15 + "\n"));
    put("cloud/tl-speaker-tunings/" + kA15, fixture(kA15));
    put("cloud/tl-speaker-tunings/" + kA15 + ".stall", text("100"));
    startPeers();
    writeFtpFaults(dir.file("ftp.faults"), {"stall STOR 100"});
    login();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scanFromTheMenu();
        mark("Torva.Arc", "Load");
        ASSERT_TRUE(press(c.button));
        // Until the job waits on its stalled peer, and a while beyond, the
        // page shows the job, the step and the way out.
        bool shownEveryFrame = true;
        const auto showing = [&] {
            shownEveryFrame = shownEveryFrame && wizard()->statusBox()->isVisible() && !status().empty() &&
                              visible("MenuCancel") && !wizard()->statusLine().empty();
        };
        ASSERT_TRUE(framesUntil([&] {
            showing();
            return wizard()->statusLine().rfind(c.step, 0) == 0;
        }));
        EXPECT_TRUE(scene->menuBar()->isLocked());
        framesUntil([&] {
            showing();
            return false;
        }, std::chrono::milliseconds(500));
        EXPECT_TRUE(shownEveryFrame);

        ASSERT_TRUE(press("MenuCancel"));
        const auto cancelled = std::chrono::steady_clock::now();
        std::chrono::nanoseconds blocked{};
        while (!wizard()->errorShown() && std::chrono::steady_clock::now() - cancelled < std::chrono::seconds(5))
            blocked = std::max(blocked, FrameClock::time([] { SceneStage::tick(); }).blocked());
        EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(2));
        EXPECT_LT(blocked, std::chrono::milliseconds(500));
        EXPECT_EQ("Cancelled", status());
        EXPECT_EQ(0u, wizard()->statusLine().rfind("Cancelled. ", 0)) << wizard()->statusLine();
        EXPECT_FALSE(library().isBusy());
        EXPECT_FALSE(visible("MenuCancel"));
        EXPECT_TRUE(visible("MenuBack"));
        // Nothing cut: the unit holds nothing, the computer only its own file.
        EXPECT_TRUE(names("unit/SpeakerTunings").empty());
        EXPECT_EQ(std::set<std::string>{kA12}, names("SpeakerTunings"));
        EXPECT_EQ(fixture(kA12), read("SpeakerTunings/" + kA12));
        // The menu bar answers again: home.
        ASSERT_TRUE(framesUntil([&] { return !scene->menuBar()->isLocked(); }));
        scene->setMenuKeyPressed();
        ASSERT_TRUE(framesUntil([&] { return scene->menuState() == 3; }));
    }
}

// The user's marks survive the rescan that closes "Update From Cloud"; a mark
// the unit's new state no longer takes is dropped with a line saying so; the
// apply then carries the marks out and says what it did.
TEST_F(TuningsPage, MarksSurviveTheUpdateFromTheCloud)
{
    put("SpeakerTunings/" + kA12, fixture(kA12));
    put("SpeakerTunings/" + kT1, fixture(kT1));
    put("unit/SpeakerTunings/" + kT1, fixture(kT1));
    put("SpeakerTunings/" + kP8Old, fixture(kP8Old));
    put("cloud/tl-speaker-tunings/Manifest", text(kA15 + "\n"));
    put("cloud/tl-speaker-tunings/" + kA15, fixture(kA15));
    startPeers();
    login();
    scanFromTheMenu();
    mark("Torva.Arc", "Load");
    mark("Veyra.Twin", "Remove");
    mark("Veyra.Point", "Load");
    // Meanwhile the unit got Veyra Point from elsewhere: its "Load" no longer applies.
    put("unit/SpeakerTunings/" + kP8Old, fixture(kP8Old));

    ASSERT_TRUE(press("UpdateFromCloud"));
    untilIdle();
    EXPECT_EQ(fixture(kA15), read("SpeakerTunings/" + kA15));
    EXPECT_EQ(TuningEntry::kActionLoad, row("Torva.Arc").action);
    EXPECT_EQ(TuningEntry::kActionRemove, row("Veyra.Twin").action);
    EXPECT_EQ(TuningEntry::kActionNoChange, row("Veyra.Point").action);
    EXPECT_EQ("Veyra Point: \"Will Load\" was dropped; the row is Loaded now.", wizard()->statusLine());

    applyFromThePage();
    EXPECT_EQ((std::set<std::string>{kCustom, kA12, kA15, kP8Old}), names("unit/SpeakerTunings"));
    EXPECT_EQ(fixture(kA15), read("unit/SpeakerTunings/" + kA15));
    EXPECT_EQ("Applied:\nTorva Arc: loaded onto the unit.\nVeyra Twin: removed from the unit.",
              wizard()->statusLine());
}

// A cloud copy that fails the file's check is fetched once per update and
// named on the page; the update goes on with the rest.
TEST_F(TuningsPage, ABrokenCloudFileIsNamedAndFetchedOncePerUpdate)
{
    Bytes broken = fixture(kA15);
    broken[2] ^= 0x01; // the check value
    put("SpeakerTunings/" + kA12, fixture(kA12));
    put("cloud/tl-speaker-tunings/Manifest", text(kA15 + "\n" + kA12 + "\n"));
    put("cloud/tl-speaker-tunings/" + kA15, broken);
    startPeers();
    login();
    scanFromTheMenu();
    for (std::size_t update = 1; update <= 2; ++update) {
        SCOPED_TRACE(update);
        ASSERT_TRUE(press("UpdateFromCloud"));
        untilIdle();
        EXPECT_FALSE(wizard()->errorShown());
        EXPECT_EQ(kA15 + " in the cloud fails the file's check; it was not saved.", wizard()->statusLine());
        EXPECT_EQ(update, log("http.log", "GET /tl-speaker-tunings/" + kA15).size());
        EXPECT_FALSE(exists("SpeakerTunings/" + kA15));
        EXPECT_TRUE(visible("TuningsTable"));
    }
}

// A row is one product whatever its names hold: "Acme.Pro" "X" and "Acme"
// "Pro.X" are two rows, and each loads alone.
TEST_F(TuningsPage, ProductsWhoseNamesDifferInADotAreTwoRows)
{
    const std::string first = "Acme.Pro_X_M1_1_0_0_0_0.hdf";
    const std::string second = "Acme_Pro.X_M1_1_0_0_0_0.hdf";
    put("SpeakerTunings/" + first, tuning(first, "Acme.Pro", "X"));
    put("SpeakerTunings/" + second, tuning(second, "Acme", "Pro.X"));
    startPeers();
    login();
    scanFromTheMenu();
    const std::string firstKey = LibraryIndex::rowKey("Acme.Pro", "X");
    const std::string secondKey = LibraryIndex::rowKey("Acme", "Pro.X");
    ASSERT_NE(firstKey, secondKey);
    for (const auto& key : {firstKey, secondKey}) {
        EXPECT_EQ(1u, row(key).files.size());
        EXPECT_EQ(TuningEntry::kStateNotLoaded, row(key).state);
    }
    const auto shows = [&](const std::string& brand, const std::string& label) {
        filterBrand(brand);
        const std::vector<std::string> cells{"SPK", label, "Not Loaded", "No Change"};
        EXPECT_TRUE(framesUntil([&] { return firstRowTexts() == cells; })) << ::testing::PrintToString(firstRowTexts());
        EXPECT_EQ(1u, tunings()->rows().size());
    };
    shows("Acme.Pro", "Acme.Pro X");
    shows("Acme", "Acme Pro.X");
    filterBrand("Show All");

    mark(firstKey, "Load");
    applyFromThePage();
    EXPECT_EQ((std::set<std::string>{kCustom, first}), names("unit/SpeakerTunings"));
    scanFromTheMenu();
    mark(secondKey, "Load");
    applyFromThePage();
    EXPECT_EQ((std::set<std::string>{kCustom, first, second}), names("unit/SpeakerTunings"));
}

// The unit's newest copy is broken and no whole copy of its version exists:
// the row says so and offers what mends it, here the removal of only the
// broken copy, which leaves the older whole one the unit's.
TEST_F(TuningsPage, ARowBrokenOnTheUnitSaysSoAndOffersItsMends)
{
    const Bytes full = whole(kP8New);
    const Bytes cut(full.begin(), full.begin() + static_cast<long>(full.size() / 2));
    put("SpeakerTunings/" + kP8Old, whole(kP8Old));
    put("unit/SpeakerTunings/" + kP8Old, whole(kP8Old));
    put("unit/SpeakerTunings/" + kP8New, cut);
    startPeers();
    login();
    scanFromTheMenu();
    filterBrand("Veyra");
    EXPECT_TRUE(framesUntil([&] {
        return firstRowTexts() == std::vector<std::string>{"SPK", "Veyra Point", "Broken on the unit", "No Change"};
    })) << ::testing::PrintToString(firstRowTexts());
    selectRow("Veyra.Point");
    EXPECT_EQ("Update", title("Action1"));
    EXPECT_EQ("Remove Broken", title("Action2"));
    ASSERT_TRUE(press("Action2"));
    applyFromThePage();
    EXPECT_EQ((std::set<std::string>{kCustom, kP8Old}), names("unit/SpeakerTunings"));
    EXPECT_EQ(whole(kP8Old), read("unit/SpeakerTunings/" + kP8Old));
    EXPECT_EQ("Applied:\nVeyra Point: broken copy removed from the unit.", wizard()->statusLine());
}

// Each action button of the page, pressed twice 50 to 150 ms apart (the
// second press reaching whatever stands under the finger by then), acts once.
TEST_F(TuningsPage, ADoublePressIsOneAction)
{
    put("SpeakerTunings/" + kA12, fixture(kA12));
    put("cloud/tl-speaker-tunings/Manifest", text(kA15 + "\n"));
    put("cloud/tl-speaker-tunings/" + kA15, fixture(kA15));
    put("cloud/tl-speaker-tunings/" + kA15 + ".stall", text("100"));
    startPeers();
    login();
    // The gap in frames of 1/30 s, as the program's frames count time.
    const auto twice = [&](const char* id, int gapMs) {
        ASSERT_TRUE(press(id));
        SceneStage::tick(std::max(1, gapMs * 30 / 1000));
        touchUp(id);
    };
    for (const int gap : {50, 100, 150}) {
        SCOPED_TRACE(gap);
        // "Manage Tunings": one scan.
        writeFtpFaults(dir.file("ftp.faults"), {});
        const std::size_t listed = log("ftp.log", "NLST").size();
        open(104);
        twice("SetupManageTunings", gap);
        untilIdle();
        EXPECT_EQ(listed + 2, log("ftp.log", "NLST").size()); // its two unit folders, once
        // "Load" on a row: one change ("Don't Change" would undo it).
        selectRow("Torva.Arc");
        twice("Action1", gap);
        ASSERT_TRUE(framesUntil([&] { return wizard()->selectedTuning() == "Torva.Arc"; }));
        EXPECT_EQ(TuningEntry::kActionLoad, row("Torva.Arc").action);
        // "Update From Cloud", then "Cancel": one update, one cancel.
        const std::size_t manifests = log("http.log", "GET /tl-speaker-tunings/Manifest").size();
        twice("UpdateFromCloud", gap);
        ASSERT_TRUE(framesUntil([&] { return wizard()->statusLine() == "Downloading " + kA15 + " from the cloud"; }));
        EXPECT_EQ(manifests + 1, log("http.log", "GET /tl-speaker-tunings/Manifest").size());
        twice("MenuCancel", gap);
        EXPECT_EQ("Cancelled", untilStopped());
        // "Back" from the stopped page: the set-up menu, not the page before it.
        twice("MenuBack", gap);
        framesFor(std::chrono::milliseconds(300));
        EXPECT_EQ(104, wizard()->pageState());
        // "Apply": one upload.
        scanFromTheMenu();
        mark("Torva.Arc", "Load");
        const std::string store = "STOR " + kA12;
        const std::size_t stores = log("ftp.log", store).size();
        twice("MenuApply", gap);
        untilIdle();
        ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == 104; }));
        EXPECT_EQ(stores + 1, log("ftp.log", store).size()) << ::testing::PrintToString(log("ftp.log", "STOR"));
        fs::remove(dir.file("unit/SpeakerTunings/" + kA12));
    }
}

} // namespace
