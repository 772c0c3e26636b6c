#pragma once

#include "maintenance/FirmwareUpdateListener.h"
#include "maintenance/FirmwareVersion.h"
#include "wizard/CurlEasyHandle.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The process-wide firmware service. It runs each phase on a worker thread of its
// own and reports to its listeners on that thread.
//
// Phases: 1 version check, 2 version check after a login, 3 image download,
// 4 image upload to the unit. The check reads the firmware descriptor
// "update.xml" of the cloud store; the download fetches the image of the newest
// release into the writable folder; the upload sends that image to the unit
// over FTP (UnitFileUpload: under a temporary name, proven whole by the size
// the unit reports, then renamed to "updKX9Tar"). Only once the unit has
// confirmed the whole image is it asked to reboot (the unit at the address the
// upload used) and the program returns to its start screen. An upload the unit
// has not confirmed leaves no part of the image on the unit, and an image the
// unit held before stays as it was. Downloaded files replace the old ones only
// when complete: the answer is a final "200 OK" (after redirects; any other
// status, a 206 or a redirect left over included, is an error that names it),
// comes in no encoding that was not asked for, and its framing proves its end
// (a length it matches, or chunks; an answer that ends only as its connection
// closes may be cut, and counts as a failed transfer); and the descriptor must
// read as one before it replaces the stored one.
//
// Once the last byte of the image has left, the unit checks the image before
// it gives its verdict (the store's final reply, bounded by kVerdictSeconds).
// Meanwhile its console may say nothing: the link to the unit, for the login
// the upload serves, is held from giving it up for silence (ShellHooks::
// holdBusyUnit) from that moment until the verdict comes or the store's
// connection ends, whichever way the upload goes on or ends.
// A reboot is asked for only for the login in which the upload started: a
// unit lost meanwhile and logged in to again is never rebooted by it.
//
// Every phase ends with exactly one final report: a check with updateNeeded or
// networkError, a download or an upload with updateProgress(100) (the phase
// succeeded) or networkError. Progress on the way stops at 99, so 100 never
// stands for bytes merely moved.
//
// A worker runs until its phase ends, or until stopWorkers asks it to end:
// then its transfer breaks off within about a second (its progress function
// ends it), an upload deletes what it left on the unit within the bound
// stopWorkers was given, and the phase ends with networkError, without a
// reboot. A check or a download also breaks off so on cancelTransfers (the
// user's cancel); an upload does not. Every worker started stays the
// service's until it is joined, so that the program's end can wait for each
// one before anything it calls is gone. The upload's connection to the unit
// is cut at its end, never closed with a QUIT a silent unit could hold.
//
// Listeners register and unregister on the GUI thread. Once removeListener has
// returned, the listener is never called again, so it may be destroyed at once;
// a call already running on a worker is waited for. Therefore a listener's
// operations must not wait for the GUI thread, and the GUI thread must not call
// removeListener while holding a lock that a listener operation takes.
class FirmwareUpdate {
public:
    static constexpr int kPhaseCheck = 1;
    static constexpr int kPhaseCheckAfterLogin = 2;
    static constexpr int kPhaseDownload = 3;
    static constexpr int kPhaseUpload = 4;

    static constexpr int kUnitPort = 21;
    // How long the unit may take for its verdict on the image once the last
    // byte has left: the unit checks an image before it answers, and one of
    // some hundred megabytes takes its processor minutes. Separate from the
    // stall limit, which bounds the bytes on their way (CurlEasyHandle); a
    // unit that stops reading when what is left fits in the sockets' buffers
    // is found out by this bound only.
    static constexpr long kVerdictSeconds = 300;
    static const char kUnitCredentials[]; // "user:password" of the unit's file store
    static const char kUnitImageName[];   // the image's name on the unit
    static const char kImageFileName[];   // the image's name in the writable folder
    static const char kDescriptorFileName[];

    // What the service needs of the shell and the device link, which sit above
    // this layer's reach for now: the shell sets these before the first phase.
    // All but the first two run on the upload worker.
    struct ShellHooks {
        std::function<std::string()> currentNodePath;            // the connected unit's address
        std::function<std::string()> currentFirmwareVersionText; // its firmware version
        // The login in force with the unit at `node` (0 when none): the
        // upload serves that login, read as it starts.
        std::function<std::uint64_t(const std::string& node)> currentLogin;
        // Holds the link of that login from giving its silent unit up while
        // the returned token lives (null: nothing could be held).
        std::function<std::shared_ptr<void>(const std::string& node, std::uint64_t login)> holdBusyUnit;
        // Runs once the unit at `node` (the address the upload used) has
        // confirmed the image, and never after a failure: asks that unit to
        // reboot, only while `login` is still in force, and the program to
        // return to its start screen.
        std::function<void(const std::string& node, std::uint64_t login)> rebootDeviceAndReturnToDiscovery;
    };

    // The largest descriptor and image accepted, checked as they arrive: a
    // longer answer fails the transfer and the stored file stays as it was. A
    // descriptor is a few kilobytes; an image of the unit's software some tens
    // of megabytes.
    struct SizeCaps {
        std::uint64_t descriptorBytes = std::uint64_t(1) << 20; // 1 MiB
        std::uint64_t imageBytes = std::uint64_t(256) << 20;    // 256 MiB
    };

    // The one service, made on first use (safe from any thread) and never destroyed:
    // a worker may still be reporting when the program ends.
    static FirmwareUpdate& instance();

    FirmwareUpdate(const FirmwareUpdate&) = delete;
    FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;
    virtual ~FirmwareUpdate();

    // Appends the listener unless it is already registered; the list does not own it.
    void addListener(FirmwareUpdateListener* listener);
    // Removes the listener; no effect when it is not registered.
    void removeListener(FirmwareUpdateListener* listener);

    // Stores the phase and, for phases 1 to 4, starts its worker; any other value
    // is only stored. A check clears the image address first. Returns at once; an
    // earlier worker that still runs keeps running beside it (and is still the
    // service's to join). GUI thread only.
    void startPhase(int phase);
    int phase() const { return phase_.load(); }
    // Waits for the worker of the last started phase, its exit action included;
    // returns at once when there is none. It blocks for as long as the worker
    // runs, so the frame loop never calls it: it uses joinWorkerIfFinished.
    // GUI thread only.
    void joinWorker();
    // Joins the worker of the last started phase once it has ended and returns
    // true (also when there is none); returns false at once while it still runs.
    // GUI thread only.
    bool joinWorkerIfFinished();
    // Joins every worker that has ended and tells whether none runs any
    // more: the one-at-a-time guard of an update, which a worker of any
    // earlier phase holds, not only the last one started. GUI thread only.
    bool idle();
    // How many workers have not ended yet, joined or not. GUI thread only.
    std::size_t runningWorkers() const;
    // Whether every worker that has not ended is a check (phase 1 or 2), so
    // that a screen waiting for them can say what it waits for; true when
    // none runs. GUI thread only.
    bool onlyChecksRunning() const;
    // Asks every worker to end (a transfer under way breaks off; an upload
    // first deletes what it left on the unit, within the bound, see
    // UnitFileUpload::interrupt) and joins each one that has ended within
    // `bound`. True when none is left; false
    // when one still runs after the bound: it has been asked to end, and the
    // phases started meanwhile end at once, until a later call finds every
    // worker ended. GUI thread only.
    bool stopWorkers(std::chrono::milliseconds bound);

    // Ends every check and download under way (phases 1 to 3) within about a
    // second, as a failure whose cause is "cancelled": the stored descriptor
    // and image stay as they were. Phases started later run as usual. An
    // upload is never cancelled: it touches the unit, and its own bounds end
    // it. GUI thread only.
    void cancelTransfers();

    // The image address a check found (empty when none was newer), until the
    // next check starts or an upload succeeds.
    std::string imageUrl() const;
    // Whether the unit checks the uploaded image: from the moment its last
    // byte has left until the image is sent again or the next phase starts
    // (the unit's verdict, then the proof of its copy). Any thread.
    bool imageBeingChecked() const { return imageBeingChecked_.load(); }

    // Why the phase that last reported networkError failed, in the user's
    // words: for a cloud request the store's status ("the cloud store's
    // answer failed: HTTP 503"), an encoding not asked for, an end not
    // proven, a stall; for an upload what the unit did not confirm. Set
    // before that report; a listener reads it there or once the worker has
    // ended. Any thread.
    std::string failure() const;

    void setShellHooks(ShellHooks hooks);
    void setSizeCaps(const SizeCaps& caps);
    SizeCaps sizeCaps() const;
    // The bound on the unit's verdict (kVerdictSeconds unless set; tests
    // shorten it). An upload keeps the bound it started with.
    void setVerdictSeconds(long seconds);
    long verdictSeconds() const;
    // host[:port] of the cloud store (LibraryFolders::kDefaultCloudHost unless set).
    void setCloudHost(std::string hostAndPort);
    std::string cloudHost() const;

    // Where the descriptor and the image are kept: the framework's writable
    // folder at the time of the call.
    static std::string updateXmlPath();
    static std::string imagePath();

    // Reads a firmware descriptor: the newest release that can be installed
    // (it has a version and an image address) among the releases of the product
    // "KX9 Firmware" of the vendor entry "ktz" (else the last entry), with its
    // image address. A release without an image address is passed over, however
    // new. Without such a release, 0.0.0.0 without an address. Throws for a file
    // that cannot be read or parsed, and for a descriptor without "xml.config" or
    // with an unnamed entry before the chosen one.
    static FirmwareVersion parseUpdateXml(const std::string& path);

    // Report to every registered listener, in registration order, on the calling
    // thread. A listener removed meanwhile is skipped.
    void notifyProgress(int percent);
    void notifyUpdateNeeded(bool available, const std::string& imageUrl);
    // Records the cause (failure()) before it reports.
    void notifyNetworkError(const std::string& cause = std::string());

private:
    struct Transfer;
    // The image the last successful download put in place, until the next
    // download starts or an upload succeeds: the only image the upload sends.
    struct CommittedImage {
        std::string path;
        std::uintmax_t size = 0;
    };

    FirmwareUpdate();

    void runPhase(int phase, unsigned cancelsAtStart);
    void runCheckOrDownload(int phase, unsigned cancelsAtStart);
    void runCheck(CurlEasyHandle handle, Transfer& transfer);
    void runDownload(CurlEasyHandle handle, Transfer& transfer);
    void runUpload();
    // Sends the committed image to the unit at node; empty only when the unit
    // confirmed it: its final reply to the store was a success and the size
    // it reports for the file is the image's (UnitFileUpload); else why not.
    std::string uploadImage(const std::string& node, std::uint64_t login);
    using WriteFunction = CurlEasyHandle::WriteFunction;
    // Reads the answer received into the file at the path; false when it is
    // not what was asked for.
    using ContentCheck = std::function<bool(const std::string& receivedPath)>;
    // Fetches a URL of the cloud store into the transfer's file; on success
    // (empty) the stored file has been replaced by the answer, else the
    // cause. Only a final "200 OK" whose end its framing proves, in no
    // encoding that was not asked for (CurlEasyHandle::cloudAnswerFault),
    // and that check (when set) accepts replaces the stored file; the check
    // reads it before that.
    std::string fetch(CurlEasyHandle handle, Transfer& transfer, const std::string& url, WriteFunction writer,
               const ContentCheck& check = {});
    ShellHooks shellHooks() const;
    void setImageUrl(std::string url);
    void setCommittedImage(std::optional<CommittedImage> image);
    std::optional<CommittedImage> committedImage() const;

    // The last byte of the image has left in the store under way: the unit
    // checks it now, and its link is held meanwhile.
    void lastByteLeft(Transfer& transfer);
    static bool writeChunk(Transfer& transfer, const char* data, std::size_t bytes, const char* openErrorPrefix);
    static std::size_t curlWriterVersionCheck(char* data, std::size_t size, std::size_t count, void* transfer);
    static std::size_t curlWriterDownload(char* data, std::size_t size, std::size_t count, void* transfer);
    static int curlProgress(void* transfer, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t uploadTotal,
                            curl_off_t uploadNow);
    // The progress function of a request that reports no progress: it only
    // ends the request once the workers are asked to stop.
    static int curlStopCheck(void* service, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t uploadTotal,
                             curl_off_t uploadNow);

    template <class Call>
    void forEachListener(const Call& call);

    // Recursive, so that a listener may register or unregister from inside its
    // own operation without deadlock.
    std::recursive_mutex listenersMutex_;
    std::vector<FirmwareUpdateListener*> listeners_;
    std::atomic<int> phase_{0};
    // A started worker and the flag it sets as its very last step.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
        int phase;
    };
    // Joins the workers that have ended; the others stay.
    void joinEndedWorkers();
    // GUI thread only: every worker not joined yet, the last started last.
    std::vector<Worker> workers_;
    // Set while stopWorkers asks the workers to end; read by their transfers.
    std::atomic<bool> stopping_{false};
    // Counts the cancels; a check or download compares it with its value at
    // the phase's start.
    std::atomic<unsigned> cancels_{0};
    // The steady-clock time (its count) by which an upload's clean-up ends
    // once stopWorkers has asked it to end.
    std::atomic<std::chrono::steady_clock::rep> cleanUpBy_{0};
    std::chrono::steady_clock::time_point cleanUpBy() const;
    std::atomic<bool> imageBeingChecked_{false};
    // Notified by each worker as it ends.
    std::mutex endedMutex_;
    std::condition_variable ended_;
    mutable std::mutex stateMutex_; // the fields below are shared with the workers
    std::string imageUrl_;
    std::string cloudHost_;
    ShellHooks hooks_;
    SizeCaps sizeCaps_;
    long verdictSeconds_ = kVerdictSeconds;
    std::optional<CommittedImage> committedImage_;
    std::string failure_;
};
