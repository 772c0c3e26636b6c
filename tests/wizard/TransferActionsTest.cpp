// The transfer actions against real peers: pyftpdlib as the unit's file store,
// http.server as the cloud store, tinyproxy as the proxy.

#include "TransferRig.h"

#include "device/AtomicFileWriter.h"
#include "wizard/CloudDownload.h"
#include "wizard/FTPDelete.h"
#include "wizard/FTPDownload.h"
#include "wizard/FTPFileManager.h"
#include "wizard/FTPListing.h"
#include "wizard/FTPUpload.h"
#include "wizard/TransferSession.h"
#include "wizard/UnitCleanUpRecord.h"
#include "wizard/UnitFileUpload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kx9test;
namespace fs = std::filesystem;

// Sorted, this name comes before the next one ("Torva" before "Veyra"); the expected lists below
// are written in that order.
const std::string kA12 = "Torva_Arc_A12_2_0_0_0_1.hdf";
const std::string kP8 = "Veyra_Point_P8_1_2_0_0_7.hdf";

// What one run of an action reported.
struct Outcome {
    int done = 0;
    int errors = 0;
    // The calls are counted, not just flagged, so an action that reports twice (done == 2), or
    // reports both ways, is neither succeeded nor failed and the test notices.
    bool succeeded() const { return done == 1 && errors == 0; }
    bool failed() const { return done == 0 && errors == 1; }
};

// Runs an action to its end and returns what it reported. The callbacks refer to the local
// outcome, so they are valid only until execute returns; an action that reported later would be
// caught by counts of zero. The middle callback is left empty.
Outcome run(FTPAction& action, TransferSession& session)
{
    Outcome outcome;
    action.execute(session, [&outcome] { ++outcome.done; }, {}, [&outcome] { ++outcome.errors; });
    return outcome;
}

class TransferActions : public TransferRig {
protected:
    // The base class is built first, so path() can be used here. The session gets the writable
    // root and then the resource root, the same folders that put("writable/...") and
    // put("res/medium/...") fill.
    TransferActions() : session_(path("writable") + "/", path("res/medium") + "/") {}

    template <class Action>
    std::unique_ptr<Action> make() const
    {
        // The address is taken at this moment, so a test that talks to the unit must call
        // startUnit before it makes its actions. Local and cloud actions get along with the
        // loopback address.
        return std::make_unique<Action>(unit_ ? unit_->address() : std::string("127.0.0.1"));
    }

    // What folder means depends on the mode: a folder name for the unit, local and factory
    // listings, but the whole URL of the manifest for the cloud listing.
    std::unique_ptr<FTPListing> listing(int mode, const std::string& folder) const
    {
        auto action = make<FTPListing>();
        action->mode = mode;
        action->folder = folder;
        return action;
    }

    // Needs startCloud to have run, because it reads the port of the running store. The path given
    // must begin with a slash.
    std::string cloudUrl(const std::string& pathOnStore) const { return "http://" + cloud_->hostPort() + pathOnStore; }

    // Shared by the runs of one test, so a connection made by one action can serve the next. Tests
    // call renew() where a run must start on a new handle.
    TransferSession session_;
};

TEST(TransferActionsIdle, ManagerBeforeAnyPhaseIsIdleAndThePumpDoesNothing)
{
    // The manager is one object for the whole process, so these idle values hold only while no
    // earlier test has started a phase.
    FTPFileManager& manager = FTPFileManager::instance();
    EXPECT_EQ(&manager, &FTPFileManager::instance());
    EXPECT_FALSE(manager.isBusy());
    EXPECT_EQ(0, manager.phase());
    // With nothing queued the call must return without making the manager busy.
    manager.runQueuedActions();
    EXPECT_FALSE(manager.isBusy());
    EXPECT_EQ(0, manager.doneCount());
    EXPECT_TRUE(manager.tuningEntries().empty());
}

TEST(TransferActionsIdle, ProgressFraction)
{
    struct Case {
        double downloadTotal, downloadNow, uploadTotal, uploadNow;
        float fraction;
    };
    // A total of 0 means not known and must not be divided by. With 200 and 50 for the download
    // the result is 50 / 200 = 0.25, even where the upload already stands at 400 of 400; only
    // without a download total does 100 / 400 count.
    const Case cases[] = {
        {0, 0, 0, 0, 0.0f},       // nothing known yet
        {0, 0, 0, 50, 0.0f},      // no upload total either
        {200, 50, 0, 0, 0.25f},   // the download's share
        {200, 50, 400, 400, 0.25f}, // a known download total wins
        {0, 0, 400, 100, 0.25f},  // else the upload's
        {100, 100, 0, 0, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.fraction, transferFraction(c.downloadTotal, c.downloadNow, c.uploadTotal, c.uploadNow))
            << c.downloadTotal << " " << c.downloadNow << " " << c.uploadTotal << " " << c.uploadNow;
}

TEST_F(TransferActions, UnitListingNamesEveryFileOfTheFolder)
{
    put("unit/SpeakerTunings/" + kA12, fixture(kA12));
    put("unit/SpeakerTunings/" + kP8, fixture(kP8));
    startUnit();
    const auto action = listing(FTPListing::kModeUnit, "SpeakerTunings");
    ASSERT_TRUE(run(*action, session_).succeeded());
    std::vector<std::string> names = LibraryIndex::equipmentNames(action->text, true);
    // The order of a listing is the server's affair, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{kA12, kP8}), names) << action->text;
    const auto log = ftpLog();
    // One login and one name list: the listing neither connects twice nor asks for the folder
    // again.
    EXPECT_EQ(1u, linesWith(log, "USER bg5rrd").size());
    EXPECT_EQ(1u, linesWith(log, "NLST").size());
}

TEST_F(TransferActions, ListingRunsStartFromScratch)
{
    put("unit/SpeakerTunings/" + kA12, fixture(kA12));
    startUnit();
    const auto action = listing(FTPListing::kModeUnit, "SpeakerTunings");
    ASSERT_TRUE(run(*action, session_).succeeded());
    // The folder's content is exchanged between the runs. If text from the first run were kept,
    // kA12 would turn up in the last result, though the unit no longer has it.
    put("unit/SpeakerTunings/" + kP8, fixture(kP8));
    fs::remove(path("unit/SpeakerTunings/" + kA12));

    // A failed run reports the error and keeps no text of its own.
    action->folder = "NoSuchFolder";
    EXPECT_TRUE(run(*action, session_).failed());
    // The next listing starts on a new handle, apart from the request that has just failed.
    session_.renew();
    action->folder = "SpeakerTunings";
    ASSERT_TRUE(run(*action, session_).succeeded());
    EXPECT_EQ(std::vector<std::string>{kP8}, LibraryIndex::equipmentNames(action->text, true));
}

TEST_F(TransferActions, LocalListingsNeverFail)
{
    put("writable/SpeakerTunings/" + kA12, fixture(kA12));
    // The quote stands inside the name to show what the listing does with it: it is dropped, so
    // Quote"d_Name comes out as Quoted_Name in the expected list.
    put("writable/SpeakerTunings/Quote\"d_Name_X_1_0_0_0_0.hdf", text("x"));
    // A folder whose name looks just like an equipment file's. Only its kind can keep it out of
    // the listing, not its name.
    fs::create_directories(path("writable/SpeakerTunings/Sub_Folder_X_1_0_0_0_0.hdf"));
    // What an interrupted write leaves behind is not listed.
    put("writable/SpeakerTunings/." + kP8 + ".kx9tmp-1-2-3", text("half"));
    put("res/medium/SpeakerTunings/Manifest", text(kA12 + "\n" + kP8 + "\n"));
    // Builds a manifest with a zero byte between its two lines. Reading stops at that byte, so
    // only the first line is expected further down.
    Bytes withZero = text(kA12 + "\n");
    withZero.push_back(0);
    const Bytes after = text(kP8 + "\n");
    withZero.insert(withZero.end(), after.begin(), after.end());
    put("res/medium/AmpData/Manifest", withZero);

    // Neither a unit nor a cloud store is started in this test, so these modes have to work from
    // the disk alone.
    const auto local = listing(FTPListing::kModeLocalFolder, "SpeakerTunings");
    ASSERT_TRUE(run(*local, session_).succeeded());
    std::vector<std::string> lines = LibraryIndex::equipmentNames(local->text, false);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ((std::vector<std::string>{"Quoted_Name_X_1_0_0_0_0.hdf", kA12}), lines) << local->text;
    EXPECT_EQ(std::string::npos, local->text.find("Sub_Folder"));

    const auto manifest = listing(FTPListing::kModeFactoryManifest, "SpeakerTunings");
    ASSERT_TRUE(run(*manifest, session_).succeeded());
    // The manifest is handed on as it stands, line ends included, unlike the folder listing, whose
    // lines come in no fixed order.
    EXPECT_EQ(kA12 + "\n" + kP8 + "\n", manifest->text);
    const auto cutAtZero = listing(FTPListing::kModeFactoryManifest, "AmpData");
    ASSERT_TRUE(run(*cutAtZero, session_).succeeded());
    EXPECT_EQ(kA12 + "\n", cutAtZero->text);

    for (const int mode : {FTPListing::kModeFactoryManifest, FTPListing::kModeLocalFolder}) {
        const auto missing = listing(mode, "Missing");
        // A missing folder or manifest counts as empty, not as an error. The old text planted here
        // shows that the run clears it, even though there is nothing to put in its place.
        missing->text = "stale";
        EXPECT_TRUE(run(*missing, session_).succeeded()) << mode;
        EXPECT_EQ("", missing->text) << mode;
    }
}

TEST_F(TransferActions, RemoteDeleteSendsOneDeleAfterTheRootRequest)
{
    put("unit/SpeakerTunings/" + kA12, fixture(kA12));
    put("unit/SpeakerTunings/" + kP8, fixture(kP8));
    startUnit();
    // The field local is left at its default here, which means a delete on the unit.
    const auto remove = make<FTPDelete>();
    remove->fileName = kA12;
    remove->folder = "SpeakerTunings";
    ::testing::internal::CaptureStdout();
    const Outcome outcome = run(*remove, session_);
    // The listing that carries the command is nobody's business.
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(std::vector<std::string>{kP8}, names("unit/SpeakerTunings"));
    const auto log = ftpLog();
    const auto deletes = linesWith(log, "DELE");
    // Checked with ASSERT because the next lines read deletes[0], which must exist.
    ASSERT_EQ(1u, deletes.size());
    EXPECT_EQ("DELE SpeakerTunings/" + kA12, deletes[0]);
    // The command follows the request to the login folder.
    EXPECT_LT(std::find(log.begin(), log.end(), linesWith(log, "LIST")[0]), std::find(log.begin(), log.end(), deletes[0]));

    // A file the unit does not hold cannot be deleted: a failed step.
    EXPECT_TRUE(run(*remove, session_).failed());

    // A command the unit cannot take whole is not sent cut short.
    const std::string longName = std::string(240, 'L') + "_Series_Model_1_0_0_0_0.hdf";
    // The long name has 267 characters and starts with the 200 that name this file. A command cut
    // off inside the name could therefore hit a file that exists; it must survive.
    put("unit/SpeakerTunings/" + longName.substr(0, 200), text("another file"));
    remove->fileName = longName;
    EXPECT_TRUE(run(*remove, session_).failed());
    // The two commands are the delete that worked and the one for the file already gone. The
    // overlong name has added none.
    EXPECT_EQ(2u, linesWith(ftpLog(), "DELE").size());
    // What remains is kP8, which no command named, and the file with the 200-character name.
    EXPECT_EQ(2u, names("unit/SpeakerTunings").size());
}

TEST_F(TransferActions, LocalDeleteRemovesUnderTheWritableRootOnly)
{
    put("writable/SpeakerTunings/" + kA12, fixture(kA12));
    put("res/medium/SpeakerTunings/" + kA12, fixture(kA12));
    // Setting local to 1 turns the same action into a delete on the disk, so no unit runs here.
    // The same name lies under both roots to show which one is used.
    const auto remove = make<FTPDelete>();
    remove->local = 1;
    remove->fileName = kA12;
    remove->folder = "SpeakerTunings";
    ASSERT_TRUE(run(*remove, session_).succeeded());
    EXPECT_FALSE(exists("writable/SpeakerTunings/" + kA12));
    EXPECT_TRUE(exists("res/medium/SpeakerTunings/" + kA12)); // factory files are never deleted
    EXPECT_TRUE(run(*remove, session_).succeeded());          // already gone: no failure
}

TEST_F(TransferActions, UploadSendsTheFileUnderItsName)
{
    const Bytes factory = fixture(kA12);
    put("res/medium/SpeakerTunings/" + kA12, factory);
    const Bytes amplifier = equipmentFile("Lumen_Power_X4_1_0_0_0_0.hdf", pattern(70000, 3));
    put("writable/AmpData/Lumen_Power_X4_1_0_0_0_0.hdf", amplifier);
    startUnit();

    const auto fromFactory = make<FTPUpload>();
    fromFactory->fileName = kA12;
    fromFactory->localFolder = "SpeakerTunings";
    fromFactory->remoteFolder = "SpeakerTunings";
    // Selects the root that localFolder is looked up in: true for the resource files, false for
    // the writable ones. Each file here exists under one root only, so a wrong choice would fail.
    fromFactory->fromResourceRoot = true;
    ASSERT_TRUE(run(*fromFactory, session_).succeeded());
    EXPECT_EQ(factory, read("unit/SpeakerTunings/" + kA12));

    const auto fromWritable = make<FTPUpload>();
    fromWritable->fileName = "Lumen_Power_X4_1_0_0_0_0.hdf";
    fromWritable->localFolder = "AmpData";
    // The same kind of file lives in folders of different names on the two sides, so the local and
    // the remote folder must be set separately.
    fromWritable->remoteFolder = "AmplifierData";
    fromWritable->fromResourceRoot = false;
    ASSERT_TRUE(run(*fromWritable, session_).succeeded());
    EXPECT_EQ(amplifier, read("unit/AmplifierData/Lumen_Power_X4_1_0_0_0_0.hdf"));
    // One connection and login served both requests.
    EXPECT_EQ(1u, linesWith(ftpLog(), "USER").size());
}

// The commands of the log that start with one of the words, in order.
std::vector<std::string> commandsOf(const std::vector<std::string>& log, std::initializer_list<const char*> words)
{
    // A line counts when the word stands at its very start: rfind with position 0 looks nowhere
    // else. A line that began with two of the words would be added twice, so callers pass words of
    // which none begins another.
    std::vector<std::string> found;
    for (const std::string& line : log)
        for (const char* word : words)
            if (line.rfind(word, 0) == 0)
                found.push_back(line);
    return found;
}

TEST_F(TransferActions, AnUploadTakesItsNameOnlyOnceTheUnitHoldsItWhole)
{
    // Needs a name to live until the end of the test; as a temporary it would be gone after this
    // line, before the stalled uploads run into the limit.
    const ShortTransferLimits limits;
    const std::string name = "Lumen_Power_X4_1_1_0_0_0.hdf";
    const std::string older = "Lumen_Power_X4_1_0_0_0_0.hdf";
    // The upload stores under this name first and renames afterwards, so a copy broken on its way
    // does not carry the name of an equipment file.
    const std::string part = name + ".kx9part";
    const Bytes file = equipmentFile(name, pattern(20000, 7));
    put("writable/AmpData/" + name, file);
    startUnit();
    // An older copy under the name itself, as long as the new one.
    const Bytes sameSize = pattern(file.size(), 3);
    // One way the unit may behave, with everything the upload should do about it. Outcome,
    // commands, leftover files and diagnostics are all checked against the same row.
    struct Case {
        const char* what;
        std::vector<std::string> faults;
        bool succeeds;
        // The complete sequence, so that a command too many fails the case just as a missing one
        // does.
        std::vector<std::string> commands; // STOR, SIZE, LIST, RNFR, RNTO, DELE and RETR, in order
        std::vector<std::string> leftBehind; // what the unit would not delete (said on stderr)
        Bytes underName = {};                // what the name holds before
    };
    // After the rename the unit must show it on both names: the name with
    // the file's size (SIZE, or where SIZE gives none, its listing), and the
    // temporary name, asked for directly (SIZE, or where SIZE gives no
    // answer, a retrieve), not there. A delete is proven the same way.
    const auto asked = [](const std::vector<std::string>& names, bool sized = true) {
        // Lists the questions that prove names gone. asked({name, part}) gives a SIZE for each in
        // that order; with sized false, each SIZE is followed by a RETR of the same name before
        // the next name is asked for.
        std::vector<std::string> commands;
        for (const std::string& name : names) {
            commands.push_back("SIZE " + name);
            if (!sized)
                commands.push_back("RETR " + name);
        }
        return commands;
    };
    // Joins two sequences. The first is taken by value, so the named building blocks below stay as
    // they are and can be used in several cases.
    const auto then = [](std::vector<std::string> first, const std::vector<std::string>& rest) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    const std::vector<std::string> renamed = {"RNFR " + part, "RNTO " + name, "SIZE " + name};
    // The LIST follows when SIZE has not confirmed the new name: either the unit gives no sizes,
    // or the name is not there because nothing was really renamed.
    const std::vector<std::string> renamedListed = then(renamed, {"LIST"});
    const std::vector<std::string> partDeleted = then({"DELE " + part}, asked({part}));
    const std::vector<std::string> partDeletedUnsized = then({"DELE " + part}, asked({part}, false));
    // The way without a rename: the temporary copy is stored and measured, RNFR is refused, so no
    // RNTO follows, and the file is sent a second time under its own name.
    const std::vector<std::string> direct = {"STOR " + part, "SIZE " + part, "RNFR " + part, "STOR " + name};
    // Both deletes go out before either is checked, and the final name goes first, since a cut
    // copy there would be taken for the real file.
    const std::vector<std::string> bothDeleted = then({"DELE " + name, "DELE " + part}, asked({name, part}));
    // To read a row, take "cut, though the unit said it was complete": the temporary copy is
    // stored short, SIZE shows fewer bytes than the file has, so no RNFR is sent; DELE removes the
    // copy and a last SIZE confirms that it is gone. Where SIZE gives nothing, LIST is asked
    // instead, and where neither tells, the upload fails even if all bytes arrived.
    const Case cases[] = {
        {"whole", {}, true, then({"STOR " + part, "SIZE " + part}, then(renamed, asked({part}))), {}},
        {"the unit gives no size: its listing does", {"unknown SIZE"}, true,
         then({"STOR " + part, "SIZE " + part, "LIST"}, then(renamedListed, asked({part}, false))), {}},
        {"over an older copy as long", {}, true, then({"STOR " + part, "SIZE " + part}, then(renamed, asked({part}))),
         {}, sameSize},
        // A rename only said: the unit still holds the temporary copy.
        {"the rename answered, nothing renamed", {"pretend RNTO"}, false,
         then({"STOR " + part, "SIZE " + part}, then(renamedListed, partDeleted)), {}},
        {"the rename answered, nothing renamed, and no size but from the listing", {"pretend RNTO", "unknown SIZE"},
         false, then({"STOR " + part, "SIZE " + part, "LIST"}, then(renamedListed, partDeletedUnsized)), {}},
        // The name shows the right size (the older copy's), and the listings
        // do not show the temporary name: only asking for it tells.
        {"the rename answered, nothing renamed, an older copy as long, the temporary name hidden",
         {"pretend RNTO", "hide .kx9part"}, false,
         then({"STOR " + part, "SIZE " + part}, then(renamed, then(asked({part}), partDeleted))), {}, sameSize},
        {"cut, though the unit said it was complete", {"cut STOR 3000"}, false,
         then({"STOR " + part, "SIZE " + part}, partDeleted), {}},
        {"cut, and no size but from the listing", {"cut STOR 3000", "refuse SIZE"}, false,
         then({"STOR " + part, "SIZE " + part, "LIST"}, partDeleted), {}},
        {"the end lost, and no size but from the listing", {"store_keep 3000", "unknown SIZE"}, false,
         then({"STOR " + part, "SIZE " + part, "LIST"}, partDeletedUnsized), {}},
        {"no size anywhere proves nothing", {"unknown SIZE", "list_without_size"}, false,
         then({"STOR " + part, "SIZE " + part, "LIST"}, partDeletedUnsized), {}},
        {"the unit refuses the upload at its end", {"store_reply 451 Refused."}, false,
         then({"STOR " + part}, partDeleted), {}},
        {"the unit stalls mid-upload", {"stall STOR 3000"}, false, then({"STOR " + part}, partDeleted), {}},
        {"no rename on the unit: stored under its name", {"refuse RNFR"}, true,
         then(direct, then({"SIZE " + name}, partDeleted)), {}},
        {"no rename, and the temporary copy cut", {"refuse RNFR", "cut STOR 3000"}, false,
         then({"STOR " + part, "SIZE " + part}, partDeleted), {}},
        {"no rename, and the direct copy cut", {"refuse RNFR", "cut STOR 3000 " + name}, false,
         then(direct, then({"SIZE " + name}, bothDeleted)), {}},
        {"no rename, and the direct copy stalled", {"refuse RNFR", "stall STOR 3000 " + name}, false,
         then(direct, bothDeleted), {}},
        {"no rename, the direct copy stalled, and no delete", {"refuse RNFR", "stall STOR 3000 " + name, "refuse DELE"},
         false, then(direct, bothDeleted), {name, part}},
        // A delete counts once the unit, asked for the name, has no such file.
        {"no rename, the direct copy cut, and deletes only said", {"refuse RNFR", "cut STOR 3000 " + name, "pretend DELE"},
         false, then(direct, then({"SIZE " + name}, bothDeleted)), {name, part}},
        {"no rename, the direct copy cut, deletes only said, and the listings hiding it",
         {"refuse RNFR", "cut STOR 3000 " + name, "pretend DELE", "hide Lumen_Power_X4_1_1"}, false,
         then(direct, then({"SIZE " + name}, bothDeleted)), {name, part}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each case, because some cases end with files that the unit would not
        // delete, and these would appear in the next case's folder.
        for (const std::string& entry : names("unit/AmplifierData"))
            fs::remove(path("unit/AmplifierData/" + entry));
        put("unit/AmplifierData/" + older, text("the older copy"));
        if (!c.underName.empty())
            put("unit/AmplifierData/" + name, c.underName);
        // The unit's log grows over all the cases, so its length at this point marks where the
        // commands of this case begin.
        const std::size_t logged = ftpLog().size();
        setUnitFaults(c.faults);
        // Without a new session a connection from the case before, perhaps one ended by a stall,
        // could be used again.
        session_.renew();

        const auto upload = make<FTPUpload>();
        upload->fileName = name;
        upload->localFolder = "AmpData";
        upload->remoteFolder = "AmplifierData";
        upload->fromResourceRoot = false;
        ::testing::internal::CaptureStderr();
        const Outcome outcome = run(*upload, session_);
        const std::string diagnostics = ::testing::internal::GetCapturedStderr();
        // Both outcomes are checked, since not having succeeded is not the same as having failed:
        // an upload that reported nothing, or twice, would be neither.
        EXPECT_EQ(c.succeeds, outcome.succeeded());
        EXPECT_EQ(!c.succeeds, outcome.failed());
        const std::vector<std::string> log = ftpLog();
        // The range makes a new vector of the lines logged since the case began. Logins and folder
        // changes are left out by the list of words.
        EXPECT_EQ(c.commands, commandsOf({log.begin() + static_cast<long>(logged), log.end()},
                                         {"STOR", "SIZE", "LIST", "RNFR", "RNTO", "DELE", "RETR"}));
        // Whole under its name, or not there at all (or the older copy, where
        // there was one and nothing was stored over it); an upload never
        // touches another copy, and leaves nothing behind that the unit lets
        // it delete.
        setUnitFaults({});
        // Builds the folder as it should be: what could not be deleted, the older version, and the
        // name itself if it was stored or had been there before.
        std::vector<std::string> expected = c.leftBehind;
        expected.push_back(older);
        if (c.succeeds || !c.underName.empty())
            expected.push_back(name);
        std::sort(expected.begin(), expected.end());
        // unique removes only equal neighbours, hence the sort first. Without it, a name that was
        // there before and is also left behind would be expected twice.
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(expected, names("unit/AmplifierData"));
        if (c.succeeds) {
            EXPECT_EQ(file, read("unit/AmplifierData/" + name));
        } else if (!c.underName.empty()) {
            EXPECT_EQ(c.underName, read("unit/AmplifierData/" + name));
        }
        // What stays is said, and only that; and it is recorded for the
        // next upload into the folder to delete first.
        for (const std::string& left : c.leftBehind)
            EXPECT_NE(std::string::npos, diagnostics.find("/AmplifierData/" + left + " left behind")) << diagnostics;
        // One line for each file left behind. For the cases that leave nothing this means no
        // output at all.
        EXPECT_EQ(c.leftBehind.size(), static_cast<std::size_t>(std::count(diagnostics.begin(), diagnostics.end(), '\n')))
            << diagnostics;
        // The record lies under the writable root and is kept by folder URL, so the names of one
        // unit's folder do not mix with those of another.
        const UnitCleanUpRecord record = UnitCleanUpRecord::in(path("writable") + "/");
        EXPECT_EQ(c.leftBehind, record.names("ftp://" + unit_->address() + "/AmplifierData/"));
        // If the record stayed, the next upload would first delete the names in it, and those
        // commands would not be in the next case's list.
        fs::remove(record.path());
    }
}

// An upload ended from outside (the program ends) while the unit, which
// refused the rename, takes the file under its own name: the clean-up deletes
// the cut copy within the bound. One the unit does not let it delete stays
// recorded, and the next upload into that folder of that unit deletes it
// first. The unit's other copies are never touched.
TEST_F(TransferActions, AnUploadEndedFromOutsideLeavesNothingCutUnderItsName)
{
    using namespace std::chrono_literals;
    const std::string name = "Lumen_Power_X4_1_1_0_0_0.hdf";
    const std::string part = name + ".kx9part";
    const std::string older = "Lumen_Power_X4_1_0_0_0_0.hdf";
    const std::string next = "Lumen_Power_X5_1_0_0_0_0.hdf";
    put("writable/AmpData/" + name, equipmentFile(name, pattern(20000, 7)));
    put("writable/AmpData/" + next, equipmentFile(next, pattern(5000, 8)));
    startUnit();
    // The key under which the record keeps its names: the unit's address and the folder, with the
    // closing slash. It must be spelled as the upload spells it, or the lookup finds nothing.
    const std::string folderUrl = "ftp://" + unit_->address() + "/AmplifierData/";
    const UnitCleanUpRecord record = UnitCleanUpRecord::in(path("writable") + "/");
    const auto uploadOf = [this](const std::string& file) {
        auto upload = make<FTPUpload>();
        upload->fileName = file;
        upload->localFolder = "AmpData";
        upload->remoteFolder = "AmplifierData";
        upload->fromResourceRoot = false;
        return upload;
    };
    // Each row sets how the unit answers the deletes of the clean-up, and whether the folder is
    // clean at once or only after the next upload.
    for (const CleanUpAnswer& c : kCleanUpAnswers) {
        SCOPED_TRACE(c.what);
        for (const std::string& entry : names("unit/AmplifierData"))
            fs::remove(path("unit/AmplifierData/" + entry));
        put("unit/AmplifierData/" + older, text("the older copy"));
        // Refusing RNFR forces the second store under the real name, and the stall is bound to
        // that name. The temporary copy thus goes through, and the upload hangs at exactly the
        // step to be interrupted.
        setUnitFaults({"refuse RNFR", "stall STOR 3000 " + name});
        session_.renew();
        const auto upload = uploadOf(name);
        Outcome outcome;
        // Started without being run to its end, so that the test can stop it midway. The callbacks
        // refer to outcome, which is declared in this round and must outlive the upload's last
        // step.
        upload->start(session_, [&outcome] { ++outcome.done; }, {}, [&outcome] { ++outcome.errors; });
        // Until the unit has begun the copy under the name.
        const auto storing = [&] {
            // Asks for both the command in the log and the file on the disk, because the command
            // may be logged a moment before the file is created.
            const std::vector<std::string> log = ftpLog();
            return std::find(log.begin(), log.end(), "STOR " + name) != log.end() && exists("unit/AmplifierData/" + name);
        };
        // Bounds the wait, so an upload that never gets this far fails the test instead of hanging
        // it. The ASSERT after the loop tells the two ways out of it apart.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!storing() && std::chrono::steady_clock::now() < until) {
            // advance returns true once the action has ended. That must not happen here, since the
            // stall holds the transfer open.
            ASSERT_FALSE(upload->advance(session_));
            session_.requests.wait(20);
        }
        ASSERT_TRUE(storing());
        // The call replaces the whole list of faults, so the first two are repeated to keep the
        // stall going. The third decides what becomes of the deletes that are about to be sent.
        setUnitFaults({"refuse RNFR", "stall STOR 3000 " + name, c.fault});

        const auto start = std::chrono::steady_clock::now();
        // The deadline is one second from now. The call must report an end even where the unit
        // refuses to delete, and the half second allowed beyond it below is room for a loaded
        // machine.
        EXPECT_TRUE(upload->endWithin(session_, start + 1s));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
        EXPECT_TRUE(outcome.failed());
        // Either both copies are gone or both remain: the cut one under the real name and the
        // complete temporary one, which could not be renamed.
        const std::vector<std::string> left = c.cleanedAtOnce ? std::vector<std::string>() : std::vector<std::string>{name, part};
        std::vector<std::string> onTheUnit = left;
        // Put in front to keep the list sorted: the older version's 1_0 comes before the 1_1 of
        // the new name, and the name comes before the same name with its suffix.
        onTheUnit.insert(onTheUnit.begin(), older);
        EXPECT_EQ(onTheUnit, names("unit/AmplifierData"));
        EXPECT_EQ(left, record.names(folderUrl));

        // The next upload into the folder deletes what the record holds first.
        setUnitFaults({});
        session_.renew();
        const std::size_t logged = ftpLog().size();
        const auto nextUpload = uploadOf(next);
        // The next file has another name, so the leftovers can be gone afterwards only because the
        // record led to them, not because they were overwritten.
        ASSERT_TRUE(run(*nextUpload, session_).succeeded())
            << nextUpload->errorText() << "; the unit received "
            << ::testing::PrintToString(ftpLog());
        EXPECT_EQ((std::vector<std::string>{older, next}), names("unit/AmplifierData"));
        // A name leaves the record once it has been deleted; otherwise later uploads would keep
        // asking for files long gone.
        EXPECT_TRUE(record.names(folderUrl).empty());
        const std::vector<std::string> log = ftpLog();
        const std::vector<std::string> sent = commandsOf({log.begin() + static_cast<long>(logged), log.end()}, {"STOR", "DELE"});
        // Makes sure that front() below has something to return.
        ASSERT_FALSE(sent.empty());
        // The first command shows the order: with names on record a delete comes before the new
        // file is stored, and with an empty record the upload begins at once.
        EXPECT_EQ(c.cleanedAtOnce ? "STOR " + next + ".kx9part" : "DELE " + name, sent.front());
    }
}

// Listing lines as real FTP servers send them, for the size of the file
// "Show 2.hdf" (a name with a blank), where a unit's SIZE gives none.
TEST(UnitListing, TheSizeOfAFileInTheListingsOfRealServers)
{
    // The blank matters: a line split at blanks would break this name in two, so the last word of
    // a line is not the file's name.
    const std::string name = "Show 2.hdf";
    struct Case {
        const char* what;
        std::string line;
        // An optional, because 0 is a real size: the row with the CR LF line end expects 0, the
        // rows for folders and links expect no size at all.
        std::optional<std::uint64_t> size;
    };
    // In the Unix lines the size stands just before the date, but its column varies: fifth with
    // owner and group, fourth without the group. The row with twenty nines exceeds
    // 18446744073709551615, the largest 64-bit value, and must give no size, not one that has
    // wrapped around.
    const Case cases[] = {
        {"pyftpdlib", "-rw-r--r--   1 bg5rrd   bg5rrd     123456 Dec 13 16:08 Show 2.hdf", 123456},
        {"vsftpd, numeric owners", "-rw-r--r--    1 1000     1000       123456 Dec 13 16:08 Show 2.hdf", 123456},
        {"a year instead of the time", "-rw-r--r--   1 ftp      ftp        123456 Dec 13  2025 Show 2.hdf", 123456},
        {"a security context", "-rw-r--r--. 1 root root 123456 Dec 13 16:08 Show 2.hdf", 123456},
        {"an access list", "-rw-r--r--+ 1 kx9 staff 123456 Dec  3 09:15 Show 2.hdf", 123456},
        {"busybox", "-rw-r--r--    1 0        0           123456 Jan  1 00:00 Show 2.hdf", 123456},
        {"no group column", "-rw-r--r--   1 owner     123456 Dec 13 16:08 Show 2.hdf", 123456},
        {"ISO dates", "-rw-r--r-- 1 kx9 kx9 123456 2026-12-13 16:08 Show 2.hdf", 123456},
        {"set-id and sticky bits", "-rwsr-xr-T   1 0 0 77 Dec 13 16:08 Show 2.hdf", 77},
        {"CR LF line end", "-rw-r--r--   1 kx9 kx9 0 Dec 13 16:08 Show 2.hdf\r", 0},
        {"MS-DOS", "12-13-26  04:08PM               123456 Show 2.hdf", 123456},
        {"MS-DOS, four-digit year and 24 hours", "12-13-2026  16:08       123456 Show 2.hdf", 123456},
        {"a folder of that name", "drwxr-xr-x   2 kx9 kx9 4096 Dec 13 16:08 Show 2.hdf", std::nullopt},
        {"an MS-DOS folder", "12-13-26  04:08PM       <DIR>          Show 2.hdf", std::nullopt},
        {"a link of that name", "lrwxrwxrwx   1 kx9 kx9 9 Dec 13 16:08 Show 2.hdf", std::nullopt},
        {"another file", "-rw-r--r--   1 kx9 kx9 123456 Dec 13 16:08 Show 3.hdf", std::nullopt},
        {"a longer name ending in the name", "-rw-r--r--   1 kx9 kx9 99 Dec 13 16:08 My Show 2.hdf", std::nullopt},
        {"the name alone (NLST)", "Show 2.hdf", std::nullopt},
        {"no size column", "-rw-r--r--   1 kx9 kx9 Dec 13 16:08 Show 2.hdf", std::nullopt},
        {"a size that is no number", "-rw-r--r--   1 kx9 kx9 12k Dec 13 16:08 Show 2.hdf", std::nullopt},
        {"a size beyond any file", "-rw-r--r--   1 kx9 kx9 99999999999999999999 Dec 13 16:08 Show 2.hdf", std::nullopt},
        {"no mode", "?   1 kx9 kx9 123456 Dec 13 16:08 Show 2.hdf", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, UnitFileUpload::sizeInListing(c.line, name)) << c.what;

    // The file's own line counts, wherever it stands in the listing.
    const std::string listing = "total 12\r\n"
                                "drwxr-xr-x   2 kx9 kx9 4096 Dec 13 16:08 Archive\r\n"
                                "-rw-r--r--   1 kx9 kx9 55 Dec 13 16:08 Show 3.hdf\r\n"
                                "-rw-r--r--.  1 kx9 kx9 4321 Dec 13 16:08 Show 2.hdf\r\n";
    // Four lines with three different sizes: 4321 is right only if the folder's 4096 and the 55 of
    // the similar name before it are passed over.
    EXPECT_EQ(std::optional<std::uint64_t>(4321), UnitFileUpload::sizeInListing(listing, name));
}

// The program's stall speed judged over 2 s instead of 20: a unit that
// trickles (40 bytes/s, some minutes for this file) fails the download within
// seconds, as a stall does, and leaves nothing beside the older copy.
TEST_F(TransferActions, ADownloadReplacesTheOlderCopyOnlyWhenWhole)
{
    // Held by name so that the short window covers each download of the test and ends with it.
    const ShortStallWindow limits;
    const std::string name = "Lumen_Power_X4_1_1_0_0_0.hdf";
    const Bytes whole = equipmentFile(name, pattern(20000, 8));
    Bytes damaged = whole;
    // One flipped bit leaves the length as it was, so no comparison of sizes can find the damage;
    // only the file's check value can.
    damaged[10000] ^= 0x40;
    startUnit();
    struct Case {
        const char* what;
        Bytes onUnit;
        std::vector<std::string> faults;
        bool succeeds;
        // Separates two kinds of failure: the transfer broke, or it ended properly and brought a
        // file that does not pass its check.
        bool unreadable; // the failure is the unit's copy, not the transfer
        // With false the file is fetched and checked but not stored, so the local copy must stay
        // the older one even after a success.
        bool keepCopy = true;
        const char* cause = ""; // in the failed run's failureCause
    };
    // The same cut gives different results. With a size announced, the missing bytes show as a
    // broken transfer; without one the transfer seems complete, and the check value then reports
    // the unit's copy as unreadable.
    const Case cases[] = {
        {"whole", whole, {}, true, false},
        {"whole, without a size announced", whole, {"unknown SIZE"}, true, false},
        {"cut short of the announced size", whole, {"cut RETR 3000"}, false, false},
        {"cut, without a size announced: the check value tells", whole, {"unknown SIZE", "cut RETR 3000"}, false,
         true},
        {"damaged on the unit", damaged, {}, false, true},
        {"whole, only proven", whole, {}, true, false, false},
        {"damaged, only proven", damaged, {}, false, true, false},
        {"trickling at 40 bytes/s: ended as a stall", whole, {"trickle RETR 40"}, false, false, true,
         "stopped answering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("unit/AmplifierData/" + name, c.onUnit);
        // Put back before each case, since a successful one replaces it with the whole file.
        put("writable/AmpData/" + name, text("the older copy"));
        setUnitFaults(c.faults);
        session_.renew();
        const auto download = make<FTPDownload>();
        download->fileName = name;
        download->localFolder = "AmpData";
        download->remoteFolder = "AmplifierData";
        download->keepCopy = c.keepCopy;
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = run(*download, session_);
        // The 2 s window after libcurl's six seconds of speed span, and slack.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
        EXPECT_EQ(c.succeeds, outcome.succeeded());
        EXPECT_EQ(!c.succeeds, outcome.failed());
        if (!c.succeeds) {
            // An empty cause is found in any text, so the rows without one accept whatever the
            // failure says.
            EXPECT_NE(std::string::npos, download->failureCause().find(c.cause)) << download->failureCause();
        }
        EXPECT_EQ(c.unreadable, download->unitCopyUnreadable());
        // The new bytes are expected only where the download succeeded and was to be kept; in the
        // other cases the older copy must be untouched to the last byte.
        EXPECT_EQ(c.succeeds && c.keepCopy ? whole : text("the older copy"), read("writable/AmpData/" + name));
        // No other name in the folder means that no temporary file has outlived the run, after
        // failures as well.
        EXPECT_EQ(std::vector<std::string>{name}, names("writable/AmpData"));
    }
}

TEST_F(TransferActions, UploadOfAFileThatCannotBeReadFailsAndKeepsTheUnitsCopy)
{
    const Bytes onUnit = fixture(kP8);
    put("unit/SpeakerTunings/" + kP8, onUnit);
    startUnit();
    const Bytes whole = fixture(kP8);
    Bytes damaged = whole;
    // Changes one bit in the middle and keeps the length, so the file looks complete until its
    // check value is computed.
    damaged[whole.size() / 2] ^= 0x20;
    struct Case {
        const char* what;
        // An optional, to keep a missing file apart from one that exists but is empty.
        std::optional<Bytes> local; // none: no file there
    };
    const Case cases[] = {
        {"no file there", std::nullopt},
        {"cut", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))},
        {"damaged", damaged},
        {"another file's bytes: its check value was made for another name", fixture(kA12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the copy from the round before. In the first round there is nothing to remove,
        // which this call does not treat as an error.
        fs::remove(path("writable/SpeakerTunings/" + kP8));
        if (c.local)
            put("writable/SpeakerTunings/" + kP8, *c.local);
        const auto upload = make<FTPUpload>();
        upload->fileName = kP8;
        upload->localFolder = "SpeakerTunings";
        upload->remoteFolder = "SpeakerTunings";
        upload->fromResourceRoot = false;
        EXPECT_TRUE(run(*upload, session_).failed());
        EXPECT_EQ(onUnit, read("unit/SpeakerTunings/" + kP8));
    }
    // Asked once for all the cases: the local file is checked before anything is stored, so not
    // even a temporary copy was begun on the unit.
    EXPECT_TRUE(linesWith(ftpLog(), "STOR").empty());
}

TEST_F(TransferActions, DownloadCreatesTheFolderAndReplacesTheFile)
{
    const Bytes newer = equipmentFile("Lumen_Power_X4_1_0_0_0_0.hdf", pattern(50000, 9));
    put("unit/AmplifierData/Lumen_Power_X4_1_0_0_0_0.hdf", newer);
    put("unit/SpeakerTunings/" + kP8, fixture(kP8));
    put("writable/SpeakerTunings/" + kP8, text("older content"));
    startUnit();

    const auto amplifier = make<FTPDownload>();
    amplifier->fileName = "Lumen_Power_X4_1_0_0_0_0.hdf";
    // The writable root has no AmpData folder yet, so this download has to create it. The second
    // one below finds its folder and an older file in place.
    amplifier->localFolder = "AmpData";
    amplifier->remoteFolder = "AmplifierData";
    ASSERT_TRUE(run(*amplifier, session_).succeeded());
    EXPECT_EQ(newer, read("writable/AmpData/Lumen_Power_X4_1_0_0_0_0.hdf"));

    const auto speaker = make<FTPDownload>();
    speaker->fileName = kP8;
    speaker->localFolder = "SpeakerTunings";
    speaker->remoteFolder = "SpeakerTunings";
    ASSERT_TRUE(run(*speaker, session_).succeeded());
    EXPECT_EQ(fixture(kP8), read("writable/SpeakerTunings/" + kP8));
    // The replaced file is the only entry: the older one was not kept under another name, and no
    // temporary file remains.
    EXPECT_EQ(std::vector<std::string>{kP8}, names("writable/SpeakerTunings"));
}

TEST_F(TransferActions, DownloadThatCannotBeWrittenFails)
{
    put("unit/SpeakerTunings/" + kP8, fixture(kP8));
    put("writable/Blocked", text("a file where the folder should be"));
    startUnit();
    const auto download = make<FTPDownload>();
    download->fileName = kP8;
    // A plain file already has this name, so the folder cannot be created and the download has
    // nowhere to write.
    download->localFolder = "Blocked";
    download->remoteFolder = "SpeakerTunings";
    EXPECT_TRUE(run(*download, session_).failed());
    EXPECT_EQ(text("a file where the folder should be"), read("writable/Blocked"));
}

TEST_F(TransferActions, NamesThatAreNoEquipmentFileNamesAreRefused)
{
    put("unit/SpeakerTunings/" + kP8, fixture(kP8));
    // The target of the first name below: from writable/SpeakerTunings, ../../outside.hdf leads
    // two folders up to exactly this file.
    put("outside.hdf", text("keep"));
    startUnit();
    startCloud();
    // The store really has this file, so the cloud download could succeed. Only the local name it
    // is to be saved under can make it fail.
    put("cloud/tl-speaker-tunings/evil", text("payload"));
    // Each name breaks the rule in its own way: a path out of the folder, a name without version
    // numbers, a correct name behind a path that leads back into the same folder, and a correct
    // name followed by a carriage return, which is part of an FTP line end.
    for (const std::string& name : {std::string("../../outside.hdf"), std::string("Veyra_Point.hdf"),
                                    std::string("../SpeakerTunings/" + kP8), std::string(kP8 + "\r")}) {
        const auto download = make<FTPDownload>();
        download->fileName = name;
        download->localFolder = "SpeakerTunings";
        download->remoteFolder = "SpeakerTunings";
        EXPECT_TRUE(run(*download, session_).failed()) << name;

        const auto remove = make<FTPDelete>();
        remove->local = 1;
        remove->fileName = name;
        remove->folder = "SpeakerTunings";
        EXPECT_TRUE(run(*remove, session_).failed()) << name;

        const auto cloud = make<CloudDownload>();
        cloud->url = cloudUrl("/tl-speaker-tunings/evil");
        cloud->fileName = name;
        cloud->localFolder = "SpeakerTunings";
        EXPECT_TRUE(run(*cloud, session_).failed()) << name;
    }
    // The empty logs show that the names are judged before any request for a file is sent, not
    // after the bytes have arrived.
    EXPECT_TRUE(linesWith(ftpLog(), "RETR").empty());
    EXPECT_TRUE(httpLog().empty());
    EXPECT_EQ(text("keep"), read("outside.hdf"));
    // A refused name does not even cause the folder to be created.
    EXPECT_FALSE(exists("writable/SpeakerTunings"));
}

TEST_F(TransferActions, CloudDownloadKeepsTheOldFileWhenTheTransferBreaks)
{
    startCloud();
    const Bytes newer = equipmentFile(kP8, pattern(300000, 5));
    put("cloud/tl-speaker-tunings/" + kP8, newer);
    // This file beside the real one makes the store break off after 120000 bytes, though it has
    // announced the full length.
    put("cloud/tl-speaker-tunings/" + kP8 + ".cut", text("120000"));
    const Bytes older = fixture(kP8);
    put("writable/SpeakerTunings/" + kP8, older);

    // The same object is run three times: after a broken transfer, after a damaged file, and at
    // last with success. Nothing of one run may reach the next.
    const auto download = make<CloudDownload>();
    download->url = cloudUrl("/tl-speaker-tunings/" + kP8);
    download->fileName = kP8;
    download->localFolder = "SpeakerTunings";
    EXPECT_TRUE(run(*download, session_).failed());
    EXPECT_EQ(older, read("writable/SpeakerTunings/" + kP8));
    EXPECT_EQ(std::vector<std::string>{kP8}, names("writable/SpeakerTunings")); // no temporary file left

    // A file that arrives whole but fails its check is no copy to keep either.
    fs::remove(path("cloud/tl-speaker-tunings/" + kP8 + ".cut"));
    Bytes damaged = newer;
    // Flips a single bit without changing the length, so this time the transfer ends properly and
    // only the check can refuse the file.
    damaged[200000] ^= 0x01;
    put("cloud/tl-speaker-tunings/" + kP8, damaged);
    EXPECT_TRUE(run(*download, session_).failed());
    EXPECT_EQ(older, read("writable/SpeakerTunings/" + kP8));

    // The second run writes only the bytes of its own transfer.
    put("cloud/tl-speaker-tunings/" + kP8, newer);
    ASSERT_TRUE(run(*download, session_).succeeded());
    EXPECT_EQ(newer, read("writable/SpeakerTunings/" + kP8));
}

TEST_F(TransferActions, CloudDownloadOfAMissingFileFailsAndWritesNothing)
{
    startCloud();
    const auto download = make<CloudDownload>();
    download->url = cloudUrl("/tl-speaker-tunings/" + kP8);
    download->fileName = kP8;
    download->localFolder = "SpeakerTunings";
    EXPECT_TRUE(run(*download, session_).failed());
    EXPECT_FALSE(exists("writable/SpeakerTunings/" + kP8));

    // Without a file name the answer is fetched but not kept.
    put("cloud/tl-speaker-tunings/" + kP8, fixture(kP8));
    // The object still has its URL and folder; without a name there is nothing to save the answer
    // as.
    download->fileName.clear();
    EXPECT_TRUE(run(*download, session_).succeeded());
    // Looks for the folder, not just the file: neither the failed run nor the one without a name
    // may create it.
    EXPECT_FALSE(exists("writable/SpeakerTunings"));
}

// A cloud answer counts only as a final "200 OK" whose framing proves its
// end: a length that the bytes match, or chunks up to the last one. Without
// either, only the closing connection ends it, as it ends an answer whose
// store or proxy went away half-way; any other status, or an encoding never
// asked for, brings no copy of the file either; a file whose check value
// matches is no exception. A failure names its cause for the page to show.
TEST_F(TransferActions, CloudAnswersCountOnlyWhenTheirEndIsProven)
{
    startCloud();
    const Bytes newer = equipmentFile(kP8, pattern(300000, 5));
    const Bytes older = fixture(kP8);
    // Plain text without a check value, so for the manifest the framing of the answer is the only
    // evidence that it is complete.
    const std::string manifest = kP8 + "\n" + kA12 + "\n";
    const std::string file = "cloud/tl-speaker-tunings/" + kP8;
    const std::string manifestFile = "cloud/tl-speaker-tunings/Manifest";
    put(file, newer);
    put(manifestFile, text(manifest));
    // A row applies the same behaviour of the store to an equipment file and to a manifest, so
    // both kinds of request are held to one rule.
    struct Case {
        const char* what;
        std::string beside; // the switch beside both files (http_server.py)
        std::string fileCut, manifestCut;
        bool whole;
        std::string cause; // in the failed run's errorText
    };
    // The byte counts are where the answer is cut: 120000 falls well inside the file, and 20 falls
    // inside the first name of the 57-byte manifest. A manifest accepted after that cut would list
    // a name that does not exist.
    const Case cases[] = {
        {"its length announced", "", "", "", true, ""},
        {"in chunks", "chunked", "", "", true, ""},
        {"its length announced, cut short", "cut", "120000", "20", false, "partial file"},
        {"in chunks, cut before the last", "chunked", "120000", "20", false, ""},
        {"without a length, cut", "unsized", "120000", "20", false, "end is not proven"},
        {"without a length or chunks, whole", "unsized", "", "", false, "end is not proven"},
        // Only a final 200 is the file, whatever the bytes that came.
        {"an error page", "status", "503", "503", false, "HTTP 503"},
        {"a redirect with nowhere to go", "status", "302", "302", false, "HTTP 302"},
        {"a part, as a range answer", "status", "206 file", "206 file", false, "HTTP 206"},
        {"compressed, unasked", "gzip", "", "", false, "encoded as \"gzip\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away each possible switch, not just the last one used, because two of them side by
        // side would mix two behaviours in one answer.
        for (const std::string& name : {file, manifestFile})
            for (const char* beside : {".cut", ".chunked", ".unsized", ".status", ".gzip"})
                fs::remove(path(name + beside));
        if (!c.beside.empty()) {
            put(file + "." + c.beside, text(c.fileCut));
            put(manifestFile + "." + c.beside, text(c.manifestCut));
        }
        put("writable/SpeakerTunings/" + kP8, older);

        const auto download = make<CloudDownload>();
        download->url = cloudUrl("/tl-speaker-tunings/" + kP8);
        download->fileName = kP8;
        download->localFolder = "SpeakerTunings";
        EXPECT_EQ(c.whole, run(*download, session_).succeeded());
        EXPECT_EQ(c.whole ? newer : older, read("writable/SpeakerTunings/" + kP8));
        EXPECT_EQ(std::vector<std::string>{kP8}, names("writable/SpeakerTunings"));
        // Where a row names no cause, this finds the empty text anywhere and passes. The next
        // check then still demands that a failure says something and a success says nothing.
        EXPECT_NE(std::string::npos, download->errorText().find(c.cause)) << download->errorText();
        EXPECT_EQ(c.whole, download->errorText().empty()) << download->errorText();

        const auto listed = listing(FTPListing::kModeCloudManifest, cloudUrl("/tl-speaker-tunings/Manifest"));
        EXPECT_EQ(c.whole, run(*listed, session_).succeeded());
        // A manifest cut short must leave no text at all; the complete lines before the cut would
        // look like a shorter but valid list.
        EXPECT_EQ(c.whole ? manifest : std::string(), listed->text);
        EXPECT_NE(std::string::npos, listed->errorText().find(c.cause)) << listed->errorText();
    }
}

TEST_F(TransferActions, CloudRequestsGoThroughTheProxyOnlyWhenEnabled)
{
    startCloud();
    startProxy("kx9", "proxy-secret");
    put("cloud/tl-amplifier-data/Manifest", text("Lumen_Power_X4_1_0_0_0_0.hdf\n"));
    const Bytes x4 = equipmentFile("Lumen_Power_X4_1_0_0_0_0.hdf", pattern(1000, 1));
    put("cloud/tl-amplifier-data/Lumen_Power_X4_1_0_0_0_0.hdf", x4);
    const std::string manifestUrl = cloudUrl("/tl-amplifier-data/Manifest");

    // Authentication on while the proxy is off: no proxy option at all.
    useProxy(false);
    // The values are copied, changed and saved as a whole, which leaves the proxy's address as it
    // was and turns only the wanted fields.
    NetworkSettings::Values values = NetworkSettings::instance().values();
    values.ProxyEnable = false;
    values.ProxyAuthentication = true;
    values.ProxyUser = "kx9";
    values.ProxyPassword = "proxy-secret";
    NetworkSettings::instance().save(values);
    const auto direct = listing(FTPListing::kModeCloudManifest, manifestUrl);
    ASSERT_TRUE(run(*direct, session_).succeeded());
    EXPECT_EQ("Lumen_Power_X4_1_0_0_0_0.hdf\n", direct->text);
    EXPECT_TRUE(linesWith(proxyLog(), "Request").empty());
    // The store notes for each request the proxy it came through; the dash stands for none. The
    // request thus arrived, and arrived directly.
    EXPECT_EQ(std::vector<std::string>{"GET /tl-amplifier-data/Manifest via=-"}, httpLog());

    // Through the proxy with its credentials.
    useProxy(true, "kx9", "proxy-secret");
    // The session is not renewed after the settings have changed, so each run has to take up the
    // current proxy settings by itself.
    const auto proxied = listing(FTPListing::kModeCloudManifest, manifestUrl);
    ASSERT_TRUE(run(*proxied, session_).succeeded());
    EXPECT_EQ("Lumen_Power_X4_1_0_0_0_0.hdf\n", proxied->text);
    const auto download = make<CloudDownload>();
    download->url = cloudUrl("/tl-amplifier-data/Lumen_Power_X4_1_0_0_0_0.hdf");
    download->fileName = "Lumen_Power_X4_1_0_0_0_0.hdf";
    download->localFolder = "AmpData";
    ASSERT_TRUE(run(*download, session_).succeeded());
    EXPECT_EQ(x4, read("writable/AmpData/Lumen_Power_X4_1_0_0_0_0.hdf"));
    const auto requests = linesWith(proxyLog(), "Request");
    ASSERT_EQ(2u, requests.size());
    EXPECT_NE(std::string::npos, requests[0].find("GET " + manifestUrl));
    // Seen from the other end: the store saw both requests, the manifest and the file, come in
    // under the proxy's name.
    EXPECT_EQ(2u, linesWith(httpLog(), "tinyproxy").size());

    // A wrong password: the proxy refuses, and the refusal is no file.
    useProxy(true, "kx9", "wrong");
    // Removes the copy from the successful download, so that a file found afterwards could only
    // come from the refused request.
    fs::remove(path("writable/AmpData/Lumen_Power_X4_1_0_0_0_0.hdf"));
    EXPECT_TRUE(run(*download, session_).failed());
    EXPECT_FALSE(exists("writable/AmpData/Lumen_Power_X4_1_0_0_0_0.hdf"));
    // One direct request and two through the proxy make three.
    EXPECT_EQ(3u, httpLog().size()); // the refused request never reached the store
}

TEST_F(TransferActions, ADownloadStartRemovesWhatAnInterruptedSaveLeft)
{
    put("unit/SpeakerTunings/" + kP8, fixture(kP8));
    put("cloud/tl-speaker-tunings/" + kP8, fixture(kP8));
    startUnit();
    startCloud();
    const auto download = make<FTPDownload>();
    download->fileName = kP8;
    download->localFolder = "SpeakerTunings";
    download->remoteFolder = "SpeakerTunings";
    const auto cloud = make<CloudDownload>();
    cloud->url = cloudUrl("/tl-speaker-tunings/" + kP8);
    cloud->fileName = kP8;
    cloud->localFolder = "SpeakerTunings";

    // What saves cut off by the end of the program left (no writer holds
    // them), beside names that are no such leftover.
    const std::vector<std::string> leftovers = {"." + kP8 + ".kx9tmp-4321-0-0", "." + kA12 + ".kx9tmp-4321-7-1"};
    // Each name misses one mark of a leftover, which is a leading dot, an equipment file name, the
    // suffix and three numbers. One has only two numbers, one has letters in their place, one
    // lacks the dot, and one belongs to a text file.
    const std::vector<std::string> others = {kA12,
                                             "notes.txt",
                                             ".hidden",
                                             ".notes.txt.kx9tmp-4321-0-0", // not a library file's
                                             "." + kA12 + ".kx9tmp-4321-0",
                                             "." + kA12 + ".kx9tmp-a-b-c",
                                             kA12 + ".kx9tmp-4321-0-0"};
    // Both kinds of download have to clean up, so the leftovers and the other files are laid out
    // afresh for each.
    for (FTPAction* action : std::initializer_list<FTPAction*>{download.get(), cloud.get()}) {
        SCOPED_TRACE(action->type());
        for (const std::string& name : leftovers)
            put("writable/SpeakerTunings/" + name, pattern(5000, 2));
        for (const std::string& name : others)
            put("writable/SpeakerTunings/" + name, text("keep"));
        ASSERT_TRUE(run(*action, session_).succeeded());
        std::vector<std::string> expected = others;
        // The leftovers do not appear in the expected list, while each of the other names does,
        // together with the file just downloaded.
        expected.push_back(kP8);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, names("writable/SpeakerTunings"));
        EXPECT_EQ(fixture(kP8), read("writable/SpeakerTunings/" + kP8));
    }

    // A save still in progress is no leftover, and ends well.
    AC2::AtomicFileWriter saving(path("writable/SpeakerTunings/" + kA12));
    // The writer has its temporary file open in the same folder, with a name like that of a
    // leftover. That a writer still holds it is all that protects it from the clean-up of the next
    // download.
    saving.write("new", 3);
    ASSERT_TRUE(run(*download, session_).succeeded());
    EXPECT_TRUE(fs::exists(saving.temporaryPath()));
    // kA12 held "keep" from the rounds above, so reading "new" afterwards shows that this commit
    // still found its temporary file and could move it into place.
    saving.commit();
    EXPECT_EQ(text("new"), read("writable/SpeakerTunings/" + kA12));
}

TEST_F(TransferActions, ATransferThatCannotBeMadeIsAnError)
{
    put("unit/SpeakerTunings/" + kP8, fixture(kP8));
    put("writable/SpeakerTunings/" + kA12, fixture(kA12));
    put("cloud/tl-speaker-tunings/Manifest", text(kA12 + "\n"));
    put("cloud/tl-speaker-tunings/" + kA12, fixture(kA12));
    startUnit();
    startCloud();
    // As long as this object lives no libcurl handle can be created. It must come before renew(),
    // which would otherwise supply the session with a working one.
    const HandleLimit noHandle(0);
    session_.renew();
    // Confirms the precondition; with a handle the actions below would succeed, because all their
    // files and peers are in place.
    ASSERT_FALSE(session_.handle);

    const auto unitListing = listing(FTPListing::kModeUnit, "SpeakerTunings");
    const auto cloudListing = listing(FTPListing::kModeCloudManifest, cloudUrl("/tl-speaker-tunings/Manifest"));
    const auto upload = make<FTPUpload>();
    upload->fileName = kA12;
    upload->localFolder = "SpeakerTunings";
    upload->remoteFolder = "SpeakerTunings";
    upload->fromResourceRoot = false;
    const auto download = make<FTPDownload>();
    download->fileName = kP8;
    // A folder that does not exist yet, so that its absence at the end shows that the downloads
    // made nothing on the disk before they failed.
    download->localFolder = "Fetched";
    download->remoteFolder = "SpeakerTunings";
    const auto cloud = make<CloudDownload>();
    cloud->url = cloudUrl("/tl-speaker-tunings/" + kA12);
    cloud->fileName = kA12;
    cloud->localFolder = "Fetched";
    const auto remove = make<FTPDelete>();
    remove->fileName = kP8;
    remove->folder = "SpeakerTunings";
    // Each kind of action that needs a transfer is run once. With no handle each must report
    // exactly one error and must neither pass for done nor stay silent.
    for (FTPAction* action : std::initializer_list<FTPAction*>{unitListing.get(), cloudListing.get(), upload.get(),
                                                               download.get(), cloud.get(), remove.get()})
        EXPECT_TRUE(run(*action, session_).failed()) << action->type();

    EXPECT_EQ("", unitListing->text);
    EXPECT_EQ("", cloudListing->text);
    EXPECT_EQ(fixture(kP8), read("unit/SpeakerTunings/" + kP8));
    EXPECT_FALSE(exists("unit/SpeakerTunings/" + kA12));
    EXPECT_FALSE(exists("writable/Fetched"));
    // Both peers run and would have noted a connection. The failures therefore come before the
    // network is touched.
    EXPECT_TRUE(linesWith(ftpLog(), "USER").empty());
    EXPECT_TRUE(httpLog().empty());
}

// libcurl writes what a request receives to standard output unless told
// otherwise, and makes up header lines for an FTP request without a body.
TEST_F(TransferActions, NothingATransferReceivesReachesStandardOutput)
{
    const Bytes file = fixture(kP8);
    put("unit/SpeakerTunings/" + kP8, file);
    put("writable/SpeakerTunings/" + kA12, fixture(kA12));
    startUnit();
    const std::string url = "ftp://" + unit_->address() + "/SpeakerTunings/" + kP8;
    struct Case {
        const char* what;
        // Brings the handle into the state that the request is then prepared on.
        std::function<void(CurlEasyHandle&)> before;
    };
    // A reset puts libcurl's options back to their defaults, among them output to standard output.
    // The last row resets past the wrapper class, so the preparation of the request has to set the
    // output again by itself.
    const Case cases[] = {
        {"a fresh handle", [](CurlEasyHandle&) {}},
        {"a handle reset", [](CurlEasyHandle& handle) { handle.reset(); }},
        {"a handle reset by libcurl itself", [](CurlEasyHandle& handle) { curl_easy_reset(handle.get()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurlEasyHandle handle;
        ASSERT_TRUE(handle);
        c.before(handle);
        // The size query as the uploads make it: no body, only the size.
        CurlEasyHandle::prepareUnitRequest(handle.get(), url, FTPAction::kUnitPort, FTPAction::kUnitCredentials);
        curl_easy_setopt(handle.get(), CURLOPT_NOBODY, 1L);
        ::testing::internal::CaptureStdout();
        const CURLcode result = curl_easy_perform(handle.get());
        // The captured text is fetched before the result is asserted, because a failed ASSERT
        // leaves the function and would leave the capture open.
        EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
        ASSERT_EQ(CURLE_OK, result);
        // libcurl reports -1 when it does not know the length, so starting from -1 makes an
        // unanswered query look the same as an unknown size. The type must be curl_off_t, since
        // that is what this query writes.
        curl_off_t size = -1;
        curl_easy_getinfo(handle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        EXPECT_EQ(static_cast<curl_off_t>(file.size()), size);
    }

    // The same demand on a whole upload, which makes its size queries and the rename by itself.
    const auto upload = make<FTPUpload>();
    upload->fileName = kA12;
    upload->localFolder = "SpeakerTunings";
    upload->remoteFolder = "SpeakerTunings";
    upload->fromResourceRoot = false;
    ::testing::internal::CaptureStdout();
    const Outcome outcome = run(*upload, session_);
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(outcome.succeeded());
    // The size of the temporary copy, then of the renamed one, then the
    // temporary name asked for once more.
    EXPECT_EQ(3u, linesWith(ftpLog(), "SIZE " + kA12).size());
}

TEST_F(TransferActions, UnitListingGivesUpAfterFiveSecondsWithoutAnswer)
{
    // A peer that takes the place of the unit on the FTP port but does not answer, so the
    // connection can be made and the greeting never comes.
    const auto silent = ServerProcess::silent(21);
    const auto action = std::make_unique<FTPListing>(silent->address());
    action->mode = FTPListing::kModeUnit;
    action->folder = "SpeakerTunings";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(run(*action, session_).failed());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound makes sure that the run really waited. A refused connection would fail at
    // once and prove nothing about the time limit.
    EXPECT_GE(elapsed, std::chrono::milliseconds(4500));
    EXPECT_LT(elapsed, std::chrono::seconds(8));
}

TEST_F(TransferActions, TheUnitAndTheCloudNeverUseAProxyFromTheEnvironment)
{
    // Stands in for a proxy and writes down each connection made to it. It gives no answers, so a
    // request sent this way could not succeed either.
    const auto proxy = ServerProcess::silent(0, "", path("proxy/connections.log"));
    // Must live until the last transfer, since the environment names the proxy only as long as
    // this object exists.
    const EnvironmentProxy environment("http://" + proxy->hostPort());
    put("unit/SpeakerTunings/" + kP8, fixture(kP8));
    put("writable/SpeakerTunings/" + kA12, fixture(kA12));
    put("cloud/tl-speaker-tunings/" + kA12, fixture(kA12));
    startUnit();
    startCloud();

    // The action is a temporary that lasts until the end of the whole expression, so it outlives
    // the run it is used in.
    EXPECT_TRUE(run(*listing(FTPListing::kModeUnit, "SpeakerTunings"), session_).succeeded());
    const auto download = make<FTPDownload>();
    download->fileName = kP8;
    download->localFolder = "SpeakerTunings";
    download->remoteFolder = "SpeakerTunings";
    EXPECT_TRUE(run(*download, session_).succeeded());
    const auto upload = make<FTPUpload>();
    upload->fileName = kA12;
    upload->localFolder = "SpeakerTunings";
    upload->remoteFolder = "SpeakerTunings";
    upload->fromResourceRoot = false;
    EXPECT_TRUE(run(*upload, session_).succeeded());
    const auto cloud = make<CloudDownload>();
    cloud->url = cloudUrl("/tl-speaker-tunings/" + kA12);
    cloud->fileName = kA12;
    cloud->localFolder = "SpeakerTunings";
    EXPECT_TRUE(run(*cloud, session_).succeeded());

    EXPECT_EQ(fixture(kA12), read("unit/SpeakerTunings/" + kA12));
    // The request reached the store without passing any proxy, which together with the empty
    // connection log rules out a detour that happened to work.
    EXPECT_EQ(1u, linesWith(httpLog(), "via=-").size());
    EXPECT_TRUE(readLines(path("proxy/connections.log")).empty());
}

TEST_F(TransferActions, APeerThatStallsEndsTheTransferWithinTheStallLimit)
{
    const ShortTransferLimits limits;
    // Used as it is for the unit's file, without a check value: the download stalls after 1000
    // bytes, long before the file could be checked.
    const Bytes big = pattern(400000, 4);
    const Bytes bigA12 = equipmentFile(kA12, big); // a whole file: it is sent
    put("unit/SpeakerTunings/" + kP8, big);
    put("writable/SpeakerTunings/" + kA12, bigA12);
    put("cloud/tl-speaker-tunings/" + kA12, bigA12);
    put("cloud/tl-speaker-tunings/" + kA12 + ".stall", text("1000"));
    startUnit();
    startCloud();
    // Each fault is bound to its own command, so both can be set at once: one holds the download,
    // the other the upload. The cloud's stall is switched on by the file placed beside its copy.
    setUnitFaults({"stall RETR 1000", "stall STOR 1000"});

    const auto download = make<FTPDownload>();
    download->fileName = kP8;
    download->localFolder = "SpeakerTunings";
    download->remoteFolder = "SpeakerTunings";
    const auto upload = make<FTPUpload>();
    upload->fileName = kA12;
    upload->localFolder = "SpeakerTunings";
    upload->remoteFolder = "SpeakerTunings";
    upload->fromResourceRoot = false;
    const auto cloud = make<CloudDownload>();
    cloud->url = cloudUrl("/tl-speaker-tunings/" + kA12);
    cloud->fileName = kA12;
    cloud->localFolder = "Cloud";

    // The three run one after the other in the same session, so each also starts after a transfer
    // that was ended by the limit.
    for (FTPAction* action : std::initializer_list<FTPAction*>{download.get(), upload.get(), cloud.get()}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(run(*action, session_).failed()) << action->type();
        // libcurl averages the speed over its last six seconds, so a stall
        // shows after up to six seconds plus the two of the limit; slack for a
        // loaded machine. Without the limit each would wait for ever.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12)) << action->type();
    }
    // A failed upload leaves its source as it was.
    EXPECT_EQ(bigA12, read("writable/SpeakerTunings/" + kA12));
    // The bytes that came before the stall must not be left under the file's name.
    EXPECT_FALSE(exists("writable/Cloud/" + kA12));
}

} // namespace
