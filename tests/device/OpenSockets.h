#pragma once

// This process's own sockets, found by what they are bound or connected to,
// so that a test can read back what the code under test set on them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kx9test {

// The descriptor of this process's IPv4 socket of `type` (SOCK_STREAM,
// SOCK_DGRAM) whose local address (or, with `peer`, its peer's address) is
// `address`, on `port` unless it is 0; -1 when there is none.
inline int openSocket(int type, const std::string& address, int port, bool peer)
{
    in_addr wanted{};
    ::inet_pton(AF_INET, address.c_str(), &wanted);
    std::vector<int> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        fds.push_back(std::stoi(entry.path().filename().string()));
    for (const int fd : fds) {
        sockaddr_in at{};
        socklen_t length = sizeof at;
        const int named = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&at), &length)
                               : ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
        int socketType = 0;
        socklen_t typeLength = sizeof socketType;
        if (named == 0 && at.sin_family == AF_INET && at.sin_addr.s_addr == wanted.s_addr &&
            (port == 0 || ntohs(at.sin_port) == port) &&
            ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &socketType, &typeLength) == 0 && socketType == type)
            return fd;
    }
    return -1;
}

// The descriptor of this process's UDP socket bound to the address, or -1.
inline int udpSocketBoundTo(const std::string& address)
{
    return openSocket(SOCK_DGRAM, address, 0, false);
}

// The descriptor of this process's TCP connection to the address and port, or -1.
inline int tcpSocketConnectedTo(const std::string& address, int port)
{
    return openSocket(SOCK_STREAM, address, port, true);
}

} // namespace kx9test
