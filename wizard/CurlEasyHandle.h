#pragma once

#include "wizard/NetworkSettings.h"

#include <curl/curl.h>

#include <cstddef>
#include <string>

// How long a transfer may wait on its peer. A dead unit or store must end a
// transfer with an error, never hold it: every request the program makes
// carries these bounds.
struct TransferLimits {
    // Seconds to reach the peer (TCP connect and, for FTP, the login).
    long connectSeconds = 10;
    // A transfer that moves fewer than stallBytesPerSecond for stallSeconds on
    // end counts as stalled and is aborted (libcurl measures the speed over
    // its last six seconds, so a transfer that stops dead, or slows to a
    // trickle, ends within stallSeconds + 6 s of it); the same span bounds the
    // wait for any FTP reply, the unit's answer after the last byte of an
    // upload included. 1 KiB/s over 20 s is far below any working link, and a
    // transfer that trickles below it ends within half a minute instead of
    // taking hours for an image.
    long stallBytesPerSecond = 1024;
    long stallSeconds = 20;
};

// One libcurl easy handle, owned. Empty when libcurl cannot make one: a
// transfer that cannot be made is a failed transfer, never a success.
//
// Resetting keeps the handle's open connections, so that the transfers of one
// run share one connection and login to the unit while each request carries
// only the options it sets itself.
//
// libcurl's own default for whatever a request receives is standard output:
// a body nobody asked for (the listing that carries a command) and the header
// lines libcurl makes up for an FTP request without a body ("Content-Length:",
// "Accept-ranges:"). Every fresh or reset handle, and every request prepared
// here, sends both to a sink instead; a request that wants the data sets its
// own write function.
class CurlEasyHandle {
public:
    CurlEasyHandle();
    ~CurlEasyHandle();
    CurlEasyHandle(const CurlEasyHandle&) = delete;
    CurlEasyHandle& operator=(const CurlEasyHandle&) = delete;
    CurlEasyHandle(CurlEasyHandle&& other) noexcept;
    CurlEasyHandle& operator=(CurlEasyHandle&& other) noexcept;

    // libcurl's set-up for the process, made once and never undone; every
    // handle's constructor calls it.
    static void initialiseLibcurl();

    CURL* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Drops the handle with its connections and makes a fresh one.
    void renew();
    // Every option back to libcurl's default, but for the sinks of
    // quietDefaults; connections stay open.
    void reset();
    // Drops the handle with its connections; the object is empty afterwards.
    void release() noexcept;

    // Received data and header lines go nowhere unless the request sets its
    // own write function: nothing a transfer receives reaches standard output.
    static void quietDefaults(CURL* handle);

    // Tests: the next `count` handles are made as usual and every later one
    // fails, as when libcurl cannot make one; a negative count (the default)
    // lifts the limit. Safe from any thread.
    static void limitHandlesForTests(int count);

    // The limits every request is given from now on; tests shorten them. Safe
    // from any thread; a transfer keeps the limits it was set up with.
    static void setTransferLimits(const TransferLimits& limits);
    static TransferLimits transferLimits();
    // The connect time-out, the stall limit and the reply time-out of
    // transferLimits().
    static void applyLimits(CURL* handle);

    // The options every request to the unit's file store carries: the URL, the
    // port, FTP only, the login, the limits and the sinks of quietDefaults. The unit is never reached
    // through a proxy, whatever the environment says (ftp_proxy, all_proxy).
    static void prepareUnitRequest(CURL* handle, const std::string& url, long port, const char* credentials);

    // The proxy options of an HTTP request (never of a request to the unit).
    // Without a proxy in the settings, none is used: a proxy named in the
    // environment does not apply either.
    static void applyProxy(CURL* handle, const NetworkSettings::ProxyOptions& options);

    using WriteFunction = std::size_t (*)(char* data, std::size_t size, std::size_t count, void* target);
    using ProgressFunction = int (*)(void* target, curl_off_t downloadTotal, curl_off_t downloadNow,
                                     curl_off_t uploadTotal, curl_off_t uploadNow);
    // The options of a request to the cloud store: the URL (HTTP or HTTPS only,
    // up to kMaxRedirects redirects followed within them), the answer to the write function,
    // progress reports, the limits and the proxy of NetworkSettings. No limit on
    // the whole transfer is set, and nothing is printed: a verbose trace would
    // show the proxy's credentials.
    static void prepareCloudRequest(CURL* handle, const std::string& url, WriteFunction write, void* writeTarget,
                                    ProgressFunction progress, void* progressTarget);

    // The most redirects a cloud request follows: a loop of them is a failed
    // transfer, not an endless one.
    static constexpr long kMaxRedirects = 8;

    // Why the last cloud request on handle, which ended with result, brought
    // no whole copy of what was asked for; empty when it did. Only a final
    // "200 OK" counts, after the redirects libcurl followed: any other status
    // (a redirect left over, such as a 302 without a Location, a "206 Partial
    // Content", any 4xx or 5xx) fails as "HTTP <status>", whose body is no
    // copy of the file. No content encoding is asked for, so an answer that
    // comes encoded all the same (gzip, or a transfer coding besides chunked)
    // is refused rather than decoded: its bytes are not the file's. Last, the
    // framing must prove the end (answerProvenWhole). A transfer that failed
    // says why in words (failureText). Every answer the program keeps from the
    // cloud store (an image, a descriptor, a Manifest, a library file) passes
    // this before any check of its content.
    static std::string cloudAnswerFault(CURL* handle, CURLcode result);

    // Why a request on handle ended with result, in the user's words: a
    // stall and a peer that cannot be reached in time are told apart, and
    // every other failure is libcurl's own text. Empty for CURLE_OK.
    static std::string failureText(CURL* handle, CURLcode result);
    // Whether a request on handle that ended with result was ended by the
    // stall limit: it had reached its peer and then moved too little.
    static bool stalled(CURL* handle, CURLcode result);

    // Whether the framing of the last HTTP answer on handle proves its body
    // whole: chunked framing (libcurl fails a chunked body whose last chunk
    // never came), HTTP/2 or later (a stream ends explicitly, or fails), or a
    // Content-Length that the bytes received match. A body whose end is only
    // the connection closing proves nothing: a store or a proxy that went
    // away half-way looks just the same, and libcurl calls both a success.
    // No content encoding is asked for, so the bytes arrive as sent and the
    // length counts exactly them.
    static bool answerProvenWhole(CURL* handle);

private:
    // A new handle with the sinks of quietDefaults, or null.
    static CURL* make();

    CURL* handle_ = nullptr;
};
