// The clean-up record of the settings folder: what it hands out for a unit's
// folder is exactly what was recorded there, whatever else the file holds,
// and no change is lost or half made.

#include "tests/device/TempDir.h"

#include "device/AtomicFileWriter.h"
#include "wizard/UnitCleanUpRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kx9test::TempDir;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const std::string kPresets = "ftp://127.0.0.5:21/presets/";
const std::string kOtherUnit = "ftp://127.0.0.6:21/presets/";
const std::string kFirmware = "ftp://127.0.0.5/";

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A record file as a broken write, an editor or another program may leave it:
// only the lines that name a folder of a unit and a plain name in it count.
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
        {"two names", kPresets + "\tPreset_5.preset\n" + kPresets + "\tPreset_5.preset.kx9part\n",
         {"Preset_5.preset", "Preset_5.preset.kx9part"}},
        {"another unit and another folder", kOtherUnit + "\tPreset_1.preset\n" + kFirmware + "\tupdKX9Tar\n", {}},
        {"the last line cut", kPresets + "\tPreset_5.preset\n" + kPresets + "\tPres", {"Preset_5.preset"}},
        {"no tab", kPresets + " Preset_5.preset\n", {}},
        {"a path for a name", kPresets + "\t../SpeakerTunings/A.hdf\n" + kPresets + "\t/etc/passwd\n", {}},
        {"the folder itself and its parent", kPresets + "\t.\n" + kPresets + "\t..\n" + kPresets + "\t\n", {}},
        {"a carriage return or a control character", kPresets + "\tPreset_5.preset\r\n" + kPresets + "\tA\x01" "B\n",
         {}},
        {"not a unit's folder", "http://127.0.0.5/presets/\tPreset_5.preset\nftp://127.0.0.5/presets\tX\n", {}},
        {"binary garbage", std::string("\0\xff\t\n\t\t\n", 7) + kPresets + "\tPreset_9.preset\n", {"Preset_9.preset"}},
        {"a name twice", kPresets + "\tPreset_5.preset\n" + kPresets + "\tPreset_5.preset\n", {"Preset_5.preset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(record.path());
        if (!c.text.empty())
            writeText(record.path(), c.text);
        EXPECT_EQ(c.presets, record.names(kPresets));
    }
    // Far beyond any record this program writes: read as empty.
    writeText(record.path(), std::string(2 << 20, 'x') + "\n" + kPresets + "\tPreset_5.preset\n");
    EXPECT_TRUE(record.names(kPresets).empty());
}

TEST(UnitCleanUpRecord, ChangesAreWhole)
{
    TempDir dir;
    const UnitCleanUpRecord record = UnitCleanUpRecord::in(dir.file("") + "/");
    // A broken line already there goes with the first change; the others stay.
    writeText(record.path(), kFirmware + "\tupdKX9Tar\nnot a line\n");
    ASSERT_TRUE(record.add(kPresets, {"Preset_5.preset", "Preset_5.preset.kx9part"}));
    ASSERT_TRUE(record.add(kPresets, {"Preset_5.preset"})); // once only
    EXPECT_EQ((Names{"Preset_5.preset", "Preset_5.preset.kx9part"}), record.names(kPresets));
    EXPECT_EQ(Names{"updKX9Tar"}, record.names(kFirmware));
    // Nothing that could reach beyond the folder is taken.
    EXPECT_FALSE(record.add(kPresets, {"../x"}));
    EXPECT_FALSE(record.add("presets/", {"Preset_5.preset"}));
    EXPECT_EQ((Names{"Preset_5.preset", "Preset_5.preset.kx9part"}), record.names(kPresets));

    ASSERT_TRUE(record.remove(kPresets, {"Preset_5.preset", "Preset_7.preset"}));
    EXPECT_EQ(Names{"Preset_5.preset.kx9part"}, record.names(kPresets));
    ASSERT_TRUE(record.remove(kPresets, {"Preset_5.preset.kx9part"}));
    ASSERT_TRUE(record.remove(kFirmware, {"updKX9Tar"}));
    EXPECT_FALSE(fs::exists(record.path())); // nothing left: no file
    for (const auto& entry : fs::directory_iterator(dir.file("")))
        EXPECT_FALSE(AC2::AtomicFileWriter::isTemporaryName(entry.path().filename().string()));

    // A record that cannot be written says so and changes nothing.
    writeText(dir.file("file"), "not a folder");
    const UnitCleanUpRecord unwritable(dir.file("file") + "/UnitCleanUp");
    EXPECT_FALSE(unwritable.add(kPresets, {"Preset_5.preset"}));
    EXPECT_TRUE(unwritable.names(kPresets).empty());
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
                record.add(folder, {"Preset_" + std::to_string(n) + ".preset", "Kept_" + std::to_string(n)});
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

} // namespace
