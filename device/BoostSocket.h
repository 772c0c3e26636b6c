#pragma once

#include "device/BoostSocketBase.h"

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace AC2 {

// A blocking TCP socket of Boost.Asio. One thread may read while another
// writes and a third closes or cancels.
//
// close() shuts the connection down (which wakes a blocked read with an error)
// and marks the socket closed, but keeps the descriptor: releasing it would
// change the socket object under a reader that is still inside read(). The
// descriptor is released by the next connect() or by the destructor, both of
// which the owner calls only once no other thread uses the socket.
class BoostSocket : public BoostSocketBase {
public:
    // No time-out.
    static constexpr std::chrono::milliseconds kNoTimeout{0};

    explicit BoostSocket(std::unique_ptr<boost::asio::ip::tcp::socket> socket);
    ~BoostSocket() override;

    // With a read time-out set, a read that sees no byte within it throws
    // SocketException.
    std::int32_t read(void* buffer, std::int32_t n) override;
    std::int32_t write(const void* data, std::int32_t n) override;
    void close() override;
    // True from connect() (or construction over an open socket) until close().
    bool isOpen() const override;

    // Opens a fresh handle and connects it. False when the endpoint cannot be
    // reached within the time-out (kNoTimeout: the system's own), or when
    // close() or cancel() was called before the connection stood.
    bool connect(const boost::asio::ip::tcp::endpoint& endpoint, std::chrono::milliseconds timeout = kNoTimeout);
    // Closes the socket for good, from any thread: a connect() under way
    // fails at once and every later one fails without trying. The check and
    // the opening of a handle share one lock, so no connect can slip between.
    void cancel();
    // Bounds every later read (kNoTimeout: none). Only while no other thread reads.
    void setReadTimeout(std::chrono::milliseconds timeout) { readTimeout_ = timeout; }
    // For socket options; only while no other thread uses the socket.
    boost::asio::ip::tcp::socket& tcpSocket() { return *socket_; }

private:
    // Waits until the descriptor is ready for `events` or the time is up; false on time-out.
    bool waitReady(short events, std::chrono::milliseconds timeout);

    std::unique_ptr<boost::asio::ip::tcp::socket> socket_;
    // Serialises opening the handle against close() and cancel() from another thread.
    std::mutex handleMutex_;
    std::atomic<bool> open_{false};
    bool cancelled_ = false; // under handleMutex_
    std::chrono::milliseconds readTimeout_{kNoTimeout};
};

} // namespace AC2
