#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <array>
#include <string>

namespace kx9sim {

class SimServer;

// Answers discovery: every datagram that reaches the unit's UDP port gets one
// datagram back to its sender with the "get" lines of the class name, the
// instance name and the software version.
class DiscoveryResponder {
public:
    DiscoveryResponder(boost::asio::io_context& io, SimServer& server);

    void start(const boost::asio::ip::address& address, int port);
    void close();

    int port() const;
    std::size_t datagrams() const { return datagrams_; }
    // The last datagram received, as hexadecimal bytes, and its sender.
    const std::string& lastDatagramHex() const { return lastHex_; }
    const std::string& lastSender() const { return lastSender_; }

    // The answer the switches ask for; empty when the unit stays silent.
    std::string answer() const;

private:
    void receiveNext();
    void onDatagram(std::size_t size);

    boost::asio::io_context& io_;
    SimServer& server_;
    boost::asio::ip::udp::socket socket_;
    std::array<char, 4096> buffer_{};
    boost::asio::ip::udp::endpoint sender_;
    std::size_t datagrams_ = 0;
    std::string lastHex_;
    std::string lastSender_;
};

} // namespace kx9sim
