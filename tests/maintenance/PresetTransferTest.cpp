// Preset transfers between the unit's slots (pyftpdlib standing in for its
// file store) and the files of the preset screen.

#include "wizard/TransferRig.h"

#include "device/AtomicFileWriter.h"
#include "maintenance/LocalFileStore.h"
#include "maintenance/PresetTransfer.h"
#include "wizard/UnitCleanUpRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
        // ... and the unit's listings leave the temporary name out: only
        // asking for it tells that it is still there.
        {"the rename answered, nothing renamed, the older file as long, the temporary name hidden",
         {"pretend RNTO", "hide .kx9part"}, Previous, 60000},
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
// only what an upload of a slot leaves, whether the unit's name list gives
// bare names or puts the folder before each.
TEST_F(PresetTransfers, TheNextUploadDeletesWhatAnUploadEndedEarlyLeft)
{
    startUnit();
    const Bytes previous = pattern(9000, 1);
    put("writable/Presets/Show", pattern(60000, 2));
    put("writable/Presets/Other", pattern(500, 3));
    struct Case {
        const char* what;
        std::vector<std::string> nameList;
    };
    const Case cases[] = {
        {"bare names", {}},
        {"the folder before each name", {"nlst_prefix presets/"}},
        {"the path before each name", {"nlst_prefix /presets/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : names("unit/presets"))
            fs::remove(path("unit/presets/" + name));
        put("unit/presets/Preset_5.preset", previous);
        put("unit/presets/notes.txt.kx9part", text("not ours"));
        setUnitFaults({"hold RNFR"});
        const std::size_t renames = linesWith(ftpLog(), "RNFR").size();
        {
            std::unique_ptr<PresetTransfer> transfer = PresetTransfer::startUpload(
                node(), 5, "Show", presetsFolder, [this](int slot) { reloads_.push_back(slot); });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (linesWith(ftpLog(), "RNFR").size() == renames && std::chrono::steady_clock::now() < deadline) {
                EXPECT_FALSE(transfer->advance());
                transfer->wait(20);
            }
            ASSERT_EQ(renames + 1, linesWith(ftpLog(), "RNFR").size());
        } // ended mid-way
        ASSERT_TRUE(exists("unit/presets/Preset_5.preset.kx9part"));

        setUnitFaults(c.nameList);
        reloads_.clear();
        ASSERT_TRUE(upload(8, "Other", presetsFolder)) << message_;
        EXPECT_EQ((std::vector<std::string>{"Preset_5.preset", "Preset_8.preset", "notes.txt.kx9part"}),
                  names("unit/presets"));
        EXPECT_EQ(previous, read("unit/presets/Preset_5.preset"));
        EXPECT_EQ(std::vector<int>{8}, reloads_);
    }
}

// An upload to a unit that refuses the rename is ended from outside (the
// program ends) while the unit stores the preset under the slot's name, and
// the unit answers nothing to its clean-up: the cut copy waits in the
// clean-up record. The next upload, of another slot, deletes it only on that
// unit and only while it is still the cut copy; a whole preset under the
// name, of another unit at the same address or stored again since from the
// unit's own console, stays byte for byte.
TEST_F(PresetTransfers, ACutCopyIsDeletedOnlyOnItsUnitWhileItIsStillTheCutOne)
{
    using namespace std::chrono_literals;
    const std::string cut = "Preset_5.preset";
    const std::string part = cut + ".kx9part";
    put("writable/Presets/Show", pattern(60000, 2));
    put("writable/Presets/Other", pattern(500, 3));
    const UnitCleanUpRecord record = UnitCleanUpRecord::in(path("writable") + "/");
    const auto presetsOfTheUnit = [this] { return "ftp://" + node() + ":21/presets/"; };
    enum class After { SameUnit, OtherUnit, StoredAgain };
    struct Case {
        const char* what;
        After after;
    };
    const Case cases[] = {
        {"the same unit: the cut copy goes", After::SameUnit},
        {"another unit at the address, with a whole preset under the name", After::OtherUnit},
        {"the same unit, the slot stored again from its console since", After::StoredAgain},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = "unit" + std::to_string(++round);
        put(root + "/presets/" + cut, pattern(9000, 1));
        const std::string address = unit_ ? unit_->address() : "";
        unit_.reset();
        unit_ = ServerProcess::ftp(path(root), path("ftp.log"), 21, address, path("ftp.faults"));
        logInTo(unit_->address(), "KX9 Stage Left");
        setUnitFaults({"refuse RNFR", "stall STOR 20000 " + cut});
        {
            std::unique_ptr<PresetTransfer> transfer = PresetTransfer::startUpload(node(), 5, "Show", presetsFolder, {});
            // Until the unit holds the first 20,000 bytes under the slot's name.
            const auto storing = [&] {
                std::error_code error;
                return !linesWith(ftpLog(), "STOR " + cut).empty() &&
                       fs::file_size(path(root + "/presets/" + cut), error) == 20000;
            };
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (!storing() && std::chrono::steady_clock::now() < deadline) {
                ASSERT_FALSE(transfer->advance());
                transfer->wait(20);
            }
            ASSERT_TRUE(storing());
            setUnitFaults({"refuse RNFR", "stall STOR 20000 " + cut, "hold USER"});
            ::testing::internal::CaptureStderr();
            // The unit answers nothing: the clean-up has its bound and no more.
            const auto start = std::chrono::steady_clock::now();
            transfer->endBy(start + 300ms);
            EXPECT_LT(std::chrono::steady_clock::now() - start, 1300ms);
            ::testing::internal::GetCapturedStderr();
        }
        ASSERT_EQ((std::vector<std::string>{cut, part}), record.names(presetsOfTheUnit()));

        Bytes whole; // what the slot's name holds before the next upload, when it is no cut copy
        switch (c.after) {
        case After::SameUnit:
            break;
        case After::OtherUnit: {
            whole = pattern(50000, 9);
            put("other/presets/" + cut, whole);
            const std::string same = unit_->address();
            unit_.reset();
            unit_ = ServerProcess::ftp(path("other"), path("ftp.log"), 21, same, path("ftp.faults"));
            ASSERT_EQ(same, unit_->address());
            logInTo(same, "KX9 Stage Right");
            break;
        }
        case After::StoredAgain:
            // Stored from the console a while after the cut.
            whole = pattern(18000, 5);
            put(root + "/presets/" + cut, whole);
            fs::last_write_time(path(root + "/presets/" + cut), fs::file_time_type::clock::now() + 2min);
            break;
        }
        setUnitFaults({});
        const std::size_t logged = ftpLog().size();
        ASSERT_TRUE(upload(8, "Other", presetsFolder)) << message_;
        const std::vector<std::string> log = ftpLog();
        const auto deletes = std::count(log.begin() + static_cast<long>(logged), log.end(), "DELE " + cut);
        if (whole.empty()) {
            EXPECT_FALSE(exists(root + "/presets/" + cut));
            EXPECT_EQ(1, deletes);
        } else {
            const std::string folder = c.after == After::OtherUnit ? "other" : root;
            EXPECT_EQ(whole, read(folder + "/presets/" + cut));
            EXPECT_EQ(0, deletes);
        }
        // Settled either way: nothing of it waits for a later upload.
        EXPECT_TRUE(record.names(presetsOfTheUnit()).empty());
    }
}

// A unit that refuses the rename gets no store under the slot's name while
// the clean-up record cannot take it (it cannot be written, or another
// program keeps it locked, which the screen does not wait for): the upload
// fails, and the slot keeps its older preset whole.
TEST_F(PresetTransfers, WithoutACleanUpRecordNothingIsStoredOverTheSlot)
{
    using namespace std::chrono_literals;
    startUnit();
    const Bytes previous = pattern(9000, 1);
    put("writable/Presets/Show", pattern(60000, 2));
    struct Case {
        const char* what;
        bool locked; // else a folder stands where the record's file goes
    };
    for (const Case& c : {Case{"the record cannot be written", false}, Case{"another program holds its lock", true}}) {
        SCOPED_TRACE(c.what);
        put("unit/presets/Preset_7.preset", previous);
        fs::remove_all(path("writable/UnitCleanUp"));
        int holder = -1;
        if (c.locked) {
            holder = ::open(path("writable/UnitCleanUp.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            ASSERT_EQ(0, ::flock(holder, LOCK_EX));
        } else {
            fs::create_directories(path("writable/UnitCleanUp"));
        }
        setUnitFaults({"refuse RNFR"});
        const std::size_t logged = ftpLog().size();
        ::testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(upload(7, "Show", presetsFolder));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const std::string diagnostics = ::testing::internal::GetCapturedStderr();
        if (holder >= 0)
            ::close(holder);
        EXPECT_LT(elapsed, 3s); // the lock was not waited for
        EXPECT_EQ("Error uploading Show", message_);
        EXPECT_NE(std::string::npos, diagnostics.find("does not go under its name")) << diagnostics;
        EXPECT_EQ(previous, read("unit/presets/Preset_7.preset"));
        EXPECT_FALSE(exists("unit/presets/Preset_7.preset.kx9part"));
        // Only the temporary copy was stored.
        const std::vector<std::string> log = ftpLog();
        EXPECT_EQ(std::vector<std::string>{"STOR Preset_7.preset.kx9part"},
                  linesWith({log.begin() + static_cast<long>(logged), log.end()}, "STOR "));
        EXPECT_TRUE(reloads_.empty());
    }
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

// A preset file as the unit stores it: the properties, a header text of
// headerBytes bytes, the scene's name and number, and no entries.
Bytes presetFile(std::size_t headerBytes, const std::string& name)
{
    Bytes bytes;
    const auto number = [&bytes](std::uint32_t value, int size) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(value >> shift));
    };
    for (const std::uint32_t word : {1u, 3u, 0u, 9u, 1u, 2u, 10u, 2u})
        number(word, 4);
    number(static_cast<std::uint32_t>(headerBytes), 4);
    for (std::size_t i = 0; i < headerBytes; ++i)
        bytes.push_back(static_cast<unsigned char>('a' + i % 26));
    number(static_cast<std::uint32_t>(name.size()), 4);
    bytes.insert(bytes.end(), name.begin(), name.end());
    number(1, 2); // the scene's number
    number(0, 4); // no entries
    return bytes;
}

// A download counts only once its length is proven: the size the unit
// announces (SIZE, else its listing) matched, or, where the unit gives no size
// at all, the bytes read as one whole preset. Without that proof it is an
// error; no file is made, and an existing one keeps its bytes.
TEST_F(PresetTransfers, ADownloadCountsOnlyWhenItsLengthIsProven)
{
    startUnit();
    const Bytes preset = presetFile(49950, "Show"); // 50,000 bytes
    ASSERT_EQ(50000u, preset.size());
    put("unit/presets/Preset_9.preset", preset);
    put("unit/presets/Preset_10.preset", pattern(3000, 4)); // no preset
    Bytes longer = preset;
    longer.push_back(0); // a byte after the last entry: no whole preset either
    put("unit/presets/Preset_11.preset", longer);
    const Bytes mine = pattern(300, 8);
    struct Case {
        const char* what;
        int slot;
        std::vector<std::string> faults;
        bool proven;
    };
    const std::vector<std::string> noSize = {"unknown SIZE", "list_without_size"};
    const Case cases[] = {
        {"whole, its size from SIZE", 9, {}, true},
        {"whole, no SIZE: its size from the listing", 9, {"unknown SIZE"}, true},
        {"whole, no size anywhere: it reads as a whole preset", 9, noSize, true},
        {"cut at 20,000, answered 226", 9, {"cut RETR 20000"}, false},
        {"cut at 20,000, answered 226, no SIZE: the listing's size", 9, {"cut RETR 20000", "unknown SIZE"}, false},
        {"cut at 20,000, answered 226, no size anywhere", 9, {"cut RETR 20000", "unknown SIZE", "list_without_size"},
         false},
        {"whole, no size anywhere, and no preset", 10, noSize, false},
        {"whole, no size anywhere, and more than a preset", 11, noSize, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUnitFaults(c.faults);
        const Bytes expected = read("unit/presets/Preset_" + std::to_string(c.slot) + ".preset");
        for (const std::string name : {"Fresh", "Mine"}) {
            SCOPED_TRACE(name);
            fs::remove(path("writable/Presets/Fresh"));
            put("writable/Presets/Mine", mine);
            selected_.clear();
            EXPECT_EQ(c.proven, download(c.slot, name)) << message_;
            if (c.proven) {
                EXPECT_EQ(expected, read("writable/Presets/" + name));
                EXPECT_EQ(std::vector<std::string>{name}, selected_);
            } else {
                EXPECT_EQ("Error downloading " + name, message_);
                EXPECT_TRUE(selected_.empty());
                if (name == "Mine") {
                    EXPECT_EQ(mine, read("writable/Presets/Mine"));
                } else {
                    EXPECT_FALSE(exists("writable/Presets/Fresh"));
                }
            }
            for (const std::string& file : names("writable/Presets"))
                EXPECT_TRUE(file == "Mine" || file == "Fresh") << file; // nothing half written beside them
        }
    }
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
