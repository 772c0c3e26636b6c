#pragma once

#include "wizard/FTPAction.h"
#include "wizard/LibraryFolders.h"
#include "wizard/LibraryIndex.h"
#include "wizard/ManagerTuningLibrary.h"
#include "wizard/TransferSession.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The equipment library manager: keeps the speaker tunings and amplifier data in
// step between the unit (FTP), the computer and the cloud store (HTTP).
//
// Three phases: a scan (1) lists every place, brings the computer up to date from
// the unit and forms the library rows; an apply (2) carries the rows' actions out
// on the unit; an update from the cloud (3) fetches what the cloud has newer and
// scans again. Each phase is a queue of transfer steps with a continuation that
// plans the next pass from the results. Each step is tried up to three times,
// and a third failure ends the phase, but for a download from the unit whose
// bytes arrived and failed the file format's check: that copy on the unit is
// broken, which the scan notes and goes on; and for a cloud file whose store
// trickles below the stall limit: its step ends after that one attempt (the
// page waits no longer than the limit's window for it), the update goes on
// and ends in an error naming it (stepFailures). A clean-up the unit or the
// computer refuses (an older copy, what an interrupted upload left) fails no
// step either: it is said on standard error, the copy stays and is listed
// as it is, and the next scan tries again. A delete of the user's "Remove"
// fails as any step does.
//
// No copy is deleted on the strength of one that was never checked: the scan
// deletes an older unit copy, or the older local copy a download replaces,
// only once the unit's newest copy has been downloaded in that scan and found
// whole, and an older local copy only while the newest one on the computer
// passes the check; the apply uploads only local copies that pass it.
//
// A copy that fails the check counts as absent wherever a pass or the rows
// are planned (LibraryIndex::setAsideBrokenCopies), so a whole copy from
// elsewhere replaces it under its name: the unit's at the scan, the
// computer's through the row's Load or Update, the cloud's at the update
// from the cloud. A broken copy is never deleted but by the user's "Remove",
// or as any older copy is once a newer one is proven whole where it lies.
//
// Main thread only; the requests of a step run on the session's worker
// (CurlRequestDriver), so nothing here waits on the network. The wizard
// screen calls advanceTransfer() in every frame, which starts the step's next
// request as soon as one has ended, and its update calls the pump, which ends
// a step whose transfer is over, reports the progress and starts the next
// step. A peer that stalls holds up only its own step, until the transfer
// limits end it.
class FTPFileManager {
public:
    using Callback = std::function<void()>;
    using ProgressCallback = std::function<void(float)>; // done / total, 0 to 1

    static constexpr int kPhaseScan = 1;
    static constexpr int kPhaseApply = 2;
    static constexpr int kPhaseCloudUpdate = 3;
    static constexpr int kAttemptsPerStep = 3;
    // A cancelled job has ended its transfer by then, the clean-up on the
    // unit of an upload it cut included.
    static constexpr std::chrono::milliseconds kCancelBound{1500};

    // The one manager, made on first use and never destroyed.
    static FTPFileManager& instance();

    FTPFileManager(const FTPFileManager&) = delete;
    FTPFileManager& operator=(const FTPFileManager&) = delete;

    // The writable root from the framework's writable path; the resource root is
    // the folder in which the framework finds "PanelXML/tablet/404.xml" (the
    // factory folders lie beside "PanelXML"), or the framework's resource root
    // when that path is too short to hold the file's three folders.
    void initPaths();
    const std::string& writableRoot() const { return index_.writableRoot(); }
    const std::string& resourceRoot() const { return index_.resourceRoot(); }

    // True from the start of a phase until it ends or fails.
    bool isBusy() const { return busy_; }

    // The pump: ends the running step once its transfer is over (retrying a
    // failed one on a fresh connection, or failing the phase after the third
    // attempt), reports the progress, and starts the next step. Starts at most
    // one step per call and never waits; nothing at all with an empty queue.
    void runQueuedActions();
    // Moves the running step's transfer on without waiting (its next request
    // starts once one has ended); nothing else.
    void advanceTransfer();
    // Ends the running request (the program ends) and waits for its worker at
    // most `bound`: true once none runs. An upload under way first deletes
    // what it left on the unit, within the bound (what it cannot stays in
    // the clean-up record for the next upload). The step counts as a failed
    // attempt should the pump run again.
    bool stopTransfer(std::chrono::milliseconds bound);
    // A request of the running step has a worker not joined yet.
    bool transferRunning() const { return session_ && session_->requests.running(); }

    // The user ends the running phase: the queue is dropped and the step
    // under way ends without waiting (cut, and an upload deletes what it
    // left on the unit, by `bound`); the pump then ends the phase as
    // failed, with "Cancelled." for its cause. False when no phase runs or
    // one is being cancelled already.
    bool cancel(std::chrono::milliseconds bound = kCancelBound);
    bool cancelling() const { return cancelling_; }
    // The last phase ended at the user's word.
    bool lastPhaseCancelled() const { return lastCancelled_; }

    // Why the last phase failed, in the user's words: the cause and what
    // was left undone ("The unit's store is full. X was not loaded onto
    // the unit."). Empty until a phase fails; cleared by every start.
    const std::string& failure() const { return failure_; }
    // What the step under way does ("Loading X onto the unit"); empty
    // between steps.
    std::string stepText() const;
    // Lines for the page once a phase has ended: cloud copies that failed
    // their check, marks that no longer apply, what an apply did. Cleared
    // by every start.
    const std::vector<std::string>& notes() const { return notes_; }
    // The notes of the last apply that ended well, once: the page that
    // follows the apply shows them.
    std::vector<std::string> takeApplyReport();

    // Start a phase. The callbacks run inside the pump; the busy flag is already
    // clear when the done or error callback runs, so either may start the next
    // phase. A start while a phase runs is refused (returns false): it would
    // join the running queue and take over its callbacks.
    bool scan(Callback done, ProgressCallback progress, Callback error);
    bool planDeviceSync(Callback done, ProgressCallback progress, Callback error);
    bool checkCloud(Callback done, ProgressCallback progress, Callback error);

    // Appends an action, or a blank (null) step that only reports progress; an
    // action adds one to the total count.
    void enqueue(std::unique_ptr<FTPAction> action);
    // The pump binds it as each attempt's done and error callbacks.
    static void setFlag(bool& flag) { flag = true; }

    // The number of the phase last started (the Manage Tunings page picks its
    // texts by it); 0 before the first.
    int phase() const { return phase_; }
    // Set by the page's error callback, cleared by the page once it has shown the
    // failure and by every phase start.
    bool errorFlag() const { return errorFlag_; }
    void setErrorFlag(bool flag) { errorFlag_ = flag; }
    // Why the steps the last phase ended without failed, in words a page may
    // show, one text a step ("<file>: HTTP 503", "<Manifest's address>: the
    // transfer stalled ..."), for the steps whose transfer names its cause
    // (FTPAction::errorText: the cloud's): the step whose third failure
    // ended the phase, and a cloud file whose store trickles, whose step
    // ends after one attempt while the update goes on with its other files
    // and its closing scan, then ends with the error callback. Cleared by
    // every phase start.
    const std::vector<std::string>& stepFailures() const { return stepFailures_; }
    int doneCount() const { return doneCount_; }
    int totalCount() const { return totalCount_; }

    // The library rows by brand + "." + series; the page writes a row's action.
    LibraryIndex::RowMap& tuningEntries() { return index_.tuningEntries(); }
    const LibraryIndex& index() const { return index_; }

    // The connected unit's address is the shell's (currentNodePath), which sits
    // above this layer's reach for now: the shell hands in how to read it.
    void setUnitAddressSource(std::function<std::string()> source) { unitAddress_ = std::move(source); }
    // host[:port] of the cloud store; LibraryFolders::kDefaultCloudHost unless set (tests point
    // it at a loopback server). It must contain neither "Amp" nor "amplifier".
    void setCloudHost(std::string hostAndPort) { cloudHost_ = std::move(hostAndPort); }
    const std::string& cloudHost() const { return cloudHost_; }
    // The folder table with the current test mode.
    LibraryFolders folders() const;

private:
    FTPFileManager();

    bool startPhase(int phase, Callback done, ProgressCallback progress, Callback error);
    void beginPhase(int phase, Callback done, ProgressCallback progress, Callback error);
    void resetCounts();
    void startAttempt();
    // A step (an action or a blank) is over: progress, then the continuation
    // or the end of the phase once the queue is empty.
    void stepEnded();
    void failRun();
    void endCancelled();
    void finishPhase();
    // The user's marks on the rows, kept over the rescan that closes an
    // update from the cloud, and put back where they still apply.
    void keepMarks();
    void restoreMarks();

    // What one pass of the scan fetches, proves and deletes.
    struct ScanPass {
        // A delete with what must hold when its turn comes.
        using Delete = std::pair<const FileRecord*, std::function<bool()>>;
        std::vector<const TuningFile*> downloads; // kept on the computer
        std::vector<const TuningFile*> proofs;    // only checked
        std::vector<Delete> unitDeletes;
        std::vector<Delete> localDeletes;
    };

    // Continuations.
    void onScanDone();
    // Plans a pass of the scan and queues it, or forms the rows once a pass
    // plans nothing.
    void planScanPass(bool first);
    // The unit's newest copy of the file is to be downloaded (fetched, or
    // proven before older ones go) and was not checked yet in this scan.
    bool needsUnitDownload(const TuningFile& file) const;
    // The unit's newest copy is to be proven whole: older copies wait for it,
    // or the last scan of this unit found it unreadable.
    bool needsProof(const TuningFile& file) const;
    void planFile(const TuningFile& file, ScanPass& pass) const;
    void planUpdates();
    void onDeviceSyncDone();
    void onCloudManifests();
    void onCloudDownloadsDone();

    // A download that failed on its content only: the unit's copy is
    // unreadable (noted for its row), or the cloud's (said on standard
    // error); or a cloud download that stalled (noted in stepFailures). Ends
    // the step, so that one broken copy or trickling store holds back no
    // other file; false for any other step.
    bool endStepOnUnreadableCopy();
    // The step's copy arrived whole and fails the file's check.
    bool unreadableCopy() const;
    // The running step is a cloud download whose last attempt stalled.
    bool cloudAnswerStalled() const;
    // Keeps the cause of a step that ended without success, when it has one.
    void noteStepFailure(const FTPAction& action);
    void noteDownload(const FTPAction& action, bool whole);

    void queueListing(int mode, const std::string& folder);
    // keepCopy clear: the unit's copy is only proven, not saved.
    void queueDownload(const TuningFile& file, bool keepCopy);
    // onlyIf: when set, what must hold when the delete's turn comes.
    // cleanUp: a refusal is said and passed over (FTPDelete::cleanUp).
    void queueDelete(const FileRecord& record, bool onUnit, bool cleanUp, std::function<bool()> onlyIf);
    // Proofs for a delete: the unit copy was downloaded in this scan and
    // found whole; the copy on the computer passes the check.
    std::function<bool()> provenOnUnit(const FileRecord& copy) const;
    std::function<bool()> wholeOnComputer(const FileRecord& copy) const;
    void queueUnitDelete(int kind, const std::string& name, bool cleanUp);
    void queueUpload(const FileRecord& local, int kind);
    void queueCloudDownload(const FileRecord& cloud);
    std::string unitAddress() const;

    int phase_ = 0;
    bool errorFlag_ = false;
    bool busy_ = false;
    bool cancelling_ = false;
    bool lastCancelled_ = false;
    std::string failure_;
    std::vector<std::string> notes_;
    std::vector<std::string> applyReport_; // planned by the apply, kept once it ends well
    bool applyReportReady_ = false;
    struct Mark {
        std::string label; // "Brand Series"
        int state;
        int action;
    };
    std::map<std::string, Mark> marks_; // by row key, over a cloud update
    std::deque<std::unique_ptr<FTPAction>> queue_;
    std::unique_ptr<FTPAction> running_; // the step whose transfer runs
    int attempt_ = 0;                    // of the running step, from 1
    bool attemptFailed_ = false;
    std::vector<std::string> stepFailures_;
    std::string stepFailureCause_; // the first of them, in the page's words
    int doneCount_ = 0;
    int totalCount_ = 0;
    Callback done_;
    ProgressCallback progress_;
    Callback error_;
    Callback continuation_;
    LibraryIndex index_;
    std::unique_ptr<TransferSession> session_; // only while a run is in progress
    std::function<std::string()> unitAddress_;
    std::string cloudHost_;
    std::string notedUnit_; // the unit the last scan learned of
    ManagerTuningLibrary tuningView_;
};
