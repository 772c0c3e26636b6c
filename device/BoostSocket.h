#pragma once

#include "device/BoostSocketBase.h"

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <memory>
#include <mutex>

namespace AC2 {

// A blocking TCP socket of Boost.Asio. One thread may read while another
// writes and a third closes.
//
// close() shuts the connection down (which wakes a blocked read with an error)
// and marks the socket closed, but keeps the descriptor: releasing it would
// change the socket object under a reader that is still inside read(). The
// descriptor is released by the next connect() or by the destructor, both of
// which the owner calls only once no other thread uses the socket.
class BoostSocket : public BoostSocketBase {
public:
    explicit BoostSocket(std::unique_ptr<boost::asio::ip::tcp::socket> socket);
    ~BoostSocket() override;

    std::int32_t read(void* buffer, std::int32_t n) override;
    std::int32_t write(const void* data, std::int32_t n) override;
    void close() override;
    // True from connect() (or construction over an open socket) until close().
    bool isOpen() const override;

    // Opens a fresh handle and connects it. False when the endpoint cannot be
    // reached, or when close() was called before the connection stood.
    bool connect(const boost::asio::ip::tcp::endpoint& endpoint);
    // For socket options; only while no other thread uses the socket.
    boost::asio::ip::tcp::socket& tcpSocket() { return *socket_; }

private:
    std::unique_ptr<boost::asio::ip::tcp::socket> socket_;
    // Serialises opening the handle against close() from another thread.
    std::mutex handleMutex_;
    std::atomic<bool> open_{false};
};

} // namespace AC2
