// The library manager's three phases end to end: a unit (pyftpdlib), a cloud
// store (http.server), the factory folders and the writable folder hold fixture
// libraries; the pump is driven as the wizard screen drives it.

#include "TransferRig.h"

#include "wizard/FTPFileManager.h"
#include "wizard/LibraryFolders.h"
#include "wizard/LibraryIndex.h"
#include "wizard/TuningEntry.h"
#include "wizard/UnitCleanUpRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kx9test;
namespace fs = std::filesystem;

const std::string kA12 = "Torva_Arc_A12_2_0_0_0_1.hdf";
const std::string kA12Old = "Torva_Arc_A12_1_0_0_0_0.hdf";
const std::string kA15 = "Torva_Arc_A15_2_0_0_0_1.hdf";
const std::string kP8Old = "Veyra_Point_P8_1_2_0_0_7.hdf";
const std::string kP8New = "Veyra_Point_P8_1_2_0_0_8.hdf";
const std::string kT1 = "Veyra_Twin_T1_1_0_0_0_0.hdf";
const std::string kC1 = "Custom_Custom_C1_1_0_0_0_0.hdf";
const std::string kX4 = "Lumen_Power_X4_1_0_0_0_0.hdf";
const std::string kX4New = "Lumen_Power_X4_1_1_0_0_0.hdf";

// What a phase reported, in order.
struct PhaseLog {
    std::vector<float> progress;
    int done = 0;
    int errors = 0;
    bool busyInCallbacks = false;
    // The longest the pump or a frame's transfer step took: neither may wait
    // on the network.
    std::chrono::steady_clock::duration longestCall{};
};

std::vector<float> fractions(std::initializer_list<std::pair<int, int>> steps)
{
    std::vector<float> out;
    for (const auto& step : steps)
        out.push_back(static_cast<float>(step.first) / static_cast<float>(step.second));
    return out;
}

class LibrarySync : public TransferRig {
protected:
    using Start = std::function<bool(FTPFileManager::Callback, FTPFileManager::ProgressCallback,
                                     FTPFileManager::Callback)>;

    LibrarySync()
    {
        // Every place of the library exists, empty.
        put("res/medium/SpeakerTunings/Manifest", {});
        put("res/medium/AmpData/Manifest", {});
        put("cloud/tl-speaker-tunings/Manifest", {});
        put("cloud/tl-amplifier-data/Manifest", {});
    }
    ~LibrarySync() override { manager_.setUnitAddressSource({}); }

    void startPeers()
    {
        startUnit();
        startCloud();
        manager_.initPaths();
        manager_.setUnitAddressSource([address = unit_->address()] { return address; });
        manager_.setCloudHost(cloud_->hostPort());
    }

    // Factory files with their "Manifest"; fixtures or, for amplifier data, made-up bytes.
    void factory(const std::string& folder, const std::vector<std::string>& files)
    {
        std::string manifest;
        for (const std::string& name : files) {
            put("res/medium/" + folder + "/" + name, content(name));
            manifest += name + "\n";
        }
        put("res/medium/" + folder + "/Manifest", text(manifest));
    }
    void cloudManifest(const std::string& container, const std::vector<std::string>& files)
    {
        std::string manifest;
        for (const std::string& name : files)
            manifest += name + "\n";
        put("cloud/" + container + "/Manifest", text(manifest));
    }
    // A whole equipment file of that name: the payload of a fixture tuning of
    // the same model, or made-up bytes for amplifier data.
    static Bytes content(const std::string& name)
    {
        if (name.rfind("Lumen", 0) == 0)
            return equipmentFile(name, pattern(4000 + name.size(), static_cast<unsigned>(name[name.size() - 6])));
        return equipmentFile(name, plainFixture(name == kA12Old ? kA12 : name));
    }
    static Bytes plainFixture(const std::string& name)
    {
        std::ifstream in(std::string(KX9_SOURCE_DIR) + "/tests/wizard/fixtures/hdf/plain/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    PhaseLog run(const Start& start)
    {
        PhaseLog log;
        const bool started = start([&log, this] { ++log.done; log.busyInCallbacks |= manager_.isBusy(); },
                                   [&log](float fraction) { log.progress.push_back(fraction); },
                                   [&log, this] { ++log.errors; log.busyInCallbacks |= manager_.isBusy(); });
        EXPECT_TRUE(started);
        EXPECT_TRUE(manager_.isBusy());
        log.longestCall = untilIdle();
        EXPECT_FALSE(manager_.isBusy());
        // Once idle, the pump does nothing.
        const std::size_t reports = log.progress.size();
        manager_.runQueuedActions();
        EXPECT_EQ(reports, log.progress.size());
        return log;
    }
    // Frames as the wizard screen runs them (the transfer in every frame, the
    // pump in every third) until the phase has ended; the longest call.
    std::chrono::steady_clock::duration untilIdle()
    {
        std::chrono::steady_clock::duration longest{};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int frame = 0; manager_.isBusy() && std::chrono::steady_clock::now() < deadline; ++frame) {
            const auto before = std::chrono::steady_clock::now();
            manager_.advanceTransfer();
            if (frame % 3 == 0)
                manager_.runQueuedActions();
            longest = std::max(longest, std::chrono::steady_clock::now() - before);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return longest;
    }
    PhaseLog scan()
    {
        return run([this](auto done, auto progress, auto error) { return manager_.scan(done, progress, error); });
    }
    PhaseLog apply()
    {
        return run([this](auto done, auto progress, auto error) {
            return manager_.planDeviceSync(done, progress, error);
        });
    }
    PhaseLog cloudUpdate()
    {
        return run([this](auto done, auto progress, auto error) { return manager_.checkCloud(done, progress, error); });
    }

    // The files a folder holds, each with whether it is the whole file that
    // content() makes for its name.
    std::map<std::string, bool> wholeFiles(const std::string& folder) const
    {
        std::map<std::string, bool> out;
        for (const std::string& name : names(folder))
            out[name] = read(folder + "/" + name) == content(name);
        return out;
    }

    // key -> (state, action)
    std::map<std::string, std::pair<int, int>> rows()
    {
        std::map<std::string, std::pair<int, int>> out;
        for (const auto& row : manager_.tuningEntries())
            out[row.first] = {row.second.state, row.second.action};
        return out;
    }

    // (state, action) of one row; (-1, -1) when there is no such row.
    std::pair<int, int> row(const std::string& key)
    {
        const auto found = manager_.tuningEntries().find(key);
        if (found == manager_.tuningEntries().end())
            return {-1, -1};
        return {found->second.state, found->second.action};
    }

    // Starts the apply on a unit that refuses the rename and stalls the
    // store of the tuning under its own name, and runs the wizard screen's
    // frames until the unit has begun that copy; false when it never does.
    bool applyUntilStoredUnderItsName(const std::string& tuning)
    {
        setUnitFaults({"refuse RNFR", "stall STOR 100 " + tuning});
        if (!manager_.planDeviceSync({}, {}, {}))
            return false;
        const auto storing = [this, &tuning] {
            const std::vector<std::string> stores = commands("STOR");
            return std::find(stores.begin(), stores.end(), "STOR " + tuning) != stores.end() &&
                   exists("unit/SpeakerTunings/" + tuning);
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!storing() && std::chrono::steady_clock::now() < until) {
            manager_.advanceTransfer();
            manager_.runQueuedActions();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return storing();
    }

    // The commands the unit received that start with the text, in order.
    std::vector<std::string> commands(const std::string& start) const
    {
        std::vector<std::string> found;
        for (const std::string& line : ftpLog())
            if (line.rfind(start, 0) == 0)
                found.push_back(line);
        return found;
    }

    FTPFileManager& manager_ = FTPFileManager::instance();
};

TEST_F(LibrarySync, RootsComeFromTheFramework)
{
    manager_.initPaths();
    EXPECT_EQ(path("writable") + "/", manager_.writableRoot());
    EXPECT_EQ(fs::path(path("res/medium")).string() + "/", manager_.resourceRoot());
    manager_.initPaths(); // entering the discovery screen again sets the same roots
    EXPECT_EQ(fs::path(path("res/medium")).string() + "/", manager_.resourceRoot());
}

TEST_F(LibrarySync, ScanOfALibraryInStepFormsTheRowsInOnePass)
{
    factory("SpeakerTunings", {kA12, kA15});
    factory("AmpData", {kX4});
    put("unit/SpeakerTunings/" + kA12, content(kA12));
    put("unit/SpeakerTunings/" + kA15, content(kA15));
    put("unit/AmplifierData/" + kX4, content(kX4));
    startPeers();

    const PhaseLog log = scan();
    EXPECT_EQ(1, log.done);
    EXPECT_EQ(0, log.errors);
    EXPECT_FALSE(log.busyInCallbacks);
    EXPECT_EQ(FTPFileManager::kPhaseScan, manager_.phase());
    EXPECT_EQ(fractions({{1, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}), log.progress);
    const std::map<std::string, std::pair<int, int>> expected = {
        {"Lumen.Power", {TuningEntry::kStateLoaded, TuningEntry::kActionNoChange}},
        {"Torva.Arc", {TuningEntry::kStateLoaded, TuningEntry::kActionNoChange}}};
    EXPECT_EQ(expected, rows());
    EXPECT_EQ(2u, commands("NLST").size());
    EXPECT_TRUE(commands("RETR").empty());
    EXPECT_TRUE(commands("DELE").empty());
    EXPECT_EQ(1u, commands("USER").size()); // one login served the whole run
}

TEST_F(LibrarySync, ScanBringsTheComputerUpToDateFromTheUnit)
{
    factory("SpeakerTunings", {kA12});
    put("writable/SpeakerTunings/" + kP8Old, content(kP8Old));
    put("unit/SpeakerTunings/" + kP8New, content(kP8New));   // newer than the local copy
    put("unit/SpeakerTunings/" + kA12, content(kA12));
    put("unit/SpeakerTunings/" + kA12Old, content(kA12Old)); // an older second copy
    put("unit/AmplifierData/" + kX4, content(kX4));          // on the unit only
    startPeers();

    const PhaseLog log = scan();
    EXPECT_EQ(1, log.done);
    EXPECT_EQ(0, log.errors);
    // Six listings, then a second pass counted from 1 again: two downloads, a
    // download that proves the unit's newest A12 whole, a delete of the older
    // one on the unit, a local delete and four listings.
    EXPECT_EQ(fractions({{1, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}, {2, 10}, {3, 10},
                         {4, 10}, {5, 10}, {6, 10}, {7, 10}, {8, 10}, {9, 10}, {10, 10}}),
              log.progress);

    EXPECT_EQ(content(kP8New), read("writable/SpeakerTunings/" + kP8New));
    EXPECT_EQ(content(kX4), read("writable/AmpData/" + kX4));
    EXPECT_EQ(std::vector<std::string>{kP8New}, names("writable/SpeakerTunings")); // the older copy is gone
    EXPECT_EQ((std::vector<std::string>{kA12, kP8New}), names("unit/SpeakerTunings"));
    EXPECT_EQ(std::vector<std::string>{"DELE SpeakerTunings/" + kA12Old}, commands("DELE"));
    // Downloads come before deletes; the unit's A12 was checked, not kept.
    EXPECT_EQ(1u, commands("RETR " + kA12).size());
    const std::vector<std::string> all = ftpLog();
    const auto firstDelete = std::find(all.begin(), all.end(), "DELE SpeakerTunings/" + kA12Old);
    for (const std::string& retr : commands("RETR"))
        EXPECT_LT(std::find(all.begin(), all.end(), retr), firstDelete) << retr;
    EXPECT_EQ(4u, commands("NLST").size()); // both passes listed the unit

    const std::map<std::string, std::pair<int, int>> expected = {
        {"Lumen.Power", {TuningEntry::kStateLoaded, TuningEntry::kActionNoChange}},
        {"Torva.Arc", {TuningEntry::kStateLoaded, TuningEntry::kActionNoChange}},
        {"Veyra.Point", {TuningEntry::kStateLoaded, TuningEntry::kActionNoChange}}};
    EXPECT_EQ(expected, rows());
}

TEST_F(LibrarySync, ApplyUploadsBeforeItDeletes)
{
    factory("SpeakerTunings", {kA12});                          // factory only
    put("writable/SpeakerTunings/" + kP8New, content(kP8New));  // newer than the unit's
    put("writable/SpeakerTunings/" + kT1, content(kT1));        // in step with the unit
    put("writable/SpeakerTunings/" + kC1, content(kC1));        // the custom row, local only
    put("unit/SpeakerTunings/" + kP8Old, content(kP8Old));
    put("unit/SpeakerTunings/" + kT1, content(kT1));
    startPeers();

    ASSERT_EQ(1, scan().done);
    const std::map<std::string, std::pair<int, int>> scanned = {
        {"Custom.Custom", {TuningEntry::kStateLoaded, TuningEntry::kActionLoad}},
        {"Torva.Arc", {TuningEntry::kStateNotLoaded, TuningEntry::kActionNoChange}},
        {"Veyra.Point", {TuningEntry::kStateHasUpdate, TuningEntry::kActionLoad}},
        {"Veyra.Twin", {TuningEntry::kStateLoaded, TuningEntry::kActionNoChange}}};
    ASSERT_EQ(scanned, rows());

    manager_.tuningEntries().at("Torva.Arc").action = TuningEntry::kActionLoad;
    manager_.tuningEntries().at("Veyra.Twin").action = TuningEntry::kActionRemove;
    const PhaseLog log = apply();
    EXPECT_EQ(1, log.done);
    EXPECT_EQ(0, log.errors);
    EXPECT_EQ(FTPFileManager::kPhaseApply, manager_.phase());
    EXPECT_EQ(fractions({{1, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}), log.progress);

    // The factory file went from the resource root, the others from the writable root.
    EXPECT_EQ(content(kA12), read("unit/SpeakerTunings/" + kA12));
    EXPECT_EQ(content(kP8New), read("unit/SpeakerTunings/" + kP8New));
    EXPECT_EQ(content(kC1), read("unit/SpeakerTunings/" + kC1));
    EXPECT_EQ((std::vector<std::string>{kC1, kA12, kP8New}), names("unit/SpeakerTunings"));
    // Each travels under a temporary name and takes its own once the unit holds it whole.
    EXPECT_EQ((std::vector<std::string>{"STOR " + kC1 + ".kx9part", "STOR " + kA12 + ".kx9part",
                                        "STOR " + kP8New + ".kx9part"}),
              commands("STOR"));
    EXPECT_EQ((std::vector<std::string>{"RNTO " + kC1, "RNTO " + kA12, "RNTO " + kP8New}), commands("RNTO"));
    const std::vector<std::string> all = ftpLog();
    const auto lastStore = std::find(all.begin(), all.end(), "RNTO " + kP8New);
    ASSERT_NE(all.end(), lastStore);
    for (const std::string& dele : commands("DELE"))
        EXPECT_GT(std::find(all.begin(), all.end(), dele), lastStore) << dele;
    EXPECT_EQ((std::vector<std::string>{"DELE SpeakerTunings/" + kP8Old, "DELE SpeakerTunings/" + kT1}),
              commands("DELE"));
    EXPECT_EQ(scanned.size(), rows().size()); // the next scan refreshes the rows
}

TEST_F(LibrarySync, CloudUpdateWithNothingNewerEndsAfterTheTwoManifests)
{
    factory("SpeakerTunings", {kA12});
    put("unit/SpeakerTunings/" + kA12, content(kA12));
    cloudManifest("tl-speaker-tunings", {kA12});
    startPeers();
    ASSERT_EQ(1, scan().done);

    const PhaseLog log = cloudUpdate();
    EXPECT_EQ(1, log.done);
    EXPECT_EQ(0, log.errors);
    EXPECT_EQ(FTPFileManager::kPhaseCloudUpdate, manager_.phase());
    EXPECT_EQ(fractions({{1, 3}, {1, 3}, {2, 3}, {3, 3}}), log.progress);
    EXPECT_EQ((std::vector<std::string>{"GET /tl-amplifier-data/Manifest via=-", "GET /tl-speaker-tunings/Manifest via=-"}),
              httpLog());
    EXPECT_FALSE(exists("writable/SpeakerTunings"));
}

TEST_F(LibrarySync, CloudUpdateFetchesNewerFilesAndScansAgainInPhaseThree)
{
    put("writable/SpeakerTunings/" + kP8Old, content(kP8Old));
    put("unit/SpeakerTunings/" + kP8Old, content(kP8Old));
    cloudManifest("tl-speaker-tunings", {kP8Old, kP8New, "not a tuning", kP8New + "\r"});
    cloudManifest("tl-amplifier-data", {kX4});
    put("cloud/tl-speaker-tunings/" + kP8New, content(kP8New));
    put("cloud/tl-amplifier-data/" + kX4, content(kX4));
    startPeers();
    ASSERT_EQ(1, scan().done);

    std::vector<int> phases;
    const PhaseLog log = run([this, &phases](auto done, auto progress, auto error) {
        return manager_.checkCloud(done,
                                   [this, &phases, progress](float fraction) {
                                       phases.push_back(manager_.phase());
                                       progress(fraction);
                                   },
                                   error);
    });
    EXPECT_EQ(1, log.done); // only once the closing scan has ended
    EXPECT_EQ(0, log.errors);
    EXPECT_TRUE(std::all_of(phases.begin(), phases.end(), [](int p) { return p == FTPFileManager::kPhaseCloudUpdate; }));
    EXPECT_EQ(FTPFileManager::kPhaseCloudUpdate, manager_.phase());
    // Two manifests and two downloads; then a scan of two passes, the second
    // for the local delete of the superseded copy.
    EXPECT_EQ(4u + 2u + 8u + 5u, log.progress.size());

    EXPECT_EQ(content(kP8New), read("writable/SpeakerTunings/" + kP8New));
    EXPECT_EQ(content(kX4), read("writable/AmpData/" + kX4));
    // The scan dropped the superseded local copy and left the unit as it was.
    EXPECT_EQ(std::vector<std::string>{kP8New}, names("writable/SpeakerTunings"));
    EXPECT_EQ(std::vector<std::string>{kP8Old}, names("unit/SpeakerTunings"));
    const std::map<std::string, std::pair<int, int>> expected = {
        {"Lumen.Power", {TuningEntry::kStateNotLoaded, TuningEntry::kActionNoChange}},
        {"Veyra.Point", {TuningEntry::kStateHasUpdate, TuningEntry::kActionLoad}}};
    EXPECT_EQ(expected, rows());
}

TEST_F(LibrarySync, CloudUpdateInTestModeUsesTheTestContainersThroughTheProxy)
{
    cloudManifest("tl-speaker-tunings", {kP8New});
    put("cloud/tl-speaker-tunings/" + kP8New, content(kP8New));
    cloudManifest("tl-speaker-tunings-test", {kT1});
    put("cloud/tl-speaker-tunings-test/" + kT1, content(kT1));
    put("cloud/tl-amplifier-data-test/Manifest", {});
    startPeers();
    startProxy();
    ASSERT_EQ(1, scan().done);
    useTestMode(true);
    useProxy(false);

    const PhaseLog log = cloudUpdate();
    EXPECT_EQ(1, log.done);
    EXPECT_EQ(content(kT1), read("writable/SpeakerTunings/" + kT1));
    EXPECT_FALSE(exists("writable/SpeakerTunings/" + kP8New));
    const std::vector<std::string> expected = {"GET /tl-amplifier-data-test/Manifest via=1.1",
                                               "GET /tl-speaker-tunings-test/Manifest via=1.1",
                                               "GET /tl-speaker-tunings-test/" + kT1 + " via=1.1"};
    const std::vector<std::string> requests = httpLog();
    ASSERT_EQ(expected.size(), requests.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(0u, requests[i].rfind(expected[i], 0)) << requests[i];
    EXPECT_EQ(3u, linesWith(proxyLog(), "Request").size());
    EXPECT_TRUE(commands("RETR").empty()); // the unit is never reached through the proxy
}

TEST_F(LibrarySync, UnitWithoutAFolderFailsTheScanAfterThreeAttempts)
{
    factory("SpeakerTunings", {kA12});
    put("unit/SpeakerTunings/" + kA12, content(kA12));
    fs::remove_all(path("unit/AmplifierData"));
    startPeers();

    const PhaseLog log = scan();
    EXPECT_EQ(0, log.done);
    EXPECT_EQ(1, log.errors);
    EXPECT_FALSE(log.busyInCallbacks);
    // Five listings went through; the failing one reports no progress.
    EXPECT_EQ(fractions({{1, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}}), log.progress);
    EXPECT_EQ(3u, commands("CWD AmplifierData").size());
    EXPECT_EQ(3u, commands("USER").size()); // each retry on a fresh connection
    EXPECT_TRUE(manager_.tuningEntries().empty());
    EXPECT_EQ(FTPFileManager::kPhaseScan, manager_.phase());
}

TEST_F(LibrarySync, CloudFileThatCannotBeFetchedFailsTheUpdateAndKeepsTheRows)
{
    factory("SpeakerTunings", {kA12});
    put("unit/SpeakerTunings/" + kA12, content(kA12));
    cloudManifest("tl-speaker-tunings", {kP8New}); // listed, but not in the store
    startPeers();
    ASSERT_EQ(1, scan().done);

    const PhaseLog log = cloudUpdate();
    EXPECT_EQ(0, log.done);
    EXPECT_EQ(1, log.errors);
    EXPECT_EQ(3u, linesWith(httpLog(), "GET /tl-speaker-tunings/" + kP8New).size());
    EXPECT_FALSE(exists("writable/SpeakerTunings/" + kP8New));
    EXPECT_EQ(1u, rows().count("Torva.Arc")); // the rows of the last scan remain
    // The page can name the cause: the store's own status.
    EXPECT_EQ(std::vector<std::string>{kP8New + ": HTTP 404"}, manager_.stepFailures());
}

// A cloud copy that arrives whole by its framing yet fails the file's check
// is the cloud's fault, which no retry mends: it is said, nothing of it is
// saved (the computer's copy stays), and the update's other files still come.
TEST_F(LibrarySync, ACloudCopyThatFailsTheCheckHoldsNothingElseBack)
{
    put("writable/SpeakerTunings/" + kP8Old, content(kP8Old));
    cloudManifest("tl-speaker-tunings", {kP8New});
    cloudManifest("tl-amplifier-data", {kX4});
    Bytes broken = content(kP8New);
    broken[broken.size() / 2] ^= 0x5a;
    put("cloud/tl-speaker-tunings/" + kP8New, broken);
    put("cloud/tl-amplifier-data/" + kX4, content(kX4));
    startPeers();
    ASSERT_EQ(1, scan().done);

    ::testing::internal::CaptureStderr();
    const PhaseLog log = cloudUpdate();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, log.done);
    EXPECT_EQ(0, log.errors);
    EXPECT_NE(std::string::npos, said.find("/tl-speaker-tunings/" + kP8New)) << said;
    EXPECT_FALSE(exists("writable/SpeakerTunings/" + kP8New));
    EXPECT_EQ(content(kP8Old), read("writable/SpeakerTunings/" + kP8Old));
    EXPECT_EQ(content(kX4), read("writable/AmpData/" + kX4));
}

// A cloud file whose store trickles below the program's speed bound (40
// bytes/s) ends its step after one attempt, within the bound's window (here
// 2 s instead of 20); the update's other files still come, its closing scan
// runs, and it ends in its error, which names the file and the stall.
TEST_F(LibrarySync, ACloudFileThatTricklesEndsItsStepAndTheUpdateGoesOn)
{
    const ShortStallWindow limits;
    cloudManifest("tl-speaker-tunings", {kP8New});
    cloudManifest("tl-amplifier-data", {kX4});
    const Bytes trickled = content(kX4);
    ASSERT_GT(trickled.size(), 1000u); // more than the test's time lets through
    put("cloud/tl-amplifier-data/" + kX4, trickled);
    put("cloud/tl-amplifier-data/" + kX4 + ".trickle", text("40"));
    put("cloud/tl-speaker-tunings/" + kP8New, content(kP8New));
    startPeers();
    ASSERT_EQ(1, scan().done);

    const std::size_t listings = commands("NLST").size();
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    const PhaseLog log = cloudUpdate();
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string said = ::testing::internal::GetCapturedStderr();
    // 2 s of the window after libcurl's six seconds of speed span, and slack.
    EXPECT_LT(took, std::chrono::seconds(12));
    EXPECT_EQ(0, log.done);
    EXPECT_EQ(1, log.errors);
    EXPECT_FALSE(log.busyInCallbacks);
    EXPECT_EQ(1u, linesWith(httpLog(), "GET /tl-amplifier-data/" + kX4).size()); // no retry
    EXPECT_FALSE(exists("writable/AmpData/" + kX4));
    EXPECT_EQ(content(kP8New), read("writable/SpeakerTunings/" + kP8New));
    ASSERT_EQ(1u, manager_.stepFailures().size());
    EXPECT_NE(std::string::npos, manager_.stepFailures()[0].find(kX4)) << manager_.stepFailures()[0];
    EXPECT_NE(std::string::npos, manager_.stepFailures()[0].find("stalled")) << manager_.stepFailures()[0];
    EXPECT_NE(std::string::npos, said.find("/tl-amplifier-data/" + kX4)) << said;
    // The page's cause, in the user's words, names the file too.
    EXPECT_EQ("The cloud store stopped answering. " + kX4 + " was not downloaded from the cloud.",
              manager_.failure());
    // The closing scan ran: the unit's folders are listed again.
    EXPECT_EQ(FTPFileManager::kPhaseCloudUpdate, manager_.phase());
    EXPECT_EQ(listings + 2, commands("NLST").size());
}

TEST_F(LibrarySync, StartWhileBusyIsRefused)
{
    put("unit/SpeakerTunings/" + kA12, content(kA12));
    startPeers();
    int scanDone = 0;
    ASSERT_TRUE(manager_.scan([&scanDone] { ++scanDone; }, {}, {}));
    int refusedCalls = 0;
    const auto count = [&refusedCalls] { ++refusedCalls; };
    EXPECT_FALSE(manager_.checkCloud(count, [&refusedCalls](float) { ++refusedCalls; }, count));
    EXPECT_FALSE(manager_.planDeviceSync(count, {}, count));
    EXPECT_EQ(FTPFileManager::kPhaseScan, manager_.phase());
    untilIdle();
    EXPECT_EQ(1, scanDone);
    EXPECT_EQ(0, refusedCalls);
    EXPECT_TRUE(httpLog().empty());
}

TEST_F(LibrarySync, ScanAndApplyReachTheUnitDirectlyWhateverTheEnvironmentNamesAsProxy)
{
    const auto proxy = ServerProcess::silent(0, "", path("proxy/connections.log"));
    const EnvironmentProxy environment("http://" + proxy->hostPort());
    factory("SpeakerTunings", {kA12});
    put("unit/SpeakerTunings/" + kT1, content(kT1));
    startPeers();

    const PhaseLog scanned = scan();
    EXPECT_EQ(1, scanned.done);
    EXPECT_EQ(0, scanned.errors);
    EXPECT_EQ(content(kT1), read("writable/SpeakerTunings/" + kT1));
    manager_.tuningEntries().at("Torva.Arc").action = TuningEntry::kActionLoad;
    const PhaseLog applied = apply();
    EXPECT_EQ(1, applied.done);
    EXPECT_EQ(0, applied.errors);
    EXPECT_EQ(content(kA12), read("unit/SpeakerTunings/" + kA12));
    EXPECT_TRUE(readLines(path("proxy/connections.log")).empty());
}

TEST_F(LibrarySync, AnApplyThatBreaksOffLeavesTheUnitsOlderCopy)
{
    struct Case {
        const char* what;
        std::vector<std::string> faults;
        bool applied;
    };
    const Case cases[] = {
        {"whole", {}, true},
        {"cut half-way, answered as complete", {"cut STOR 100"}, false},
        {"cut, and the unit gives no size but in its listing", {"cut STOR 100", "unknown SIZE"}, false},
        {"no size anywhere", {"unknown SIZE", "list_without_size"}, false},
        {"no rename on the unit", {"refuse RNFR"}, true},
        // The unit says it renamed: the newer copy is not on the unit, so
        // the older one stays, through the next scan too.
        {"the rename answered, nothing renamed", {"pretend RNTO"}, false},
        {"no rename, and cut", {"refuse RNFR", "cut STOR 100"}, false},
        // The copy stored under the name itself, once the rename was refused,
        // breaks off: it goes again, and the older copy stays.
        {"no rename, and the direct copy cut", {"refuse RNFR", "cut STOR 100 " + kP8New}, false},
        {"no rename, and the direct copy stalled", {"refuse RNFR", "stall STOR 100 " + kP8New}, false},
        {"stalled for good", {"stall STOR 100"}, false},
        {"every byte taken, but never confirmed", {"stall STOR " + std::to_string(content(kP8New).size())}, false},
    };
    const ShortTransferLimits limits;
    put("writable/SpeakerTunings/" + kP8New, content(kP8New));
    startPeers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : names("unit/SpeakerTunings"))
            fs::remove(path("unit/SpeakerTunings/" + name));
        put("unit/SpeakerTunings/" + kP8Old, content(kP8Old));
        setUnitFaults({});
        ASSERT_EQ(1, scan().done);
        ASSERT_EQ(TuningEntry::kActionLoad, manager_.tuningEntries().at("Veyra.Point").action);

        setUnitFaults(c.faults);
        const PhaseLog applied = apply();
        EXPECT_EQ(c.applied ? 1 : 0, applied.done);
        EXPECT_EQ(c.applied ? 0 : 1, applied.errors);
        EXPECT_LT(applied.longestCall, std::chrono::milliseconds(500));

        // The scan after it finds the unit as the apply left it, and cleans
        // up what an interrupted upload left under a temporary name.
        setUnitFaults({});
        EXPECT_EQ(1, scan().done);
        const std::map<std::string, bool> expected = {{c.applied ? kP8New : kP8Old, true}};
        EXPECT_EQ(expected, wholeFiles("unit/SpeakerTunings"));
        EXPECT_EQ(content(kP8New), read("writable/SpeakerTunings/" + kP8New));
        const std::pair<int, int> row = c.applied ? std::make_pair(TuningEntry::kStateLoaded, TuningEntry::kActionNoChange)
                                                  : std::make_pair(TuningEntry::kStateHasUpdate, TuningEntry::kActionLoad);
        EXPECT_EQ(row, rows().at("Veyra.Point"));
    }
}

// The program ends while the unit, which refused the rename, takes a tuning
// under its own name: the apply's upload deletes the cut copy before the
// manager lets go, within the bound, and the unit keeps its older copy whole.
TEST_F(LibrarySync, TheProgramsEndLeavesNoCutTuningUnderItsName)
{
    using namespace std::chrono_literals;
    put("writable/SpeakerTunings/" + kP8New, content(kP8New));
    startPeers();
    put("unit/SpeakerTunings/" + kP8Old, content(kP8Old));
    ASSERT_EQ(1, scan().done);
    ASSERT_TRUE(applyUntilStoredUnderItsName(kP8New));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(manager_.stopTransfer(2s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    EXPECT_FALSE(manager_.transferRunning());
    EXPECT_EQ((std::map<std::string, bool>{{kP8Old, true}}), wholeFiles("unit/SpeakerTunings"));
    EXPECT_FALSE(exists("writable/UnitCleanUp")); // nothing left to record

    // Should the pump run again, the step is tried anew and the apply ends.
    setUnitFaults({});
    untilIdle();
    EXPECT_FALSE(manager_.isBusy());
}

TEST_F(LibrarySync, AScanDeletesOnlyWhatAWholeDownloadReplaced)
{
    enum class Outcome { Fetched, Unreadable, Failed };
    struct Case {
        const char* what;
        std::vector<std::string> faults;
        Outcome outcome;
    };
    const Case cases[] = {
        {"whole", {}, Outcome::Fetched},
        {"cut short of the size the unit announced", {"cut RETR 100"}, Outcome::Failed},
        // The bytes the unit gave fail the check: its copy reads as broken,
        // newer than any whole one, and the row says so.
        {"cut, and the unit announces no size", {"unknown SIZE", "cut RETR 100"}, Outcome::Unreadable},
    };
    startPeers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("writable/SpeakerTunings/" + kP8Old, content(kP8Old));
        put("unit/SpeakerTunings/" + kP8New, content(kP8New));
        fs::remove(path("writable/SpeakerTunings/" + kP8New));
        setUnitFaults(c.faults);
        const PhaseLog scanned = scan();
        EXPECT_EQ(c.outcome == Outcome::Failed ? 0 : 1, scanned.done);
        EXPECT_EQ(c.outcome == Outcome::Failed ? 1 : 0, scanned.errors);
        const std::map<std::string, bool> expected = {{c.outcome == Outcome::Fetched ? kP8New : kP8Old, true}};
        EXPECT_EQ(expected, wholeFiles("writable/SpeakerTunings"));
        EXPECT_EQ(std::vector<std::string>{kP8New}, names("unit/SpeakerTunings"));
        if (c.outcome == Outcome::Unreadable) {
            EXPECT_EQ(std::make_pair(TuningEntry::kStateBrokenOnUnit, TuningEntry::kActionNoChange),
                      rows().at("Veyra.Point"));
        }
    }
}

// A unit that holds an older whole copy and a newer copy that fails the check
// (cut under its final name by a unit that could not rename). The broken copy
// counts as absent: a whole copy of the same version or a newer one replaces
// it through the row's own update. Where none exists, the row says the
// unit's copy is broken and nothing is deleted until the user chooses: its
// "Update" (the older whole copy stays the unit's) or its "Remove" (of only
// the broken copy). Scanned and applied twice, as a user does.
TEST_F(LibrarySync, AUnitCopyThatFailsTheCheckCountsAsAbsent)
{
    const std::string newest = "Veyra_Point_P8_1_2_0_0_9.hdf";
    const Bytes newestBytes = equipmentFile(newest, plainFixture(kP8New));
    const Bytes whole = content(kP8New);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    using Rows = std::map<std::string, std::pair<int, int>>;
    const Rows hasUpdate = {{"Veyra.Point", {TuningEntry::kStateHasUpdate, TuningEntry::kActionLoad}}};
    const Rows loaded = {{"Veyra.Point", {TuningEntry::kStateLoaded, TuningEntry::kActionNoChange}}};
    const Rows broken = {{"Veyra.Point", {TuningEntry::kStateBrokenOnUnit, TuningEntry::kActionNoChange}}};
    struct Case {
        const char* what;
        std::map<std::string, Bytes> local; // the computer's copies
        Rows scanned;
        int choice; // the row's action the user sets; -1: as scanned
        std::map<std::string, Bytes> unitAfter;  // once applied and scanned again
        std::map<std::string, Bytes> localAfter;
    };
    const Case cases[] = {
        {"the same version on the computer", {{kP8New, whole}}, hasUpdate, -1, {{kP8New, whole}}, {{kP8New, whole}}},
        // Nothing whole can take the newer copy's place: "Update" keeps the
        // older whole copy and deletes the broken one.
        {"an older version on the computer",
         {{kP8Old, content(kP8Old)}},
         broken,
         TuningEntry::kActionLoad,
         {{kP8Old, content(kP8Old)}},
         {{kP8Old, content(kP8Old)}}},
        // The broken copy goes with the older one once the newest is proven whole.
        {"a newer version on the computer", {{newest, newestBytes}}, hasUpdate, -1, {{newest, newestBytes}},
         {{newest, newestBytes}}},
        // The scan fetches the unit's whole copy, as it would without the
        // broken one; "Remove" deletes only the broken copy.
        {"nothing on the computer",
         {},
         broken,
         TuningEntry::kActionRemove,
         {{kP8Old, content(kP8Old)}},
         {{kP8Old, content(kP8Old)}}},
    };
    startPeers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"writable/SpeakerTunings", "unit/SpeakerTunings"}) {
            fs::remove_all(path(folder));
            fs::create_directories(path(folder));
        }
        for (const auto& file : c.local)
            put("writable/SpeakerTunings/" + file.first, file.second);
        put("unit/SpeakerTunings/" + kP8Old, content(kP8Old));
        put("unit/SpeakerTunings/" + kP8New, cut);
        const auto folder = [this](const std::string& name) {
            std::map<std::string, Bytes> files;
            for (const std::string& file : names(name))
                files[file] = read(name + "/" + file);
            return files;
        };

        ASSERT_EQ(1, scan().done);
        EXPECT_EQ(c.scanned, rows());
        EXPECT_EQ(cut, read("unit/SpeakerTunings/" + kP8New));
        if (c.choice != -1)
            manager_.tuningEntries().at("Veyra.Point").action = c.choice;
        EXPECT_EQ(1, apply().done);
        EXPECT_EQ(1, scan().done);
        EXPECT_EQ(loaded, rows());
        EXPECT_EQ(c.unitAfter, folder("unit/SpeakerTunings"));
        EXPECT_EQ(c.localAfter, folder("writable/SpeakerTunings"));

        // Again: the library is in step, nothing more is sent or deleted.
        const std::size_t logged = ftpLog().size();
        EXPECT_EQ(1, apply().done);
        EXPECT_EQ(1, scan().done);
        EXPECT_EQ(loaded, rows());
        EXPECT_EQ(c.unitAfter, folder("unit/SpeakerTunings"));
        const std::vector<std::string> log = ftpLog();
        for (const char* command : {"DELE", "STOR", "RNTO"})
            EXPECT_TRUE(linesWith({log.begin() + static_cast<long>(logged), log.end()}, command).empty()) << command;
    }
}

// Two versions on the computer: the older goes only while the newer one
// passes the check.
TEST_F(LibrarySync, AScanDeletesNoLocalCopyForANewerOneThatFailsTheCheck)
{
    Bytes damaged = content(kP8New);
    damaged[2] ^= 0x01; // the check value: the payload still names the row
    struct Case {
        const char* what;
        Bytes newer;
        bool olderKept;
        std::pair<int, int> row;
    };
    const Case cases[] = {
        {"whole", content(kP8New), false, {TuningEntry::kStateNotLoaded, TuningEntry::kActionNoChange}},
        // The damaged copy counts as absent; the older one is the computer's.
        {"damaged", damaged, true, {TuningEntry::kStateNotLoaded, TuningEntry::kActionNoChange}},
    };
    startPeers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("writable/SpeakerTunings/" + kP8Old, content(kP8Old));
        put("writable/SpeakerTunings/" + kP8New, c.newer);
        ASSERT_EQ(1, scan().done);
        EXPECT_EQ(c.olderKept, exists("writable/SpeakerTunings/" + kP8Old));
        EXPECT_EQ(c.newer, read("writable/SpeakerTunings/" + kP8New));
        EXPECT_EQ(c.row, rows().at("Veyra.Point"));
    }
}

// A local file that fails the check is never sent, even where the row's
// action would load it (the custom row always does): it counts as absent, so
// the scan fetches the unit's whole copy beside it and the row reads as that.
TEST_F(LibrarySync, ACorruptLocalFileIsNeverSent)
{
    Bytes x4New = content(kX4New);
    x4New[x4New.size() / 2] ^= 0x08;
    Bytes c1 = content(kC1);
    c1.resize(c1.size() - 1);
    const std::string c2 = "Custom_Custom_C2_1_0_0_0_0.hdf";
    put("writable/AmpData/" + kX4New, x4New);        // newer than the unit's
    put("writable/SpeakerTunings/" + kC1, c1);       // on the computer only
    put("writable/SpeakerTunings/" + c2, equipmentFile(c2, plainFixture(kC1)));
    put("unit/AmplifierData/" + kX4, content(kX4));
    startPeers();

    ASSERT_EQ(1, scan().done);
    EXPECT_EQ(std::make_pair(TuningEntry::kStateLoaded, TuningEntry::kActionNoChange), rows().at("Lumen.Power"));
    EXPECT_EQ(content(kX4), read("writable/AmpData/" + kX4));
    EXPECT_EQ(x4New, read("writable/AmpData/" + kX4New));
    manager_.tuningEntries().at("Lumen.Power").action = TuningEntry::kActionLoad;
    ASSERT_EQ(TuningEntry::kActionLoad, manager_.tuningEntries().at("Custom.Custom").action);

    const PhaseLog applied = apply();
    EXPECT_EQ(1, applied.done);
    EXPECT_EQ(0, applied.errors);
    EXPECT_EQ(std::vector<std::string>{kX4}, names("unit/AmplifierData"));
    EXPECT_EQ(content(kX4), read("unit/AmplifierData/" + kX4));
    // The whole custom file went; the broken one did not.
    EXPECT_EQ(std::vector<std::string>{c2}, names("unit/SpeakerTunings"));
    EXPECT_EQ((std::vector<std::string>{"STOR " + c2 + ".kx9part"}), commands("STOR"));
    EXPECT_TRUE(commands("DELE").empty());
}

// A copy on the computer that fails the check counts as absent: the scan
// fetches the unit's whole copy in its place, the update from the cloud the
// cloud's, each saved over the broken one only once it is whole. Where no
// whole copy is found the broken one stays, and its row says so ("?"). Each
// case ends with a second scan, which finds a mended library clean.
TEST_F(LibrarySync, ABrokenCopyOnTheComputerIsReplacedByAWholeOne)
{
    const auto damaged = [](const std::string& name) {
        Bytes bytes = content(name);
        bytes[2] ^= 0x01; // the check value: the payload still names the row
        return bytes;
    };
    enum class Unit { Whole, Broken, None };
    struct Case {
        const char* what;
        bool factory; // the broken copy is the factory's, not the local folder's
        Unit unit;
        bool inCloud;
        int state; // once the scan, or the update from the cloud, has ended
    };
    const Case cases[] = {
        {"the local folder's copy, the unit's whole", false, Unit::Whole, false, TuningEntry::kStateLoaded},
        {"the factory's copy, the unit's whole", true, Unit::Whole, false, TuningEntry::kStateLoaded},
        {"the unit's broken too", false, Unit::Broken, false, TuningEntry::kStateUnreadable},
        {"on the computer only", false, Unit::None, false, TuningEntry::kStateUnreadable},
        {"on the computer only, the cloud's whole", false, Unit::None, true, TuningEntry::kStateNotLoaded},
        // The closing scan checks the unit's copy again, found broken before:
        // the row offers to load the cloud's.
        {"the unit's broken, the cloud's whole", false, Unit::Broken, true, TuningEntry::kStateNotLoaded},
    };
    startPeers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"writable/SpeakerTunings", "unit/SpeakerTunings", "res/medium/SpeakerTunings"}) {
            fs::remove_all(path(folder));
            fs::create_directories(path(folder));
        }
        const std::string local = c.factory ? "res/medium/SpeakerTunings/" : "writable/SpeakerTunings/";
        put("res/medium/SpeakerTunings/Manifest", text(c.factory ? kP8New + "\n" : ""));
        put(local + kP8New, damaged(kP8New));
        if (c.unit != Unit::None)
            put("unit/SpeakerTunings/" + kP8New, c.unit == Unit::Whole ? content(kP8New) : damaged(kP8New));
        cloudManifest("tl-speaker-tunings", c.inCloud ? std::vector<std::string>{kP8New} : std::vector<std::string>{});
        put("cloud/tl-speaker-tunings/" + kP8New, content(kP8New));
        const std::size_t requested = httpLog().size();

        ASSERT_EQ(1, scan().done);
        if (c.inCloud) {
            ASSERT_EQ(1, cloudUpdate().done);
            const std::vector<std::string> requests = httpLog();
            EXPECT_EQ(1u, linesWith({requests.begin() + static_cast<long>(requested), requests.end()},
                                    "GET /tl-speaker-tunings/" + kP8New)
                              .size());
        }
        const bool mended = c.unit == Unit::Whole || c.inCloud;
        const auto holds = [&] {
            EXPECT_EQ(std::make_pair(c.state, TuningEntry::kActionNoChange), row("Veyra.Point"));
            EXPECT_EQ(mended ? content(kP8New) : damaged(kP8New), read("writable/SpeakerTunings/" + kP8New));
            if (c.factory) {
                EXPECT_EQ(damaged(kP8New), read(local + kP8New)); // never written
            }
            if (c.unit != Unit::None) {
                EXPECT_EQ(c.unit == Unit::Whole ? content(kP8New) : damaged(kP8New),
                          read("unit/SpeakerTunings/" + kP8New));
            }
        };
        holds();

        const std::size_t logged = ftpLog().size();
        ASSERT_EQ(1, scan().done);
        holds();
        const std::vector<std::string> all = ftpLog();
        const std::vector<std::string> log(all.begin() + static_cast<long>(logged), all.end());
        EXPECT_TRUE(linesWith(log, "DELE").empty());
        if (c.unit == Unit::Whole) {
            EXPECT_TRUE(linesWith(log, "RETR").empty());
        }
    }
}

// A clean-up the unit refuses (a file in use or read-only) fails nothing: the
// scan or the apply ends as it would, the diagnostic line names the file, the
// file stays and is listed as it is, and every later scan tries again, until
// the unit lets it go.
TEST_F(LibrarySync, ARefusedCleanUpFailsNoPhase)
{
    const Bytes whole = content(kP8New);
    const std::string leftover = kP8New + ".kx9part";
    struct Case {
        const char* what;
        std::map<std::string, Bytes> unit; // the unit's speaker tunings
        std::string refused;
        bool byApply; // the apply's update deletes it, not the scan
    };
    const Case cases[] = {
        {"an older copy", {{kP8Old, content(kP8Old)}, {kP8New, whole}}, kP8Old, false},
        {"what an interrupted upload left", {{kP8New, whole}, {leftover, Bytes(whole.begin(), whole.begin() + 50)}},
         leftover, false},
        {"the older copy an update replaces", {{kP8Old, content(kP8Old)}}, kP8Old, true},
    };
    startPeers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path("unit/SpeakerTunings"));
        fs::create_directories(path("unit/SpeakerTunings"));
        for (const auto& file : c.unit)
            put("unit/SpeakerTunings/" + file.first, file.second);
        put("writable/SpeakerTunings/" + kP8New, whole);
        setUnitFaults({"refuse_delete " + c.refused});
        const std::size_t before = commands("DELE SpeakerTunings/" + c.refused).size();
        const auto deletes = [&] { return commands("DELE SpeakerTunings/" + c.refused).size() - before; };
        if (c.byApply) {
            ASSERT_EQ(1, scan().done);
            ASSERT_EQ(std::make_pair(TuningEntry::kStateHasUpdate, TuningEntry::kActionLoad), row("Veyra.Point"));
        }

        // Refused, and tried again by the next scan: each time the phase
        // ends well, once the unit's refusal is said.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            ::testing::internal::CaptureStderr();
            const PhaseLog log = c.byApply && attempt == 1 ? apply() : scan();
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(1, log.done);
            EXPECT_EQ(0, log.errors);
            EXPECT_EQ(static_cast<std::size_t>(attempt), deletes());
            EXPECT_NE(std::string::npos, said.find("SpeakerTunings/" + c.refused)) << said;
            EXPECT_EQ(whole, read("unit/SpeakerTunings/" + kP8New));
            EXPECT_TRUE(exists("unit/SpeakerTunings/" + c.refused));
            if (!c.byApply || attempt == 2) {
                // The rows tell of both copies as they are.
                EXPECT_EQ(std::make_pair(TuningEntry::kStateLoaded, TuningEntry::kActionNoChange),
                          row("Veyra.Point"));
                const std::vector<std::string> listed =
                    LibraryIndex::equipmentNames(manager_.index().listing(LibraryFolders::kSlotUnitSpeakers), true);
                EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), kP8New));
                EXPECT_NE(std::string::npos,
                          manager_.index().listing(LibraryFolders::kSlotUnitSpeakers).find(c.refused));
            }
        }

        setUnitFaults({});
        const PhaseLog log = scan();
        EXPECT_EQ(1, log.done);
        EXPECT_EQ(3u, deletes());
        EXPECT_EQ(std::vector<std::string>{kP8New}, names("unit/SpeakerTunings"));
        EXPECT_EQ(std::make_pair(TuningEntry::kStateLoaded, TuningEntry::kActionNoChange), row("Veyra.Point"));
    }
}

// The same for a clean-up on the computer: the copy the factory's superseded
// name stands for cannot be removed (there is a folder of that name).
TEST_F(LibrarySync, ARefusedCleanUpOnTheComputerFailsNoScan)
{
    factory("AmpData", {kX4});
    put("writable/AmpData/" + kX4New, content(kX4New));
    put("writable/AmpData/" + kX4 + "/in the way", text("a file"));
    startPeers();
    for (int scanned = 1; scanned <= 2; ++scanned) {
        SCOPED_TRACE(scanned);
        ::testing::internal::CaptureStderr();
        const PhaseLog log = scan();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, log.done);
        EXPECT_EQ(0, log.errors);
        EXPECT_NE(std::string::npos, said.find("AmpData/" + kX4)) << said;
        EXPECT_TRUE(exists("writable/AmpData/" + kX4 + "/in the way"));
        EXPECT_EQ(std::make_pair(TuningEntry::kStateNotLoaded, TuningEntry::kActionNoChange), row("Lumen.Power"));
    }
}

// The user's "Remove" deletes every copy of the row's files on the unit, the
// older one a refused clean-up left included. It is no clean-up: a refusal
// fails the apply, as any failed step does.
TEST_F(LibrarySync, RemoveDeletesEveryUnitCopyAndARefusalFailsTheApply)
{
    put("unit/SpeakerTunings/" + kP8Old, content(kP8Old));
    put("unit/SpeakerTunings/" + kP8New, content(kP8New));
    put("writable/SpeakerTunings/" + kP8New, content(kP8New));
    startPeers();
    setUnitFaults({"refuse_delete " + kP8Old});
    ASSERT_EQ(1, scan().done);
    ASSERT_EQ(std::make_pair(TuningEntry::kStateLoaded, TuningEntry::kActionNoChange), row("Veyra.Point"));
    ASSERT_TRUE(exists("unit/SpeakerTunings/" + kP8Old));

    setUnitFaults({});
    manager_.tuningEntries().at("Veyra.Point").action = TuningEntry::kActionRemove;
    const PhaseLog removed = apply();
    EXPECT_EQ(1, removed.done);
    EXPECT_EQ(0, removed.errors);
    EXPECT_TRUE(names("unit/SpeakerTunings").empty());
    ASSERT_EQ(1, scan().done);
    EXPECT_EQ(std::make_pair(TuningEntry::kStateNotLoaded, TuningEntry::kActionNoChange), row("Veyra.Point"));
    EXPECT_EQ(content(kP8New), read("writable/SpeakerTunings/" + kP8New));

    // A delete counts only once the unit, asked for the name, has no such
    // file: a refusal, and a delete only said (also by a unit whose listings
    // leave the name out), fail the apply.
    struct Case {
        const char* what;
        std::vector<std::string> faults;
    };
    const Case cases[] = {
        {"refused", {"refuse_delete " + kP8New}},
        {"answered as done, nothing deleted", {"pretend DELE"}},
        {"answered as done, nothing deleted, and left out of the listings", {"pretend DELE", "hide Veyra_Point"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("unit/SpeakerTunings/" + kP8New, content(kP8New));
        setUnitFaults({});
        ASSERT_EQ(1, scan().done);
        manager_.tuningEntries().at("Veyra.Point").action = TuningEntry::kActionRemove;
        const std::size_t before = commands("DELE SpeakerTunings/" + kP8New).size();
        setUnitFaults(c.faults);
        const PhaseLog refused = apply();
        EXPECT_EQ(0, refused.done);
        EXPECT_EQ(1, refused.errors);
        EXPECT_EQ(before + FTPFileManager::kAttemptsPerStep, commands("DELE SpeakerTunings/" + kP8New).size());
        EXPECT_EQ(std::vector<std::string>{kP8New}, names("unit/SpeakerTunings"));
    }
}

// An apply to a unit that refuses the rename is ended from outside (the
// program ends) while the unit stores the newer tuning under its own name,
// and the unit answers nothing to the clean-up: the cut copy waits in the
// clean-up record. Another unit then stands at the same address, with the
// same settings folder, holding a whole copy under that name; the next apply
// there, of another tuning, leaves that copy byte for byte.
TEST_F(LibrarySync, ACutTuningIsDeletedOnlyOnTheUnitItWasCutOn)
{
    using namespace std::chrono_literals;
    put("writable/SpeakerTunings/" + kP8New, content(kP8New));
    startPeers();
    logInTo(unit_->address(), "KX9 Stage Left");
    put("unit/SpeakerTunings/" + kP8Old, content(kP8Old));
    ASSERT_EQ(1, scan().done);
    ASSERT_TRUE(applyUntilStoredUnderItsName(kP8New));
    setUnitFaults({"refuse RNFR", "stall STOR 100 " + kP8New, "hold USER"});
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(manager_.stopTransfer(300ms));
    ::testing::internal::GetCapturedStderr();
    const std::string folderUrl = "ftp://" + unit_->address() + "/SpeakerTunings/";
    const UnitCleanUpRecord record = UnitCleanUpRecord::in(path("writable") + "/");
    ASSERT_EQ((std::vector<std::string>{kP8New, kP8New + ".kx9part"}), record.names(folderUrl));
    // The unit is gone: the apply fails.
    const std::string address = unit_->address();
    unit_.reset();
    untilIdle();
    ASSERT_FALSE(manager_.isBusy());

    // Another unit at the address, holding a whole copy of the newer tuning.
    put("other/SpeakerTunings/" + kP8New, content(kP8New));
    put("other/AmplifierData/.keep", {});
    put("other/presets/.keep", {});
    unit_ = ServerProcess::ftp(path("other"), path("ftp.log"), 21, address, path("ftp.faults"));
    ASSERT_EQ(address, unit_->address());
    logInTo(address, "KX9 Stage Right");
    setUnitFaults({});
    put("writable/SpeakerTunings/" + kA12, content(kA12));
    ASSERT_EQ(1, scan().done);
    ASSERT_EQ(std::make_pair(TuningEntry::kStateLoaded, TuningEntry::kActionNoChange), row("Veyra.Point"));
    manager_.tuningEntries().at("Torva.Arc").action = TuningEntry::kActionLoad;
    const std::size_t logged = ftpLog().size();
    ASSERT_EQ(1, apply().done);
    EXPECT_EQ(content(kP8New), read("other/SpeakerTunings/" + kP8New));
    EXPECT_EQ(content(kA12), read("other/SpeakerTunings/" + kA12));
    const std::vector<std::string> log = ftpLog();
    EXPECT_EQ(0, std::count_if(log.begin() + static_cast<long>(logged), log.end(), [](const std::string& line) {
                  return line.find(kP8New) != std::string::npos;
              }));
    EXPECT_TRUE(record.names(folderUrl).empty()); // another unit's copy: the entries are dropped
}

// A unit that refuses the rename gets no store under the tuning's name while
// the clean-up record cannot be written: the apply fails (the page shows
// its error) and the unit keeps its older copy whole.
TEST_F(LibrarySync, WithoutACleanUpRecordNothingIsStoredUnderTheTuningsName)
{
    put("writable/SpeakerTunings/" + kP8New, content(kP8New));
    startPeers();
    put("unit/SpeakerTunings/" + kP8Old, content(kP8Old));
    ASSERT_EQ(1, scan().done);
    std::filesystem::create_directories(path("writable/UnitCleanUp")); // no file can go there
    setUnitFaults({"refuse RNFR"});
    ::testing::internal::CaptureStderr();
    const PhaseLog applied = apply();
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(0, applied.done);
    EXPECT_EQ(1, applied.errors);
    EXPECT_NE(std::string::npos, diagnostics.find("does not go under its name")) << diagnostics;
    const std::vector<std::string> stores = commands("STOR");
    EXPECT_EQ(0, std::count(stores.begin(), stores.end(), "STOR " + kP8New));
    EXPECT_FALSE(stores.empty());
    EXPECT_EQ((std::map<std::string, bool>{{kP8Old, true}}), wholeFiles("unit/SpeakerTunings"));
}

// Without a transfer handle a download writes nothing; a scan that took that
// for a success would delete the older local copy it replaces.
TEST_F(LibrarySync, AScanWithoutATransferHandleDeletesNothing)
{
    put("writable/SpeakerTunings/" + kP8Old, content(kP8Old));
    put("unit/SpeakerTunings/" + kP8New, content(kP8New));
    put("unit/SpeakerTunings/" + kA12Old, content(kA12Old));
    put("unit/SpeakerTunings/" + kA12, content(kA12));
    startPeers();
    const HandleLimit firstPassOnly(1); // the handle of the listings, none later

    const PhaseLog scanned = scan();
    EXPECT_EQ(0, scanned.done);
    EXPECT_EQ(1, scanned.errors);
    EXPECT_EQ(std::vector<std::string>{kP8Old}, names("writable/SpeakerTunings"));
    EXPECT_EQ(content(kP8Old), read("writable/SpeakerTunings/" + kP8Old));
    EXPECT_EQ((std::vector<std::string>{kA12Old, kA12, kP8New}), names("unit/SpeakerTunings"));
    EXPECT_TRUE(commands("RETR").empty());
    EXPECT_TRUE(commands("DELE").empty());
}

TEST_F(LibrarySync, ASpeakerTuningAndAmplifierDataOfOneBaseNameBothSurvive)
{
    // One base name, two files: the unit's only copy of the amplifier data,
    // and a speaker tuning on the computer only.
    const std::string amplifier = "Veyra_Twin_T1_1_0_0_0_0.hdf";
    const std::string speaker = "Veyra_Twin_T1_1_0_0_0_1.hdf";
    const Bytes amplifierBytes = equipmentFile(amplifier, pattern(3000, 2));
    const Bytes speakerBytes = equipmentFile(speaker, plainFixture(kT1));
    put("unit/AmplifierData/" + amplifier, amplifierBytes);
    put("writable/SpeakerTunings/" + speaker, speakerBytes);
    cloudManifest("tl-amplifier-data", {amplifier});
    cloudManifest("tl-speaker-tunings", {speaker});
    put("cloud/tl-amplifier-data/" + amplifier, amplifierBytes);
    put("cloud/tl-speaker-tunings/" + speaker, speakerBytes);
    startPeers();

    const auto bothKept = [&](const char* after, bool speakerOnUnit) {
        SCOPED_TRACE(after);
        EXPECT_EQ(amplifierBytes, read("unit/AmplifierData/" + amplifier));
        EXPECT_EQ(amplifierBytes, read("writable/AmpData/" + amplifier));
        EXPECT_EQ(speakerBytes, read("writable/SpeakerTunings/" + speaker));
        EXPECT_EQ(speakerOnUnit, exists("unit/SpeakerTunings/" + speaker));
        if (speakerOnUnit) {
            EXPECT_EQ(speakerBytes, read("unit/SpeakerTunings/" + speaker));
        }
    };
    ASSERT_EQ(1, scan().done);
    bothKept("the scan", false);
    ASSERT_EQ(1u, rows().count("Veyra.Twin"));
    EXPECT_EQ(2u, manager_.tuningEntries().at("Veyra.Twin").files.size());
    manager_.tuningEntries().at("Veyra.Twin").action = TuningEntry::kActionLoad;
    ASSERT_EQ(1, apply().done);
    bothKept("the apply", true);
    ASSERT_EQ(1, cloudUpdate().done);
    bothKept("the update from the cloud", true);
    ASSERT_EQ(1, scan().done);
    bothKept("the scan after all", true);
    EXPECT_TRUE(commands("DELE").empty());
}

TEST_F(LibrarySync, ThePumpNeverWaitsOnAUnitThatStalls)
{
    factory("SpeakerTunings", {kA12});
    put("unit/SpeakerTunings/" + kA12, content(kA12));
    startPeers();
    setUnitFaults({"stall NLST 0"});
    const auto start = std::chrono::steady_clock::now();
    const PhaseLog log = scan();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(1, log.errors);
    // Three attempts of the first unit listing, each ended by its 5-second
    // time-out, while no single call took longer than a frame may.
    EXPECT_EQ(3u, commands("NLST").size());
    EXPECT_GE(elapsed, std::chrono::seconds(14));
    EXPECT_LT(elapsed, std::chrono::seconds(25));
    EXPECT_LT(log.longestCall, std::chrono::milliseconds(500));
}

} // namespace
