// The library manager's three phases end to end: a unit (pyftpdlib), a cloud
// store (http.server), the factory folders and the writable folder hold fixture
// libraries; the pump is driven as the wizard screen drives it.

#include "TransferRig.h"

#include "wizard/FTPFileManager.h"
#include "wizard/TuningEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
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
    int pumps = 0;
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
    static Bytes content(const std::string& name)
    {
        if (name.rfind("Lumen", 0) == 0)
            return pattern(4000 + name.size(), static_cast<unsigned>(name[name.size() - 6]));
        if (name == kA12Old)
            return fixture(kA12);
        return fixture(name);
    }

    PhaseLog run(const Start& start)
    {
        PhaseLog log;
        const bool started = start([&log, this] { ++log.done; log.busyInCallbacks |= manager_.isBusy(); },
                                   [&log](float fraction) { log.progress.push_back(fraction); },
                                   [&log, this] { ++log.errors; log.busyInCallbacks |= manager_.isBusy(); });
        EXPECT_TRUE(started);
        EXPECT_TRUE(manager_.isBusy());
        while (manager_.isBusy() && log.pumps < 200) {
            manager_.runQueuedActions();
            ++log.pumps;
        }
        EXPECT_FALSE(manager_.isBusy());
        // Once idle, the pump does nothing.
        const std::size_t reports = log.progress.size();
        manager_.runQueuedActions();
        EXPECT_EQ(reports, log.progress.size());
        return log;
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

    // key -> (state, action)
    std::map<std::string, std::pair<int, int>> rows()
    {
        std::map<std::string, std::pair<int, int>> out;
        for (const auto& row : manager_.tuningEntries())
            out[row.first] = {row.second.state, row.second.action};
        return out;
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
    EXPECT_EQ(8, log.pumps);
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
    // delete on the unit, a local delete and four listings.
    EXPECT_EQ(fractions({{1, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}, {2, 9}, {3, 9}, {4, 9},
                         {5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}}),
              log.progress);

    EXPECT_EQ(content(kP8New), read("writable/SpeakerTunings/" + kP8New));
    EXPECT_EQ(content(kX4), read("writable/AmpData/" + kX4));
    EXPECT_EQ(std::vector<std::string>{kP8New}, names("writable/SpeakerTunings")); // the older copy is gone
    EXPECT_EQ((std::vector<std::string>{kA12, kP8New}), names("unit/SpeakerTunings"));
    EXPECT_EQ(std::vector<std::string>{"DELE SpeakerTunings/" + kA12Old}, commands("DELE"));
    // Downloads come before deletes.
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
    EXPECT_EQ((std::vector<std::string>{"STOR " + kC1, "STOR " + kA12, "STOR " + kP8New}), commands("STOR"));
    const std::vector<std::string> all = ftpLog();
    const auto lastStore = std::find(all.begin(), all.end(), "STOR " + kP8New);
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
    for (int i = 0; i < 50 && manager_.isBusy(); ++i)
        manager_.runQueuedActions();
    EXPECT_EQ(1, scanDone);
    EXPECT_EQ(0, refusedCalls);
    EXPECT_TRUE(httpLog().empty());
}

} // namespace
