#pragma once

#include "device/BoostSocketBase.h"

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <functional>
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
    using Clock = std::chrono::steady_clock;
    // No time-out.
    static constexpr std::chrono::milliseconds kNoTimeout{0};
    // No deadline.
    static constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

    explicit BoostSocket(std::unique_ptr<boost::asio::ip::tcp::socket> socket);
    ~BoostSocket() override;

    // With a read deadline set, a read that sees no byte by then throws
    // SocketException; with a read watch set, reads call it on its schedule.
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
    // Every later read fails once the deadline has passed, however many bytes
    // came before it (kNoDeadline: none): a whole answer is bounded, not each
    // read. Only while no other thread reads.
    void setReadDeadline(Clock::time_point deadline) { readDeadline_ = deadline; }
    // Reads call `watch` (on the reading thread) once every `interval`,
    // whether they wait for bytes or bytes keep coming: a peer that sends
    // without pause cannot keep the watch from running. An exception the
    // watch throws ends the read. An empty watch: none. Only while no other
    // thread reads.
    void setReadWatch(std::function<void()> watch, std::chrono::milliseconds interval);
    // For socket options; only while no other thread uses the socket.
    boost::asio::ip::tcp::socket& tcpSocket() { return *socket_; }

private:
    // Waits until the descriptor is ready for `events` or the time is up; false on time-out.
    bool waitReady(short events, std::chrono::milliseconds timeout);
    // Throws past the read deadline; runs the read watch when it is due.
    // Returns the time it looked.
    Clock::time_point keepWatch();

    std::unique_ptr<boost::asio::ip::tcp::socket> socket_;
    // Serialises opening the handle against close() and cancel() from another thread.
    std::mutex handleMutex_;
    std::atomic<bool> open_{false};
    bool cancelled_ = false; // under handleMutex_
    Clock::time_point readDeadline_ = kNoDeadline;
    std::function<void()> readWatch_;
    std::chrono::milliseconds watchInterval_{kNoTimeout};
    Clock::time_point nextWatch_ = kNoDeadline;
};

} // namespace AC2
