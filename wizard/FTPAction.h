#pragma once

#include "wizard/TransferSession.h"

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// One step of the equipment library's queue: a listing, upload, download or
// delete on the unit's FTP store, a listing or download from the cloud store over
// HTTP, or a listing of a folder on the computer. An action reports only through
// its callbacks; it can be run again after a failure, and each run starts from
// scratch.
//
// A run is one or more libcurl requests on the session's handle, driven by the
// session's request driver: start() begins a run and advance() moves it on
// without ever waiting, so the queue runs its transfers between frames.
// execute() runs one to its end, waiting on the network, for callers that may
// block. Threads: one thread at a time (the GUI thread in the program).
//
// Names of equipment files are checked again here, where they become paths and
// URLs: an action refuses (reports an error for) a name that is not an equipment
// file name, so that no name from a listing can reach outside its folder.
class FTPAction {
public:
    using Callback = std::function<void()>;
    using ProgressCallback = std::function<void(float)>;

    // Type codes, read by the queue after a successful step.
    static constexpr int kTypeCloudDownload = 0;
    static constexpr int kTypeListing = 1;
    static constexpr int kTypeUpload = 2;
    static constexpr int kTypeDownload = 3;
    static constexpr int kTypeDelete = 4;

    static constexpr int kUnitPort = 21;
    // The unit's file store login, handed to libcurl as one "user:password" text.
    static const char kUnitCredentials[];

    // unitAddress: the connected unit's address (the node of its paths).
    FTPAction(int type, std::string unitAddress);
    virtual ~FTPAction();
    FTPAction(const FTPAction&) = delete;
    FTPAction& operator=(const FTPAction&) = delete;

    // Replaces the callbacks of an earlier run and runs the action to its end.
    // On success the done callback is called, on a failed transfer the error
    // callback; an empty callback is skipped.
    void execute(TransferSession& session, Callback done, ProgressCallback progress, Callback error);

    // The same run in steps: start() replaces the callbacks and begins it (an
    // action without a network request ends here already); advance() moves
    // the running request on without waiting and returns true once the run
    // has ended and reported. The session must outlive the run.
    void start(TransferSession& session, Callback done, ProgressCallback progress, Callback error);
    bool advance(TransferSession& session);
    // Ends a run from outside (the program ends) by the deadline, as a
    // failed one: the request under way ends at once, and an action that may
    // have left a cut file on the unit deletes it meanwhile (endRequests).
    // True once no request runs any more.
    bool endWithin(TransferSession& session, std::chrono::steady_clock::time_point deadline);

    int type() const { return type_; }
    // Why the last run failed, in words a page may show (for a cloud request
    // the store's status, "HTTP 503", or "the transfer stalled ..."); empty
    // after a success, and after a failure that has no words of its own.
    const std::string& errorText() const { return errorText_; }

    std::string unitAddress;
    int port = kUnitPort;
    std::string credentials;

protected:
    // Begins a run: either sets the session's handle up and calls perform(),
    // or ends the run at once with reportDone() or reportError().
    virtual void begin(TransferSession& session) = 0;
    // The request started by perform() has ended with result. Either sets up
    // and performs the next request, or ends the run. By default the run ends
    // as the request did.
    virtual void requestEnded(TransferSession& session, CURLcode result);
    // Ends the run's requests from outside by the deadline (endWithin); by
    // default the request under way ends at once. True once none runs.
    virtual bool endRequests(TransferSession& session, std::chrono::steady_clock::time_point deadline);

    // Starts the request set up on the session's handle.
    void perform(TransferSession& session);
    // End the run with its outcome.
    void reportDone();
    void reportError();
    void reportError(std::string cause);

    // "ftp://" + unit address + "/" + path.
    std::string unitUrl(const std::string& path) const;
    // The options every request to the unit carries: port, FTP only, the login,
    // no proxy, the transfer limits and the progress function.
    void setUnitOptions(CURL* handle, const std::string& url) const;

private:
    friend int curlProgressCallback(void* action, curl_off_t downloadTotal, curl_off_t downloadNow,
                                    curl_off_t uploadTotal, curl_off_t uploadNow);

    int type_;
    bool running_ = false;   // between start() and the report of the outcome
    bool requesting_ = false; // a request of the run is in the session's driver
    bool startFailed_ = false;
    std::string errorText_;
    Callback done_;
    ProgressCallback progress_;
    Callback error_;
};

// The share of a transfer done so far: the download's when its total is known,
// else the upload's, else 0.
float transferFraction(double downloadTotal, double downloadNow, double uploadTotal, double uploadNow);

// libcurl's progress function for every action (the action is its user pointer):
// hands the fraction to the action's progress callback and never aborts.
int curlProgressCallback(void* action, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t uploadTotal,
                         curl_off_t uploadNow);

// size × count, or nothing when the product does not fit (libcurl's write and
// read callbacks then report a failure).
bool curlChunkBytes(std::size_t size, std::size_t count, std::size_t& bytes);
