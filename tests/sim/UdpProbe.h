/*
 * Opens an IPv4 datagram socket that talks over loopback only. The bind address and each
 * destination go through one function, which throws when the first byte is not 127, so a test
 * cannot reach a real network by mistake. Sending reports no result, and receiving waits for one
 * datagram up to a time limit, so silence shows itself as an empty result.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace kx9test {

// A UDP socket on a loopback address for the discovery tests: it sends a
// datagram, or stands where a unit would and collects what arrives.
class UdpProbe {
public:
    struct Datagram {
        std::string bytes;
        std::string sender; // "address:port"
        // Taken after the read, so a datagram that waited in the queue gets the time it was picked
        // up.
        std::chrono::steady_clock::time_point arrived;
    };

    // Port 0 lets the kernel pick a free port.
    explicit UdpProbe(const std::string& address = "127.0.0.1", int port = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in local = endpoint(address, port);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            if (fd_ >= 0)
                ::close(fd_);
            throw std::runtime_error("cannot open a UDP probe on " + address + ":" + std::to_string(port));
        }
    }
    ~UdpProbe() { ::close(fd_); }
    UdpProbe(const UdpProbe&) = delete;
    UdpProbe& operator=(const UdpProbe&) = delete;

    void send(const std::string& address, int port, const std::string& bytes)
    {
        const sockaddr_in to = endpoint(address, port);
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    std::optional<Datagram> receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        pollfd entry{fd_, POLLIN, 0};
        // Zero means the time ran out and a negative result an error; both come back as no
        // datagram.
        if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0)
            return std::nullopt;
        char buffer[4096];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            return std::nullopt;
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        return Datagram{std::string(buffer, static_cast<std::size_t>(n)),
                        std::string(text) + ":" + std::to_string(ntohs(from.sin_port)),
                        std::chrono::steady_clock::now()};
    }

private:
    static sockaddr_in endpoint(const std::string& address, int port)
    {
        sockaddr_in e{};
        e.sin_family = AF_INET;
        e.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::inet_pton(AF_INET, address.c_str(), &e.sin_addr) != 1 || (ntohl(e.sin_addr.s_addr) >> 24) != 127)
            throw std::runtime_error("UdpProbe: " + address + " is not a loopback address");
        return e;
    }

    int fd_ = -1;
};

} // namespace kx9test
