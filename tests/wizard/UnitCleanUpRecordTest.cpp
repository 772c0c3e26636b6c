// The clean-up record of the settings folder: what it hands out for a unit's
// folder is exactly what was recorded there, whatever else the file holds; no
// change is lost or half made; it names a copy to delete only on the unit it
// was cut on and while it is still that copy; and its lock is waited for
// only as long as its holder allows.

#include "tests/device/TempDir.h"

#include "device/AtomicFileWriter.h"
#include "widgets/DeviceDefinition.h"
#include "wizard/UnitCleanUpRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using kx9test::TempDir;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Entry = UnitCleanUpRecord::Entry;

const std::string kPresets = "ftp://127.0.0.5:21/presets/";
const std::string kOtherUnit = "ftp://127.0.0.6:21/presets/";
const std::string kFirmware = "ftp://127.0.0.5/";
const std::string kUnit = "KX9 Stage Left / 2.4.1";

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// One line as the record writes it.
std::string line(const std::string& folder, const std::string& name, const std::string& rest = kUnit + "\t9000\t100\t130")
{
    return folder + "\t" + name + "\t" + rest + "\n";
}

Entry entry(const std::string& folder, const std::string& name, std::uint64_t largest = 9000)
{
    return Entry{folder, name, kUnit, largest, 100, 130};
}

// A record file as a broken write, an editor, another program or an older
// version of this one may leave it: only the lines that name a folder of a
// unit, a plain name in it and the whole of what the cut copy can be count.
TEST(UnitCleanUpRecord, HandsOutOnlyTheExactNamesRecordedForTheFolder)
{
    TempDir dir;
    const UnitCleanUpRecord record = UnitCleanUpRecord::in(dir.file("") + "/");
    struct Case {
        const char* what;
        std::string text;
        Names presets; // what the record hands out for kPresets
    };
    const Case cases[] = {
        {"no file", "", {}},
        {"two names", line(kPresets, "Preset_5.preset") + line(kPresets, "Preset_5.preset.kx9part"),
         {"Preset_5.preset", "Preset_5.preset.kx9part"}},
        {"another unit and another folder", line(kOtherUnit, "Preset_1.preset") + line(kFirmware, "updKX9Tar"), {}},
        {"the last line cut", line(kPresets, "Preset_5.preset") + kPresets + "\tPres", {"Preset_5.preset"}},
        {"no tab", kPresets + " Preset_5.preset\n", {}},
        // The form without the unit and the copy: nothing proves what such a
        // line names, so it names nothing.
        {"the older form", kPresets + "\tPreset_5.preset\n", {}},
        {"a size or a time that is no number",
         line(kPresets, "A", kUnit + "\tmany\t100\t130") + line(kPresets, "B", kUnit + "\t9000\t1e3\t130") +
             line(kPresets, "C", kUnit + "\t9000\t-5\t130") + line(kPresets, "D", kUnit + "\t-9000\t100\t130"),
         {}},
        {"a field too many", line(kPresets, "A", kUnit + "\t9000\t100\t130\t7"), {}},
        {"unknown times and no unit", line(kPresets, "A", "\t9000\t-1\t-1"), {"A"}},
        {"a path for a name", line(kPresets, "../SpeakerTunings/A.hdf") + line(kPresets, "/etc/passwd"), {}},
        {"the folder itself and its parent", line(kPresets, ".") + line(kPresets, "..") + line(kPresets, ""), {}},
        {"a carriage return or a control character",
         kPresets + "\tPreset_5.preset\t" + kUnit + "\t9000\t100\t130\r\n" + line(kPresets, "A\x01" "B"), {}},
        {"not a unit's folder", line("http://127.0.0.5/presets/", "Preset_5.preset") + line("ftp://127.0.0.5/presets", "X"),
         {}},
        {"binary garbage", std::string("\0\xff\t\n\t\t\n", 7) + line(kPresets, "Preset_9.preset"), {"Preset_9.preset"}},
        {"a name twice", line(kPresets, "Preset_5.preset") + line(kPresets, "Preset_5.preset"), {"Preset_5.preset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(record.path());
        if (!c.text.empty())
            writeText(record.path(), c.text);
        EXPECT_EQ(c.presets, record.names(kPresets));
    }
    // Far beyond any record this program writes: read as empty.
    writeText(record.path(), std::string(2 << 20, 'x') + "\n" + line(kPresets, "Preset_5.preset"));
    EXPECT_TRUE(record.names(kPresets).empty());
}

TEST(UnitCleanUpRecord, ChangesAreWhole)
{
    TempDir dir;
    const UnitCleanUpRecord record = UnitCleanUpRecord::in(dir.file("") + "/");
    // A broken line already there goes with the first change; the others stay.
    writeText(record.path(), line(kFirmware, "updKX9Tar") + "not a line\n");
    ASSERT_TRUE(record.add({entry(kPresets, "Preset_5.preset"), entry(kPresets, "Preset_5.preset.kx9part")}));
    // A name once only: its newer entry in place of the older.
    ASSERT_TRUE(record.add({entry(kPresets, "Preset_5.preset", 7000)}));
    EXPECT_EQ((Names{"Preset_5.preset", "Preset_5.preset.kx9part"}), record.names(kPresets));
    const std::vector<Entry> kept = record.entries(kPresets);
    ASSERT_EQ(2u, kept.size());
    EXPECT_EQ(kUnit, kept[0].unit);
    EXPECT_EQ(7000u, kept[0].largest);
    EXPECT_EQ(100, kept[0].writtenFrom);
    EXPECT_EQ(130, kept[0].writtenUntil);
    EXPECT_EQ(Names{"updKX9Tar"}, record.names(kFirmware));
    // Nothing that could reach beyond the folder, or break the record's lines, is taken.
    EXPECT_FALSE(record.add({entry(kPresets, "../x")}));
    EXPECT_FALSE(record.add({entry("presets/", "Preset_5.preset")}));
    EXPECT_FALSE(record.add({Entry{kPresets, "Preset_6.preset", "KX9\tA", 9000, 100, 130}}));
    EXPECT_EQ((Names{"Preset_5.preset", "Preset_5.preset.kx9part"}), record.names(kPresets));

    ASSERT_TRUE(record.remove(kPresets, {"Preset_5.preset", "Preset_7.preset"}));
    EXPECT_EQ(Names{"Preset_5.preset.kx9part"}, record.names(kPresets));
    ASSERT_TRUE(record.remove(kPresets, {"Preset_5.preset.kx9part"}));
    ASSERT_TRUE(record.remove(kFirmware, {"updKX9Tar"}));
    EXPECT_FALSE(fs::exists(record.path())); // nothing left: no file
    for (const auto& file : fs::directory_iterator(dir.file("")))
        EXPECT_FALSE(AC2::AtomicFileWriter::isTemporaryName(file.path().filename().string()));

    // A record that cannot be written says so and changes nothing.
    writeText(dir.file("file"), "not a folder");
    const UnitCleanUpRecord unwritable(dir.file("file") + "/UnitCleanUp");
    EXPECT_FALSE(unwritable.add({entry(kPresets, "Preset_5.preset")}));
    EXPECT_TRUE(unwritable.names(kPresets).empty());
}

// A name is handed to a delete only on the unit it was cut on, and only while
// what the unit holds under it can still be the cut copy: not longer than
// the upload, written within the window of its store. Whatever is not known
// proves nothing.
TEST(UnitCleanUpRecord, OnlyTheCutCopyOnItsOwnUnitIsNamedForDeleting)
{
    const Entry cut{kPresets, "Preset_5.preset", kUnit, 50000, 1000, 1030};
    Entry open = cut;
    open.writtenUntil = -1; // the program ended mid-store
    Entry untimed = cut;
    untimed.writtenFrom = -1; // the unit gave no time for the temporary copy
    Entry unnamed = cut;
    unnamed.unit.clear(); // no unit known at the upload
    struct Case {
        const char* what;
        const Entry& entry;
        std::string unit;
        std::optional<std::uint64_t> size;
        std::optional<std::int64_t> writtenAt;
        bool cut;
    };
    const Case cases[] = {
        {"the cut copy", cut, kUnit, 20000, 1010, true},
        {"at the window's edges", cut, kUnit, 50000, 1000, true},
        {"to its end", cut, kUnit, 0, 1030, true},
        {"another unit at the address", cut, "KX9 Stage Right / 2.4.1", 20000, 1010, false},
        {"the same unit after a firmware update", cut, "KX9 Stage Left / 2.5.0", 20000, 1010, false},
        {"no unit known now", cut, "", 20000, 1010, false},
        {"no unit known then", unnamed, "", 20000, 1010, false},
        {"longer than the upload", cut, kUnit, 50001, 1010, false},
        {"written before the store", cut, kUnit, 20000, 999, false},
        {"written since, from the unit's console", cut, kUnit, 20000, 1031, false},
        {"no size from the unit", cut, kUnit, std::nullopt, 1010, false},
        {"no time from the unit", cut, kUnit, 20000, std::nullopt, false},
        {"no time for the store", untimed, kUnit, 20000, 1010, false},
        {"a store that never ended here", open, kUnit, 20000, 99999, true},
        {"a store that never ended here, before it", open, kUnit, 20000, 999, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cut, UnitCleanUpRecord::holdsCutCopy(c.entry, c.unit, c.size, c.writtenAt)) << c.what;
}

TEST(UnitCleanUpRecord, TheUnitIsNamedByWhatItReportedAtLogin)
{
    setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "Stage\tLeft", "127.0.0.5", DeviceDefinition::kNoMac,
                                      "2.4.1"));
    EXPECT_EQ("Stage?Left / 2.4.1", UnitCleanUpRecord::unitAt("127.0.0.5"));
    EXPECT_EQ("", UnitCleanUpRecord::unitAt("127.0.0.6")); // not the unit logged in to
    EXPECT_EQ("", UnitCleanUpRecord::unitAt(""));
    setCurrentDevice(DeviceDefinition(DeviceDefinition::kEnteredByHand, "", "127.0.0.5", DeviceDefinition::kNoMac, ""));
    EXPECT_EQ("", UnitCleanUpRecord::unitAt("127.0.0.5")); // nothing reported
    setCurrentDevice(DeviceDefinition());
}

// The firmware worker and the screens change the record from their own
// threads (and two program instances from their own processes): no change is
// lost.
TEST(UnitCleanUpRecord, ChangesFromSeveralThreadsAreAllKept)
{
    TempDir dir;
    const UnitCleanUpRecord record = UnitCleanUpRecord::in(dir.file("") + "/");
    constexpr int kThreads = 4;
    constexpr int kNames = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&record, t] {
            const std::string folder = "ftp://127.0.0." + std::to_string(t + 1) + "/presets/";
            for (int n = 0; n < kNames; ++n) {
                record.add({entry(folder, "Preset_" + std::to_string(n) + ".preset"),
                            entry(folder, "Kept_" + std::to_string(n))});
                record.remove(folder, {"Preset_" + std::to_string(n) + ".preset"});
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        const Names names = record.names("ftp://127.0.0." + std::to_string(t + 1) + "/presets/");
        ASSERT_EQ(static_cast<std::size_t>(kNames), names.size()) << t;
        for (int n = 0; n < kNames; ++n)
            EXPECT_EQ("Kept_" + std::to_string(n), names[static_cast<std::size_t>(n)]);
    }
}

// While another holder (another program instance) keeps the record locked,
// the GUI thread's record does not wait at all, and a worker's waits only up
// to its bound: the record then reads as empty and takes no change.
TEST(UnitCleanUpRecord, TheLockIsWaitedForOnlyUpToTheBound)
{
    using namespace std::chrono_literals;
    TempDir dir;
    const std::string folder = dir.file("") + "/";
    ASSERT_TRUE(UnitCleanUpRecord::in(folder).add({entry(kPresets, "Preset_5.preset")}));
    const int holder = ::open((folder + UnitCleanUpRecord::kFileName + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(0, ::flock(holder, LOCK_EX));
    for (const auto bound : {0ms, 100ms}) {
        SCOPED_TRACE(bound.count());
        const UnitCleanUpRecord record = UnitCleanUpRecord::in(folder, bound);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(record.names(kPresets).empty());
        EXPECT_FALSE(record.add({entry(kPresets, "Preset_6.preset")}));
        EXPECT_FALSE(record.remove(kPresets, {"Preset_5.preset"}));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, 3 * bound);
        EXPECT_LT(elapsed, 3 * bound + 2s);
    }
    ::close(holder); // lets it go
    EXPECT_EQ(Names{"Preset_5.preset"}, UnitCleanUpRecord::in(folder, 0ms).names(kPresets));
}

} // namespace
