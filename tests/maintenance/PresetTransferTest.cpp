// Preset transfers between the unit's slots (pyftpdlib standing in for its
// file store) and the files of the preset screen.

#include "wizard/TransferRig.h"

#include "device/AtomicFileWriter.h"
#include "maintenance/LocalFileStore.h"
#include "maintenance/PresetTransfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kx9test;
namespace fs = std::filesystem;

class PresetTransfers : public TransferRig {
protected:
    bool upload(int slot, const std::string& name, const std::string& folder)
    {
        message_.clear();
        return PresetTransfer::uploadPreset(node(), slot, name, folder,
                                            [this](int reloaded) { reloads_.push_back(reloaded); }, message_,
                                            timeoutSeconds_);
    }
    bool download(int slot, const std::string& name)
    {
        message_.clear();
        return PresetTransfer::downloadPreset(node(), slot, name,
                                              [this](const std::string& row) { selected_.push_back(row); }, message_,
                                              timeoutSeconds_);
    }
    std::string node() const { return unit_ ? unit_->address() : address_; }

    std::string address_;
    long timeoutSeconds_ = PresetTransfer::kTimeoutSeconds; // of each request
    std::string message_;
    std::vector<int> reloads_;
    std::vector<std::string> selected_;
};

TEST(PresetSlots, RemoteFilesAndUrls)
{
    struct Case {
        int slot;
        std::string file;
    };
    for (const Case& c : {Case{5, "/presets/Preset_5.preset"}, Case{12, "/presets/Preset_12.preset"},
                          Case{100, "/presets/Preset_100.preset"}})
        EXPECT_EQ(c.file, PresetTransfer::remoteFile(c.slot));
    EXPECT_EQ("ftp://127.0.0.9:21/presets/Preset_7.preset", PresetTransfer::slotUrl("127.0.0.9", 7));
}

TEST_F(PresetTransfers, RoundTripBetweenASlotAndAFile)
{
    startUnit();
    const Bytes preset = pattern(60000, 4);
    put("writable/PresetsTemp/Live Show", preset);
    ASSERT_TRUE(upload(12, "Live Show", presetsTempFolder)) << message_;
    EXPECT_EQ(preset, read("unit/presets/Preset_12.preset"));
    EXPECT_EQ(std::vector<int>{12}, reloads_);
    EXPECT_EQ(preset, read("writable/PresetsTemp/Live Show")); // the screen removes its copy itself

    ASSERT_TRUE(download(12, "Back:Up")) << message_;
    EXPECT_EQ(preset, read("writable/Presets/BackUp")); // stored under the sanitised name
    EXPECT_EQ(std::vector<std::string>{"Back:Up"}, selected_);
    const auto logins = linesWith(ftpLog(), "USER bg5rrd");
    EXPECT_EQ(2u, logins.size());

    // An empty preset file goes as zero bytes and comes back as an empty file.
    put("writable/Presets/Empty", {});
    ASSERT_TRUE(upload(3, "Empty", presetsFolder)) << message_;
    EXPECT_TRUE(exists("unit/presets/Preset_3.preset"));
    EXPECT_EQ(Bytes(), read("unit/presets/Preset_3.preset"));
    ASSERT_TRUE(download(3, "Empty again"));
    EXPECT_EQ(Bytes(), read("writable/Presets/Empty again"));
}

TEST_F(PresetTransfers, FailedUploadsReportAndWriteNothing)
{
    startUnit();
    // Beyond the transfer buffer: refused before anything is sent.
    put("writable/PresetsTemp/Big", pattern(100001, 2));
    EXPECT_FALSE(upload(4, "Big", presetsTempFolder));
    EXPECT_EQ("Error uploading Big", message_);
    EXPECT_FALSE(exists("writable/PresetsTemp/Big")); // the temporary copy goes
    // A file of the user's own folder is never removed by a failed transfer.
    put("writable/Presets/Big", pattern(100001, 2));
    EXPECT_FALSE(upload(4, "Big", presetsFolder));
    EXPECT_TRUE(exists("writable/Presets/Big"));
    EXPECT_FALSE(upload(4, "Missing", presetsFolder));
    EXPECT_EQ("Error uploading Missing", message_);

    // The unit refuses the file (its folder is gone).
    fs::remove_all(path("unit/presets"));
    put("writable/Presets/Show", pattern(100, 1));
    EXPECT_FALSE(upload(4, "Show", presetsFolder));
    EXPECT_TRUE(exists("writable/Presets/Show"));

    EXPECT_TRUE(reloads_.empty());
    // Only the last transfer reached the unit, and it stored nothing.
    EXPECT_EQ(1u, linesWith(ftpLog(), "CWD presets").size());
    EXPECT_TRUE(linesWith(ftpLog(), "STOR").empty());
}

TEST_F(PresetTransfers, AnUploadReplacesTheSlotsFileOnlyWithAWholeOne)
{
    // Each request that the unit holds waits out its time-out: a shorter one
    // than the program's keeps the test short.
    timeoutSeconds_ = 2;
    startUnit();
    const Bytes preset = pattern(60000, 2);
    put("writable/Presets/Show", preset);
    enum Slot { New, Previous, None };
    struct Case {
        const char* what;
        std::vector<std::string> faults;
        Slot slot;                         // what the slot's file holds afterwards
        std::size_t previousSize = 9000;   // of the slot's older file
    };
    const Case cases[] = {
        {"whole", {}, New},
        {"the unit gives no size: its listing does", {"unknown SIZE"}, New},
        {"no rename on the unit: stored over the slot's file", {"refuse RNFR"}, New},
        {"cut half-way, answered as complete", {"cut STOR 30000"}, Previous},
        {"the end lost, answered as complete, and no size but in the listing", {"store_keep 30000", "unknown SIZE"},
         Previous},
        {"cut, and no rename on the unit", {"cut STOR 30000", "refuse RNFR"}, Previous},
        {"no size anywhere proves nothing", {"unknown SIZE", "list_without_size"}, Previous},
        {"stalled half-way", {"stall STOR 30000"}, Previous},
        {"every byte taken, but never confirmed", {"stall STOR 60000"}, Previous},
        {"the unit stops answering before the rename", {"hold RNFR"}, Previous},
        // The unit says it renamed and still holds the slot's older file.
        {"the rename answered, nothing renamed", {"pretend RNTO"}, Previous},
        // The older file's size is the new one's: only the temporary file,
        // still there, tells that nothing was renamed.
        {"the rename answered, nothing renamed, the older file as long", {"pretend RNTO"}, Previous, 60000},
        // Without a rename the slot's file is overwritten from the first
        // byte: a copy that cannot be proven whole goes, rather than stand as
        // the slot's preset.
        {"no rename, and the copy over the slot's file cut", {"refuse RNFR", "cut STOR 30000 Preset_7.preset"}, None},
        {"no rename, and the copy over the slot's file stalled", {"refuse RNFR", "stall STOR 30000 Preset_7.preset"},
         None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes previous = pattern(c.previousSize, 1);
        put("unit/presets/Preset_7.preset", previous);
        setUnitFaults(c.faults);
        reloads_.clear();
        const auto start = std::chrono::steady_clock::now();
        const bool succeeds = c.slot == New;
        EXPECT_EQ(succeeds, upload(7, "Show", presetsFolder)) << message_;
        // Each request ends within its time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2 * timeoutSeconds_ + 2));
        if (c.slot == None) {
            EXPECT_FALSE(exists("unit/presets/Preset_7.preset"));
        } else {
            EXPECT_EQ(c.slot == New ? preset : previous, read("unit/presets/Preset_7.preset"));
        }
        EXPECT_EQ(succeeds ? std::vector<int>{7} : std::vector<int>{}, reloads_);
        EXPECT_EQ(succeeds ? "" : "Error uploading Show", message_);
        EXPECT_EQ(preset, read("writable/Presets/Show"));
        // Nothing is left under the temporary name.
        EXPECT_FALSE(exists("unit/presets/Preset_7.preset.kx9part"));
    }
}

// An upload that ends before its rename without cleaning up (the screen that
// ran it was left) leaves its temporary file: the next upload deletes it, and
// only what an upload of a slot leaves.
TEST_F(PresetTransfers, TheNextUploadDeletesWhatAnUploadEndedEarlyLeft)
{
    startUnit();
    const Bytes previous = pattern(9000, 1);
    put("unit/presets/Preset_5.preset", previous);
    put("unit/presets/notes.txt.kx9part", text("not ours"));
    put("writable/Presets/Show", pattern(60000, 2));
    setUnitFaults({"hold RNFR"});
    {
        std::unique_ptr<PresetTransfer> transfer =
            PresetTransfer::startUpload(node(), 5, "Show", presetsFolder, [this](int slot) { reloads_.push_back(slot); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (linesWith(ftpLog(), "RNFR").empty() && std::chrono::steady_clock::now() < deadline) {
            EXPECT_FALSE(transfer->advance());
            transfer->wait(20);
        }
        ASSERT_EQ(1u, linesWith(ftpLog(), "RNFR").size());
    } // ended mid-way
    ASSERT_TRUE(exists("unit/presets/Preset_5.preset.kx9part"));

    setUnitFaults({});
    put("writable/Presets/Other", pattern(500, 3));
    ASSERT_TRUE(upload(8, "Other", presetsFolder)) << message_;
    EXPECT_EQ((std::vector<std::string>{"Preset_5.preset", "Preset_8.preset", "notes.txt.kx9part"}),
              names("unit/presets"));
    EXPECT_EQ(previous, read("unit/presets/Preset_5.preset"));
    EXPECT_EQ(std::vector<int>{8}, reloads_);
}

// What interrupted writes left in the presets folder on the computer (a
// program ended mid-download or mid-copy) goes at the next preset transfer,
// either way; a write still under way, and every other file, stays.
TEST_F(PresetTransfers, ATransferRemovesWhatInterruptedWritesLeftInThePresetsFolder)
{
    startUnit();
    put("unit/presets/Preset_3.preset", pattern(500, 1));
    put("writable/Presets/Show", pattern(600, 2));
    const std::vector<std::string> leftovers = {".Show.kx9tmp-4321-0-0", ".Other Show.kx9tmp-4321-7-1"};
    const std::vector<std::string> others = {"Notes.kx9tmp-4321-0-0", ".Show.kx9tmp-4321", ".Show.kx9tmp-x-0-0"};
    for (const bool uploading : {true, false}) {
        SCOPED_TRACE(uploading ? "upload" : "download");
        for (const std::string& name : leftovers)
            put("writable/Presets/" + name, pattern(100, 3));
        for (const std::string& name : others)
            put("writable/Presets/" + name, text("keep"));
        AC2::AtomicFileWriter underWay(path("writable/Presets/Live"));
        underWay.write("x", 1);
        ASSERT_TRUE(uploading ? upload(3, "Show", presetsFolder) : download(3, "Back")) << message_;
        for (const std::string& name : leftovers)
            EXPECT_FALSE(exists("writable/Presets/" + name)) << name;
        for (const std::string& name : others)
            EXPECT_EQ(text("keep"), read("writable/Presets/" + name)) << name;
        EXPECT_TRUE(fs::exists(underWay.temporaryPath()));
    }
}

TEST_F(PresetTransfers, FailedDownloadsLeaveNoFileAndKeepAnExistingOne)
{
    startUnit();
    EXPECT_FALSE(download(9, "Nothing"));
    EXPECT_EQ("Error downloading Nothing", message_);
    EXPECT_FALSE(exists("writable/Presets/Nothing"));

    // More than the buffer holds: refused without writing past its end.
    put("unit/presets/Preset_8.preset", pattern(150000, 6));
    EXPECT_FALSE(download(8, "Huge"));
    EXPECT_FALSE(exists("writable/Presets/Huge"));

    const Bytes mine = pattern(300, 8);
    put("writable/Presets/Mine", mine);
    EXPECT_FALSE(download(9, "Mine"));
    EXPECT_EQ(mine, read("writable/Presets/Mine"));
    EXPECT_TRUE(selected_.empty());

    // Exactly the buffer's size still fits.
    const Bytes full = pattern(100000, 5);
    put("unit/presets/Preset_100.preset", full);
    ASSERT_TRUE(download(100, "Full")) << message_;
    EXPECT_EQ(full, read("writable/Presets/Full"));
}

TEST_F(PresetTransfers, DownloadFromAUnitThatDoesNotAnswerEndsWithinTheTimeOut)
{
    const auto silent = ServerProcess::silent(21);
    address_ = silent->address();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(download(5, "Slow"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ("Error downloading Slow", message_);
    EXPECT_FALSE(exists("writable/Presets/Slow"));
    EXPECT_GE(elapsed, std::chrono::milliseconds(4500));
    EXPECT_LT(elapsed, std::chrono::seconds(8));
}

} // namespace
