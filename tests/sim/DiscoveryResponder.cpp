/*
 * Receives datagrams on one UDP socket, with one receive pending at a time, and replies from the
 * server's state table. A non-empty datagram is counted, kept as hex, logged line by line and then
 * answered; its content does not influence the answer, which follows the fault switches of that
 * moment. The receive buffer and sender address are reused, so a delayed reply carries its own
 * copies. Handlers hold a plain `this`, so the responder must outlive the pending work of its
 * io_context.
 */
#include "tests/sim/DiscoveryResponder.h"

#include "tests/sim/CommandLine.h"
#include "tests/sim/SimServer.h"
#include "tests/sim/StateVariable.h"

#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace kx9sim {

namespace asio = boost::asio;
using asio::ip::udp;

DiscoveryResponder::DiscoveryResponder(asio::io_context& io, SimServer& server)
    : io_(io), server_(server), socket_(io)
{
}

// A failing open or bind, such as a port already in use, throws. With port 0 the system picks one,
// which port() then reports.
void DiscoveryResponder::start(const asio::ip::address& address, int port)
{
    const udp::endpoint endpoint(address, static_cast<unsigned short>(port));
    socket_.open(endpoint.protocol());
    socket_.bind(endpoint);
    receiveNext();
}

// The pending receive completes as aborted, which ends the receive loop. A delayed reply that is
// still waiting finds the socket closed and is dropped.
void DiscoveryResponder::close()
{
    boost::system::error_code ignored;
    socket_.close(ignored);
}

int DiscoveryResponder::port() const
{
    boost::system::error_code error;
    const udp::endpoint endpoint = socket_.local_endpoint(error);
    return error ? -1 : endpoint.port();
}

void DiscoveryResponder::receiveNext()
{
    socket_.async_receive_from(asio::buffer(buffer_), sender_,
                               [this](const boost::system::error_code& error, std::size_t size) {
                                   // The is_open test covers a receive that had completed before
                                   // close was called but whose handler runs after it. Other
                                   // errors fall through to the next receive, because some systems
                                   // report an earlier undeliverable reply as a receive error.
                                   if (error == asio::error::operation_aborted || !socket_.is_open()) {
                                       return;
                                   }
                                   if (!error && size > 0) {
                                       onDatagram(size);
                                   }
                                   receiveNext();
                               });
}

std::string DiscoveryResponder::answer() const
{
    const FaultSwitches& faults = static_cast<const SimServer&>(server_).faults();
    if (faults.discovery == FaultSwitches::Discovery::Silent) {
        return std::string();
    }
    auto line = [this](const char* path) {
        const StateVariable* sv = server_.table().find(path);
        // A path that is not in the table still gets its line, with an empty text.
        return "get " + CommandLine::quote(path) + " " + CommandLine::quote(sv ? sv->textForm() : std::string()) + "\n";
    };
    std::string text = line(SimServer::kClassNamePath);
    if (faults.discovery == FaultSwitches::Discovery::Full) {
        text += line(SimServer::kInstanceNamePath);
        text += line(SimServer::kSoftwareVersionPath);
    }
    return text;
}

void DiscoveryResponder::onDatagram(std::size_t size)
{
    ++datagrams_;
    const std::string datagram(buffer_.data(), size);
    lastSender_ = sender_.address().to_string() + ":" + std::to_string(sender_.port());
    lastHex_.clear();
    // The unsigned type matters: a byte of 0xff in a signed char would print as "ffffffff" and be
    // cut off by the buffer.
    for (const unsigned char byte : datagram) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        lastHex_ += hex;
    }
    std::size_t start = 0;
    while (start < datagram.size()) {
        // With no newline left, find returns npos and min turns it into the size, so an
        // unterminated last line is logged too. For "a\n\nb" the ends are 1, 2 and 4: "a" and "b"
        // are logged and the empty line is skipped.
        const std::size_t end = std::min(datagram.find('\n', start), datagram.size());
        if (end > start) {
            server_.log().add(0, datagram.substr(start, end - start));
        }
        start = end + 1;
    }

    const std::string reply = answer();
    if (reply.empty()) {
        return;
    }
    const int delayMs = server_.faults().discoveryDelayMs;
    auto payload = std::make_shared<std::string>(reply);
    // sender_ is overwritten by the next receive, which may come before a delayed reply goes out.
    const udp::endpoint to = sender_;
    auto send = [this, payload, to]() {
        boost::system::error_code ignored;
        if (socket_.is_open()) {
            socket_.send_to(asio::buffer(*payload), to, 0, ignored);
        }
    };
    if (delayMs <= 0) {
        send();
        return;
    }
    // The handler owns the timer, which keeps it alive until it fires and lets several delayed
    // replies wait side by side.
    auto timer = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(delayMs));
    timer->async_wait([timer, send](const boost::system::error_code& error) {
        if (!error) {
            send();
        }
    });
}

} // namespace kx9sim
