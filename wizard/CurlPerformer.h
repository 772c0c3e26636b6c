#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <set>

// Runs a libcurl request to its end on the calling thread, as
// curl_easy_perform does, through a multi handle of its own.
//
// The request waits for its sockets in libcurl's own poll (curl_multi_poll),
// which also keeps libcurl's timers (time-outs, the stall limit), and for as
// long as they let it: a request that waits on a silent peer costs about
// what libcurl's own wait costs. One kind of work no socket announces:
// an FTP reply that arrived in the same read as the one before it (the data
// connection after EPSV, at many steps of a transfer to the unit), on which
// curl_easy_perform sleeps a second. So after every poll that found a socket
// ready libcurl is asked again at once, and after a quiet one only after a
// wait that doubles up to libcurl's own.
//
// The connections a request leaves open (one login to the unit for a run)
// are kept here between requests, whatever easy handle made them, and closed
// with the performer. Every connection it opens is known, so that
// cutConnections() can end them without a farewell (an FTP QUIT waits for the
// unit's reply) and wake the poll at once.
//
// Threads: perform() on one thread at a time, which it blocks;
// cutConnections() and allowConnections() from any thread.
class CurlPerformer {
public:
    CurlPerformer();
    // Closes the kept connections: cut them first where a farewell must not
    // wait on a silent peer.
    ~CurlPerformer();
    CurlPerformer(const CurlPerformer&) = delete;
    CurlPerformer& operator=(const CurlPerformer&) = delete;

    // libcurl's result for the request set up on handle; CURLE_FAILED_INIT
    // when it cannot be run. Sets the handle's socket callbacks.
    CURLcode perform(CURL* handle);

    // Shuts every connection down (sends nothing on them any more, and a
    // request waiting on one ends at once) and opens no new one until
    // allowConnections(): a request started meanwhile fails to connect.
    void cutConnections();
    void allowConnections();

private:
    static curl_socket_t openSocket(void* performer, curlsocktype purpose, curl_sockaddr* address);
    static int closeSocket(void* performer, curl_socket_t socket);

    struct MultiCleanup {
        void operator()(CURLM* multi) const;
    };
    std::mutex mutex_;
    // Guarded by mutex_.
    std::set<curl_socket_t> sockets_;
    bool cut_ = false;
    // Last, so that it goes first: the connections it closes then report
    // their end to the members above.
    std::unique_ptr<CURLM, MultiCleanup> multi_;
};
