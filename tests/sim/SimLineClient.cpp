/*
 * Talks the line protocol to a unit over one TCP socket. fill() is the one place that reads: it
 * appends to a buffer, from which readLine() takes whole lines and pendingBytes() copies without
 * taking. A close or read error seen there sets a flag that stays set and stops further reading,
 * while lines already buffered can still be taken. The object owns its descriptor, and -1 marks
 * that it has none.
 */
#include "tests/sim/SimLineClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kx9test {

SimLineClient::SimLineClient(const std::string& address, int port)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + address);
    }
    // Tests talk to loopback only.
    if ((ntohl(peer.sin_addr.s_addr) >> 24) != 127) {
        // The shift by 24 bits leaves the first octet, so the whole 127 block passes and not just
        // one address.
        throw std::runtime_error("refusing to connect outside loopback: " + address);
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    }
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        // close() may change errno, so it is saved first. The destructor does not run when a
        // constructor throws, so the descriptor has to be closed here.
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        throw std::runtime_error("connect to " + address + ":" + std::to_string(port) + ": " + std::strerror(error));
    }
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

SimLineClient::SimLineClient(int descriptor) : fd_(descriptor)
{
}

SimLineClient SimLineClient::adopt(int descriptor)
{
    return SimLineClient(descriptor);
}

SimLineClient::SimLineClient(SimLineClient&& other) noexcept
    : fd_(other.fd_), closed_(other.closed_), buffer_(std::move(other.buffer_))
{
    // Without this both objects would close the same descriptor.
    other.fd_ = -1;
}

SimLineClient::~SimLineClient()
{
    close();
}

void SimLineClient::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// True means try again, also after an interrupted wait that brought no bytes; false means timeout,
// close or error.
bool SimLineClient::fill(std::chrono::steady_clock::time_point deadline)
{
    if (fd_ < 0 || closed_) {
        return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{fd_, POLLIN, 0};
    // A negative timeout would make poll() wait without limit; 0 checks once.
    const int ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready < 0 && errno == EINTR) {
        return true;  // try again until the deadline
    }
    if (ready <= 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::optional<std::string> SimLineClient::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // The buffer is searched before waiting, so a line already received is returned even after
        // a close.
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end + 1);
            buffer_.erase(0, end + 1);
            return line;
        }
        if (!fill(deadline)) {
            return std::nullopt;
        }
    }
}

std::string SimLineClient::pendingBytes(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // This waits out the timeout even when bytes have come, unless the connection ends sooner.
    while (fill(deadline)) {
    }
    return buffer_;
}

void SimLineClient::sendRaw(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only a part. MSG_NOSIGNAL turns a broken connection into an error
        // instead of a SIGPIPE, which would end the test process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("send: ") + std::strerror(errno));
        }
        sent += static_cast<std::size_t>(n);
    }
}

void SimLineClient::sendLine(const std::string& line)
{
    sendRaw(line + "\n");
}

bool SimLineClient::login(const std::string& user, const std::string& password)
{
    // The greeting comes first and is thrown away.
    if (!readLine()) {
        return false;
    }
    sendLine("connect " + user + " " + password);
    const auto answer = readLine();
    return answer && *answer == "connect logged in as administrator\n";
}

bool SimLineClient::waitClosed(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_ && std::chrono::steady_clock::now() < deadline) {
        fill(deadline);
        // Unread bytes are lost here, so take the lines you want before calling this.
        buffer_.clear();
    }
    return closed_;
}

} // namespace kx9test
