#pragma once

#include "wizard/CurlPerformer.h"

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Runs libcurl requests one at a time so that the thread driving them never
// waits on the network: start() hands a request set up on an easy handle to
// a worker thread of its own, advance() only looks whether it has ended, and
// the caller goes on with its frame. A peer that stalls holds up nothing but
// its own request, which the transfer limits then end.
//
// A worker per request rather than libcurl's multi interface on the calling
// thread: libcurl's FTP code waits, blocking, inside curl_multi_perform for
// the unit's final reply after a data transfer, for the replies to
// post-transfer commands, and for the reply to QUIT when a connection closes,
// each up to the reply time-out. A unit that goes silent at such a moment
// would freeze a frame for that long.
//
// The worker runs each request through the driver's CurlPerformer, which
// keeps the connections a request leaves open (one login to the unit for a
// run) for the next. They are closed without a farewell when the driver cuts
// them and at the driver's end, so that neither a handle's renewal nor the
// driver's end waits on a silent peer.
//
// The easy handle stays the caller's; between start() and the end of the
// request only the worker touches it, and whatever its callbacks write to.
// So the owner of the handle and of those targets stops the driver before
// they go (the destructor does): cutting the connections ends whatever the
// request waits for on them at once (a connect under way included), and only
// then is the worker joined.
// Threads: start, advance, wait, stop and cutConnections from one thread (the
// GUI thread in the program); the request runs on the worker.
class CurlRequestDriver {
public:
    CurlRequestDriver();
    // Stops a running request.
    ~CurlRequestDriver();
    CurlRequestDriver(const CurlRequestDriver&) = delete;
    CurlRequestDriver& operator=(const CurlRequestDriver&) = delete;

    // Runs the request set up on handle. False when it cannot be started.
    bool start(CURL* handle);
    // True once the running request has ended, with libcurl's result in
    // result; false while it runs. Never waits. Without a running request:
    // true with CURLE_FAILED_INIT.
    bool advance(CURLcode& result);
    bool running() const { return worker_.joinable(); }
    // Ends the running request at once (its connections are cut) and forgets it.
    void stop();
    // The same, waiting at most `bound` for the worker (the program's end):
    // true once no request runs; false when it still runs after the bound (a
    // wait that is not on a connection, such as a name lookup); a later stop,
    // or the destructor, waits for it.
    bool stopWithin(std::chrono::milliseconds bound);
    // Waits up to the given time for the running request to end. Only for
    // callers that may block (a synchronous transfer); never in a frame.
    void wait(int milliseconds);
    // Closes every connection of the requests run so far (sends nothing on
    // them any more), so that a handle can be cleaned up or renewed without
    // waiting; the next request connects anew.
    void cutConnections();

private:
    void run(CURL* handle);
    void join();

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable ended_;
    // Guarded by mutex_.
    bool done_ = false;
    CURLcode result_ = CURLE_FAILED_INIT;
    // Cut connections stay cut (no new one) until the next start.
    CurlPerformer performer_;
};
