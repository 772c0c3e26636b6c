#pragma once

#include <curl/curl.h>

#include <memory>

// Runs a libcurl request to its end on the calling thread, as
// curl_easy_perform does, through a multi handle of its own.
//
// curl_easy_perform sleeps up to a second in its poll whenever libcurl has
// work left that no socket will announce: an FTP reply that arrived in the
// same read as the one before it is such work (the data connection after
// EPSV then opens only a second later), and every step of a transfer to the
// unit paid for it. Here the poll is short, so such work goes on at once; a
// request that waits on its peer still sleeps in the poll, woken by its
// sockets.
//
// The connections a request leaves open (one login to the unit for a run)
// are kept here between requests, whatever easy handle made them, and closed
// with the performer: cut them first (shutdown) where that must not wait on a
// silent peer for a farewell.
//
// Threads: one thread at a time; perform() blocks that thread.
class CurlPerformer {
public:
    CurlPerformer();
    ~CurlPerformer();
    CurlPerformer(const CurlPerformer&) = delete;
    CurlPerformer& operator=(const CurlPerformer&) = delete;

    // libcurl's result for the request set up on handle; CURLE_FAILED_INIT
    // when it cannot be run.
    CURLcode perform(CURL* handle);

private:
    struct MultiCleanup {
        void operator()(CURLM* multi) const;
    };
    std::unique_ptr<CURLM, MultiCleanup> multi_;
};
