#pragma once

// What a transfer test sets around the program's transfers: proxies named in
// the environment, which the program must never use, and shorter transfer
// limits, so that a peer that stalls fails a transfer in seconds.
//
// Threads: set and undone on the test's thread while no transfer runs.

#include "wizard/CurlEasyHandle.h"

#include <cstdlib>
#include <string>

namespace kx9test {

// ftp_proxy, all_proxy and http_proxy (and the capitals of the first two)
// name `url` for the object's life.
class EnvironmentProxy {
public:
    explicit EnvironmentProxy(const std::string& url)
    {
        for (const char* name : kNames)
            ::setenv(name, url.c_str(), 1);
    }
    ~EnvironmentProxy()
    {
        for (const char* name : kNames)
            ::unsetenv(name);
    }
    EnvironmentProxy(const EnvironmentProxy&) = delete;
    EnvironmentProxy& operator=(const EnvironmentProxy&) = delete;

private:
    static constexpr const char* kNames[] = {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY", "http_proxy"};
};

// For the object's life: 2 s to connect, 2 s below 16 bytes/s, 2 s for an
// FTP reply. libcurl judges the speed over its last six seconds, so a stall
// ends a transfer within about 8 s.
class ShortTransferLimits {
public:
    ShortTransferLimits() { CurlEasyHandle::setTransferLimits({2, 16, 2}); }
    ~ShortTransferLimits() { CurlEasyHandle::setTransferLimits(TransferLimits()); }
    ShortTransferLimits(const ShortTransferLimits&) = delete;
    ShortTransferLimits& operator=(const ShortTransferLimits&) = delete;
};

// For the object's life: the bounds of ShortTransferLimits, but a transfer
// that moves fewer than kBytesPerSecond for 2 s counts as stalled. libcurl
// averages the speed over its last six seconds, so a peer that stalls after a
// burst is found out by a low limit only once the burst has left that span;
// with a limit above the burst's bytes it is found out 2 s after the stall.
// The limits in force before come back with its end.
class StallLimits {
public:
    // Above what a stalled transfer of the tests moves in libcurl's span
    // before it stalls (some megabytes at most, the sockets' buffers
    // included), and far below the speed of a transfer over loopback, also
    // under a sanitizer on a loaded machine: a transfer that moves is never
    // taken for a stalled one.
    static constexpr long kBytesPerSecond = 8L << 20;

    StallLimits() : before_(CurlEasyHandle::transferLimits())
    {
        CurlEasyHandle::setTransferLimits({2, kBytesPerSecond, 2});
    }
    ~StallLimits() { CurlEasyHandle::setTransferLimits(before_); }
    StallLimits(const StallLimits&) = delete;
    StallLimits& operator=(const StallLimits&) = delete;

private:
    const TransferLimits before_;
};

// For the object's life: the program's own stall speed (TransferLimits'
// bytes per second), judged over 2 s instead of the program's 20, with the
// other bounds of ShortTransferLimits: a peer that trickles below the
// program's speed fails a transfer within about 8 s, one that moves does
// not. The limits in force before come back with its end.
class ShortStallWindow {
public:
    ShortStallWindow() : before_(CurlEasyHandle::transferLimits())
    {
        CurlEasyHandle::setTransferLimits({2, TransferLimits().stallBytesPerSecond, 2});
    }
    ~ShortStallWindow() { CurlEasyHandle::setTransferLimits(before_); }
    ShortStallWindow(const ShortStallWindow&) = delete;
    ShortStallWindow& operator=(const ShortStallWindow&) = delete;

private:
    const TransferLimits before_;
};

} // namespace kx9test
