#pragma once

#include "wizard/NetworkSettings.h"

#include <curl/curl.h>

#include <cstddef>
#include <string>

// One libcurl easy handle, owned. Empty when libcurl cannot make one; callers
// treat an empty handle as "nothing can be transferred".
//
// Resetting keeps the handle's open connections, so that the transfers of one
// run share one connection and login to the unit while each request carries
// only the options it sets itself.
class CurlEasyHandle {
public:
    CurlEasyHandle();
    ~CurlEasyHandle();
    CurlEasyHandle(const CurlEasyHandle&) = delete;
    CurlEasyHandle& operator=(const CurlEasyHandle&) = delete;
    CurlEasyHandle(CurlEasyHandle&& other) noexcept;
    CurlEasyHandle& operator=(CurlEasyHandle&& other) noexcept;

    CURL* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Drops the handle with its connections and makes a fresh one.
    void renew();
    // Every option back to libcurl's default; connections stay open.
    void reset();
    // Drops the handle with its connections; the object is empty afterwards.
    void release() noexcept;

    // The proxy options of an HTTP request (never of a request to the unit).
    static void applyProxy(CURL* handle, const NetworkSettings::ProxyOptions& options);

    using WriteFunction = std::size_t (*)(char* data, std::size_t size, std::size_t count, void* target);
    using ProgressFunction = int (*)(void* target, curl_off_t downloadTotal, curl_off_t downloadNow,
                                     curl_off_t uploadTotal, curl_off_t uploadNow);
    // The options of a request to the cloud store: the URL with redirects
    // followed, the answer to the write function, progress reports, verbose
    // diagnostics and the proxy of NetworkSettings. No time limit is set.
    static void prepareCloudRequest(CURL* handle, const std::string& url, WriteFunction write, void* writeTarget,
                                    ProgressFunction progress, void* progressTarget);

    // True when the last request was answered with an HTTP error status (400 and
    // up): its body is an error page, not the file that was asked for.
    static bool answeredWithHttpError(CURL* handle);

private:
    CURL* handle_ = nullptr;
};
