#include "wizard/FTPFileManager.h"

#include "framework/CCFileUtils.h"
#include "wizard/CloudDownload.h"
#include "wizard/FTPDelete.h"
#include "wizard/FTPDownload.h"
#include "wizard/FTPListing.h"
#include "wizard/FTPUpload.h"
#include "wizard/HdfFileName.h"
#include "wizard/NetworkSettings.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

const char kResourceProbe[] = "PanelXML/tablet/404.xml";

// The path up to its last "/", three times over: the folder holding "PanelXML".
bool cutThreeComponents(std::string& path)
{
    for (int cut = 0; cut < 3; ++cut) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return false;
        path.erase(slash);
    }
    return true;
}

bool fetchedFromUnit(const TuningFile& file)
{
    return file.status == TuningFile::kStatusUnitOnly || file.status == TuningFile::kStatusUnitNewer;
}

bool olderOnUnit(const TuningFile& file)
{
    return std::any_of(file.superseded.begin(), file.superseded.end(),
                       [](const FileRecord& record) { return record.source == FileRecord::kSourceUnit; });
}

// Every copy of the file on the unit: the newest, older ones a refused
// clean-up left, and broken ones; each name once.
std::vector<const FileRecord*> unitCopies(const TuningFile& file)
{
    std::vector<const FileRecord*> copies;
    const auto add = [&copies](const FileRecord& record) {
        const bool listed = std::any_of(copies.begin(), copies.end(), [&record](const FileRecord* copy) {
            return copy->fullName == record.fullName;
        });
        if (record.source == FileRecord::kSourceUnit && !listed)
            copies.push_back(&record);
    };
    if (file.unitRecord)
        add(*file.unitRecord);
    for (const std::vector<FileRecord>* records : {&file.superseded, &file.broken})
        for (const FileRecord& record : *records)
            add(record);
    return copies;
}

// What a step does, and what is left undone when it fails.
struct StepWords {
    std::string doing;
    std::string undone;
};

std::string kindWords(const std::string& folder)
{
    return LibraryFolders::isAmplifierFile(folder) ? "amplifier data" : "speaker tunings";
}

StepWords stepWords(const FTPAction& action)
{
    switch (action.type()) {
    case FTPAction::kTypeListing: {
        const FTPListing& listing = static_cast<const FTPListing&>(action);
        const std::string kind = kindWords(listing.folder);
        switch (listing.mode) {
        case FTPListing::kModeFactoryManifest:
        case FTPListing::kModeLocalFolder:
            return {"Listing the " + kind + " on the computer", "The " + kind + " on the computer were not listed"};
        case FTPListing::kModeCloudManifest:
            return {"Reading the cloud's list of " + kind, "The cloud's list of " + kind + " was not read"};
        default:
            return {"Listing the unit's " + kind, "The unit's " + kind + " were not listed"};
        }
    }
    case FTPAction::kTypeUpload: {
        const std::string& name = static_cast<const FTPUpload&>(action).fileName;
        return {"Loading " + name + " onto the unit", name + " was not loaded onto the unit"};
    }
    case FTPAction::kTypeDownload: {
        const FTPDownload& download = static_cast<const FTPDownload&>(action);
        if (!download.keepCopy)
            return {"Checking " + download.fileName + " on the unit",
                    download.fileName + " on the unit was not checked"};
        return {"Copying " + download.fileName + " from the unit", download.fileName + " was not copied from the unit"};
    }
    case FTPAction::kTypeDelete: {
        const FTPDelete& remove = static_cast<const FTPDelete&>(action);
        const std::string where = remove.local != 0 ? "on the computer" : "on the unit";
        return {"Deleting " + remove.fileName + " " + where, remove.fileName + " was not deleted " + where};
    }
    case FTPAction::kTypeCloudDownload: {
        const std::string& name = static_cast<const CloudDownload&>(action).fileName;
        return {"Downloading " + name + " from the cloud", name + " was not downloaded from the cloud"};
    }
    default:
        return {};
    }
}

// What an apply did to a row, in the tunings table's words.
std::string appliedWords(const TuningEntry& row)
{
    if (row.action == TuningEntry::kActionRemove)
        return row.state == TuningEntry::kStateBrokenOnUnit ? "broken copy removed from the unit"
                                                            : "removed from the unit";
    return row.state == TuningEntry::kStateNotLoaded ? "loaded onto the unit" : "updated on the unit";
}

} // namespace

FTPFileManager& FTPFileManager::instance()
{
    // Deliberately leaked: process-wide and never destroyed.
    static FTPFileManager* const manager = new FTPFileManager();
    return *manager;
}

FTPFileManager::FTPFileManager() : cloudHost_(LibraryFolders::kDefaultCloudHost), tuningView_(*this)
{
    // The tunings table (a layer below) reads the rows through this view.
    setTuningLibrary(&tuningView_);
}

void FTPFileManager::initPaths()
{
    cocos2d::CCFileUtils* const files = cocos2d::CCFileUtils::sharedFileUtils();
    std::string resourceRoot = files->fullPathForFilename(kResourceProbe);
    if (!cutThreeComponents(resourceRoot) || resourceRoot.empty())
        resourceRoot = files->getResourceRoot();
    index_.setRoots(files->getWritablePath(), resourceRoot);
}

LibraryFolders FTPFileManager::folders() const
{
    return LibraryFolders(cloudHost_, NetworkSettings::instance().values().TestMode);
}

std::string FTPFileManager::unitAddress() const { return unitAddress_ ? unitAddress_() : std::string(); }

// ---- the pump ----

void FTPFileManager::runQueuedActions()
{
    if (!running_) {
        if (queue_.empty())
            return;
        if (!session_)
            session_ = std::make_unique<TransferSession>(writableRoot(), resourceRoot());
        std::unique_ptr<FTPAction> next = std::move(queue_.front());
        queue_.pop_front();
        if (!next) {
            stepEnded(); // a blank only reports progress
            return;
        }
        running_ = std::move(next);
        attempt_ = 1;
        startAttempt();
    }
    if (!running_->advance(*session_))
        return;
    if (cancelling_) {
        endCancelled(); // whatever the step's outcome: the user has ended the phase
        return;
    }
    if (attemptFailed_) {
        // A copy broken where it lies, or a store that trickles, is fetched
        // once: no retry mends the one, and the other would hold the update
        // for minutes.
        if (unreadableCopy() || cloudAnswerStalled() || attempt_ >= kAttemptsPerStep) {
            if (!endStepOnUnreadableCopy()) {
                noteStepFailure(*running_);
                failRun();
            }
            return;
        }
        // Each retry on a fresh connection.
        ++attempt_;
        session_->renew();
        startAttempt();
        return;
    }
    const std::unique_ptr<FTPAction> action = std::move(running_);
    if (action->type() == FTPAction::kTypeListing) {
        const FTPListing& listing = static_cast<const FTPListing&>(*action);
        index_.setListing(LibraryFolders::listingSlot(listing.mode, listing.folder), listing.text);
    } else if (action->type() == FTPAction::kTypeDownload) {
        noteDownload(*action, true);
    }
    ++doneCount_;
    stepEnded();
}

bool FTPFileManager::unreadableCopy() const
{
    if (running_->type() == FTPAction::kTypeDownload)
        return static_cast<const FTPDownload&>(*running_).unitCopyUnreadable();
    if (running_->type() == FTPAction::kTypeCloudDownload)
        return static_cast<const CloudDownload&>(*running_).cloudCopyUnreadable();
    return false;
}

bool FTPFileManager::endStepOnUnreadableCopy()
{
    // Not the network's failure: a copy is broken where it lies, which no
    // retry mends. Nothing of it was saved and nothing is deleted for it; the
    // other steps go on.
    if (running_->type() == FTPAction::kTypeDownload &&
        static_cast<const FTPDownload&>(*running_).unitCopyUnreadable()) {
        noteDownload(*running_, false); // the unit's copy: the row tells
    } else if (running_->type() == FTPAction::kTypeCloudDownload &&
               static_cast<const CloudDownload&>(*running_).cloudCopyUnreadable()) {
        const CloudDownload& download = static_cast<const CloudDownload&>(*running_);
        std::fprintf(stderr, "Equipment library: %s from the cloud fails the file's check; not saved\n",
                     download.url.c_str());
        notes_.push_back(download.fileName + " in the cloud fails the file's check; it was not saved.");
    } else if (cloudAnswerStalled()) {
        // The store trickles: the file is not had, and the phase ends in an
        // error once its other steps are done.
        const CloudDownload& download = static_cast<const CloudDownload&>(*running_);
        std::fprintf(stderr, "Equipment library: %s from the cloud: %s; not saved\n", download.url.c_str(),
                     download.errorText().c_str());
        noteStepFailure(download);
    } else {
        return false;
    }
    running_.reset();
    ++doneCount_;
    stepEnded();
    return true;
}

void FTPFileManager::noteStepFailure(const FTPAction& action)
{
    if (action.errorText().empty())
        return;
    std::string what;
    if (action.type() == FTPAction::kTypeCloudDownload)
        what = static_cast<const CloudDownload&>(action).fileName;
    else if (action.type() == FTPAction::kTypeListing)
        what = static_cast<const FTPListing&>(action).folder;
    stepFailures_.push_back(what.empty() ? action.errorText() : what + ": " + action.errorText());
    // The page names the first, in the user's words, should the phase end
    // without another cause.
    if (stepFailureCause_.empty()) {
        stepFailureCause_ = action.failureCause();
        const StepWords words = stepWords(action);
        if (!words.undone.empty())
            stepFailureCause_ += " " + words.undone + ".";
    }
}

bool FTPFileManager::cloudAnswerStalled() const
{
    return running_ && running_->type() == FTPAction::kTypeCloudDownload &&
           static_cast<const CloudDownload&>(*running_).cloudAnswerStalled();
}

void FTPFileManager::noteDownload(const FTPAction& action, bool whole)
{
    const FTPDownload& download = static_cast<const FTPDownload&>(action);
    const int kind = LibraryFolders::isAmplifierFile(download.remoteFolder) ? FileRecord::kAmplifierData
                                                                            : FileRecord::kSpeakerTuning;
    index_.noteUnitCopy(kind, download.fileName, whole);
}

void FTPFileManager::advanceTransfer()
{
    if (running_ && session_)
        running_->advance(*session_);
}

bool FTPFileManager::stopTransfer(std::chrono::milliseconds bound)
{
    if (!session_)
        return true;
    if (!running_)
        return session_->requests.stopWithin(bound);
    // An upload first deletes what it left on the unit, within the bound.
    return running_->endWithin(*session_, std::chrono::steady_clock::now() + bound);
}

bool FTPFileManager::cancel(std::chrono::milliseconds bound)
{
    if (!busy_ || cancelling_)
        return false;
    queue_.clear();
    continuation_ = nullptr;
    if (!running_ || !session_) {
        endCancelled();
        return true;
    }
    cancelling_ = true;
    running_->cancel(*session_, std::chrono::steady_clock::now() + bound);
    return true;
}

void FTPFileManager::endCancelled()
{
    failure_ = "Cancelled.";
    if (running_) {
        const StepWords words = stepWords(*running_);
        if (!words.undone.empty())
            failure_ += " " + words.undone + ".";
    }
    lastCancelled_ = true;
    cancelling_ = false;
    running_.reset();
    queue_.clear();
    continuation_ = nullptr;
    busy_ = false;
    session_.reset(); // its request has ended: nothing is waited for
    if (error_)
        error_();
}

std::string FTPFileManager::stepText() const { return running_ ? stepWords(*running_).doing : std::string(); }

std::vector<std::string> FTPFileManager::takeApplyReport()
{
    if (!applyReportReady_)
        return {};
    applyReportReady_ = false;
    return std::move(applyReport_);
}

void FTPFileManager::startAttempt()
{
    attemptFailed_ = false;
    running_->start(*session_, {}, ProgressCallback(), [this] { setFlag(attemptFailed_); });
}

void FTPFileManager::stepEnded()
{
    if (progress_)
        progress_(static_cast<float>(doneCount_) / static_cast<float>(totalCount_));

    if (!queue_.empty())
        return;
    if (continuation_) {
        // The continuation may replace itself; run a copy.
        const Callback continuation = continuation_;
        continuation();
        session_.reset();
    } else {
        session_.reset();
        finishPhase();
    }
}

void FTPFileManager::failRun()
{
    failure_ = running_->failureCause();
    const StepWords words = stepWords(*running_);
    if (!words.undone.empty())
        failure_ += " " + words.undone + ".";
    running_.reset();
    queue_.clear();
    busy_ = false;
    session_.reset();
    if (error_)
        error_();
}

void FTPFileManager::finishPhase()
{
    busy_ = false;
    if (!stepFailures_.empty()) {
        if (failure_.empty())
            failure_ = stepFailureCause_;
        if (error_)
            error_();
    } else if (done_) {
        done_();
    }
}

void FTPFileManager::enqueue(std::unique_ptr<FTPAction> action)
{
    if (action)
        ++totalCount_;
    queue_.push_back(std::move(action));
}

// ---- phases ----

bool FTPFileManager::startPhase(int phase, Callback done, ProgressCallback progress, Callback error)
{
    if (busy_)
        return false;
    stepFailures_.clear();
    stepFailureCause_.clear();
    beginPhase(phase, std::move(done), std::move(progress), std::move(error));
    return true;
}

void FTPFileManager::beginPhase(int phase, Callback done, ProgressCallback progress, Callback error)
{
    errorFlag_ = false;
    busy_ = true;
    phase_ = phase;
    cancelling_ = false;
    lastCancelled_ = false;
    failure_.clear();
    notes_.clear();
    applyReportReady_ = false;
    done_ = std::move(done);
    progress_ = std::move(progress);
    error_ = std::move(error);
    resetCounts();
    // The first two pump calls only report progress, so the page shows the
    // phase before the first transfer starts.
    enqueue(nullptr);
    enqueue(nullptr);
}

void FTPFileManager::resetCounts()
{
    doneCount_ = 1;
    totalCount_ = 1;
}

bool FTPFileManager::scan(Callback done, ProgressCallback progress, Callback error)
{
    if (!startPhase(kPhaseScan, std::move(done), std::move(progress), std::move(error)))
        return false;
    index_.clearRows();
    index_.clearListings();
    const std::string unit = unitAddress();
    index_.startUnitCopyNotes(unit == notedUnit_);
    notedUnit_ = unit;
    for (const int kind : {FileRecord::kSpeakerTuning, FileRecord::kAmplifierData}) {
        queueListing(FTPListing::kModeFactoryManifest, LibraryFolders::localFolder(kind));
        queueListing(FTPListing::kModeLocalFolder, LibraryFolders::localFolder(kind));
        queueListing(FTPListing::kModeUnit, LibraryFolders::deviceFolder(kind));
    }
    continuation_ = [this] { onScanDone(); };
    return true;
}

void FTPFileManager::onScanDone() { planScanPass(true); }

// A unit copy that a pass finds broken counts as absent from then on, which
// may call for another pass: the unit's next newest copy fetched, or proven
// before the older ones go. A later pass plans only the files with such a
// download of a copy not yet checked in this scan, so the passes end.
void FTPFileManager::planScanPass(bool first)
{
    resetCounts();
    index_.rebuildFileIndex();
    index_.setAsideBrokenCopies();
    index_.markFileStatuses(LibraryIndex::StatusRule::Full);

    ScanPass pass;
    for (const auto& entry : index_.files()) {
        if (first || needsUnitDownload(entry.second))
            planFile(entry.second, pass);
    }
    for (const TuningFile* file : pass.downloads)
        queueDownload(*file, true);
    for (const TuningFile* file : pass.proofs)
        queueDownload(*file, false);
    for (ScanPass::Delete& remove : pass.unitDeletes)
        queueDelete(*remove.first, true, true, std::move(remove.second));
    // What an interrupted upload left on the unit is no copy of anything.
    if (first) {
        for (const auto& leftover : index_.leftoverUploads())
            queueUnitDelete(leftover.first, leftover.second, true);
    }
    for (ScanPass::Delete& remove : pass.localDeletes)
        queueDelete(*remove.first, false, true, std::move(remove.second));

    if (queue_.empty()) {
        planUpdates();
        return;
    }
    // The factory "Manifest" texts of the first pass stay as they are.
    for (const int kind : {FileRecord::kSpeakerTuning, FileRecord::kAmplifierData}) {
        queueListing(FTPListing::kModeLocalFolder, LibraryFolders::localFolder(kind));
        queueListing(FTPListing::kModeUnit, LibraryFolders::deviceFolder(kind));
    }
    continuation_ = [this] { planScanPass(false); };
}

bool FTPFileManager::needsProof(const TuningFile& file) const
{
    return olderOnUnit(file) || (file.unitRecord && index_.unitCopySuspect(file.kind, file.unitRecord->fullName));
}

bool FTPFileManager::needsUnitDownload(const TuningFile& file) const
{
    return file.unitRecord && !index_.unitCopyChecked(file.kind, file.unitRecord->fullName) &&
           (fetchedFromUnit(file) || needsProof(file));
}

void FTPFileManager::planFile(const TuningFile& file, ScanPass& pass) const
{
    for (const FileRecord& record : file.superseded) {
        // A copy loses only to a newer (or earlier listed) one in its own
        // place, so the unit's and the computer's newest copies are there.
        if (record.source == FileRecord::kSourceUnit)
            pass.unitDeletes.emplace_back(&record, provenOnUnit(*file.unitRecord));
        else
            pass.localDeletes.emplace_back(&record, wholeOnComputer(*file.localRecord));
    }
    if (fetchedFromUnit(file)) {
        pass.downloads.push_back(&file);
        // The download replaces the older copy in the local folder.
        if (file.status == TuningFile::kStatusUnitNewer && file.localRecord->source == FileRecord::kSourceLocal)
            pass.localDeletes.emplace_back(&*file.localRecord, provenOnUnit(*file.unitRecord));
    } else if (needsProof(file)) {
        // Nothing fetches the unit's newest copy, yet the older ones go only
        // once it is known to be whole, and a copy found unreadable before
        // is not taken for whole unchecked.
        pass.proofs.push_back(&file);
    }
}

void FTPFileManager::planUpdates()
{
    index_.rebuildFileIndex();
    index_.setAsideBrokenCopies();
    index_.markFileStatuses(LibraryIndex::StatusRule::PushOnly);
    index_.formRows();
    if (phase_ == kPhaseCloudUpdate)
        restoreMarks();
    finishPhase();
}

void FTPFileManager::keepMarks()
{
    marks_.clear();
    for (const auto& entry : index_.tuningEntries()) {
        const TuningEntry& row = entry.second;
        if (entry.first != LibraryIndex::kCustomRowKey && row.action != row.formedAction)
            marks_.emplace(entry.first, Mark{row.label(), row.state, row.action});
    }
}

void FTPFileManager::restoreMarks()
{
    LibraryIndex::RowMap& rows = index_.tuningEntries();
    for (const auto& entry : marks_) {
        const Mark& mark = entry.second;
        const auto row = rows.find(entry.first);
        const std::string was = tuningActionName(mark.state, mark.action);
        if (row == rows.end()) {
            notes_.push_back(mark.label + ": \"" + was + "\" was dropped; the row is gone.");
        } else if (row->second.takesAction(mark.action)) {
            row->second.action = mark.action;
        } else {
            notes_.push_back(mark.label + ": \"" + was + "\" was dropped; the row is " +
                             tuningStateName(row->second.state) + " now.");
        }
    }
    marks_.clear();
}

bool FTPFileManager::planDeviceSync(Callback done, ProgressCallback progress, Callback error)
{
    if (!startPhase(kPhaseApply, std::move(done), std::move(progress), std::move(error)))
        return false;
    std::vector<const TuningFile*> uploads;
    // The user's "Remove" deletes every copy of the row's files on the unit,
    // and its failure fails the apply; the older copy an update replaces is
    // a clean-up. A row broken on the unit: "Remove" deletes only the
    // broken newest copies, and "Update" deletes them too once the older
    // whole copy is on the unit.
    std::vector<std::pair<const FileRecord*, bool>> deletes; // (copy, clean-up)
    applyReport_.clear();
    for (const auto& entry : index_.tuningEntries()) {
        const TuningEntry& row = entry.second;
        const bool broken = row.state == TuningEntry::kStateBrokenOnUnit;
        for (const TuningFile* file : row.files) {
            if (row.action == TuningEntry::kActionRemove && broken) {
                for (const FileRecord* copy : file->brokenNewestOnUnit())
                    deletes.emplace_back(copy, false);
            } else if (row.action == TuningEntry::kActionRemove) {
                for (const FileRecord* copy : unitCopies(*file))
                    deletes.emplace_back(copy, false);
            } else if (row.action == TuningEntry::kActionLoad) {
                // Only whole local copies are planned (setAsideBrokenCopies).
                if (file->status == TuningFile::kStatusLocalOnly || file->status == TuningFile::kStatusLocalNewer)
                    uploads.push_back(file);
                if (file->status == TuningFile::kStatusLocalNewer && file->unitRecord)
                    deletes.emplace_back(&*file->unitRecord, true);
                if (broken)
                    for (const FileRecord* copy : file->brokenNewestOnUnit())
                        deletes.emplace_back(copy, false);
            }
        }
        if (entry.first != LibraryIndex::kCustomRowKey && row.action != TuningEntry::kActionNoChange &&
            row.takesAction(row.action))
            applyReport_.push_back(row.label() + ": " + appliedWords(row) + ".");
    }
    if (applyReport_.empty())
        applyReport_.push_back("Nothing was changed on the unit.");
    // The new version reaches the unit before the older one is deleted there.
    for (const TuningFile* file : uploads)
        queueUpload(*file->localRecord, file->kind);
    for (const auto& remove : deletes)
        queueDelete(*remove.first, true, remove.second, {});
    continuation_ = [this] { onDeviceSyncDone(); };
    return true;
}

void FTPFileManager::onDeviceSyncDone()
{
    applyReportReady_ = true;
    finishPhase();
}

bool FTPFileManager::checkCloud(Callback done, ProgressCallback progress, Callback error)
{
    if (!startPhase(kPhaseCloudUpdate, std::move(done), std::move(progress), std::move(error)))
        return false;
    const LibraryFolders table = folders();
    keepMarks();
    queueListing(FTPListing::kModeCloudManifest, table.cloudContainer(FileRecord::kAmplifierData) + "Manifest");
    queueListing(FTPListing::kModeCloudManifest, table.cloudContainer(FileRecord::kSpeakerTuning) + "Manifest");
    continuation_ = [this] { onCloudManifests(); };
    return true;
}

void FTPFileManager::onCloudManifests()
{
    resetCounts();
    index_.indexCloudFiles();
    for (const auto& entry : index_.files()) {
        const TuningFile& file = entry.second;
        if (!file.cloudRecord)
            continue;
        if (!file.localRecord || compareHdfVersions(file.cloudRecord->version, file.localRecord->version) > 0)
            queueCloudDownload(*file.cloudRecord);
    }
    if (queue_.empty()) {
        marks_.clear(); // no rescan: the rows and their marks stay as they are
        finishPhase();
        return;
    }
    continuation_ = [this] { onCloudDownloadsDone(); };
}

void FTPFileManager::onCloudDownloadsDone()
{
    // The closing scan keeps phase 3, so the page goes on showing the cloud update.
    Callback done = done_;
    ProgressCallback progress = progress_;
    Callback error = error_;
    std::vector<std::string> notes = std::move(notes_);
    busy_ = false;
    std::vector<std::string> failures = std::move(stepFailures_);
    std::string failureCause = std::move(stepFailureCause_);
    scan(std::move(done), std::move(progress), std::move(error));
    stepFailures_ = std::move(failures);
    stepFailureCause_ = std::move(failureCause);
    phase_ = kPhaseCloudUpdate;
    notes_ = std::move(notes);
}

// ---- queue entries ----

void FTPFileManager::queueListing(int mode, const std::string& folder)
{
    auto listing = std::make_unique<FTPListing>(unitAddress());
    listing->mode = mode;
    listing->folder = folder;
    enqueue(std::move(listing));
}

void FTPFileManager::queueDownload(const TuningFile& file, bool keepCopy)
{
    auto download = std::make_unique<FTPDownload>(unitAddress());
    download->fileName = file.unitRecord->fullName;
    download->localFolder = LibraryFolders::localFolder(file.kind);
    download->remoteFolder = LibraryFolders::deviceFolder(file.kind);
    download->keepCopy = keepCopy;
    enqueue(std::move(download));
}

void FTPFileManager::queueDelete(const FileRecord& record, bool onUnit, bool cleanUp, std::function<bool()> onlyIf)
{
    if (onUnit) {
        queueUnitDelete(record.kind, record.fullName, cleanUp);
    } else {
        auto remove = std::make_unique<FTPDelete>(unitAddress());
        remove->local = 1;
        remove->fileName = record.fullName;
        remove->folder = LibraryFolders::localFolder(record.kind);
        remove->cleanUp = cleanUp;
        enqueue(std::move(remove));
    }
    static_cast<FTPDelete&>(*queue_.back()).onlyIf = std::move(onlyIf);
}

// The planner's records go with the next rebuild: a proof keeps what it
// needs by value.
std::function<bool()> FTPFileManager::provenOnUnit(const FileRecord& copy) const
{
    return [this, kind = copy.kind, name = copy.fullName] { return index_.unitCopyProvenWhole(kind, name); };
}

std::function<bool()> FTPFileManager::wholeOnComputer(const FileRecord& copy) const
{
    return [path = index_.localPath(copy), name = copy.fullName] { return LibraryIndex::isWholeFile(path, name); };
}

void FTPFileManager::queueUnitDelete(int kind, const std::string& name, bool cleanUp)
{
    auto remove = std::make_unique<FTPDelete>(unitAddress());
    remove->fileName = name;
    remove->folder = LibraryFolders::deviceFolder(kind);
    remove->cleanUp = cleanUp;
    enqueue(std::move(remove));
}

void FTPFileManager::queueUpload(const FileRecord& local, int kind)
{
    auto upload = std::make_unique<FTPUpload>(unitAddress());
    upload->fileName = local.fullName;
    upload->localFolder = LibraryFolders::localFolder(kind);
    upload->remoteFolder = LibraryFolders::deviceFolder(kind);
    upload->fromResourceRoot = local.source == FileRecord::kSourceFactory;
    enqueue(std::move(upload));
}

void FTPFileManager::queueCloudDownload(const FileRecord& cloud)
{
    auto download = std::make_unique<CloudDownload>(unitAddress());
    download->url = folders().cloudContainer(cloud.kind) + cloud.fullName;
    download->fileName = cloud.fullName;
    download->localFolder = LibraryFolders::localFolder(cloud.kind);
    enqueue(std::move(download));
}
