#include "device/BoostSocket.h"

#include "device/AC2Exception.h"

#include <boost/asio/write.hpp>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

namespace AC2 {

namespace asio = boost::asio;

BoostSocket::BoostSocket(std::unique_ptr<asio::ip::tcp::socket> socket) : socket_(std::move(socket))
{
    open_ = socket_ != nullptr && socket_->is_open();
}

BoostSocket::~BoostSocket()
{
    close();
    boost::system::error_code ignored;
    if (socket_ != nullptr)
        socket_->close(ignored);
}

bool BoostSocket::waitReady(short events, std::chrono::milliseconds timeout)
{
    pollfd entry{socket_->native_handle(), events, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int ready = ::poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready > 0)
            return true; // readable, writable, or an error the next call reports
        if (ready == 0 || errno != EINTR)
            return ready != 0;
    }
}

void BoostSocket::setReadWatch(std::function<void()> watch, std::chrono::milliseconds interval)
{
    readWatch_ = std::move(watch);
    watchInterval_ = std::max(interval, std::chrono::milliseconds(1));
    nextWatch_ = readWatch_ ? Clock::now() + watchInterval_ : kNoDeadline;
}

BoostSocket::Clock::time_point BoostSocket::keepWatch()
{
    Clock::time_point now = Clock::now();
    if (now >= readDeadline_)
        throw SocketException();
    if (now >= nextWatch_) {
        // On its own schedule, not only after a quiet spell: bytes that keep
        // coming must not keep the watch from judging them.
        readWatch_();
        now = Clock::now();
        nextWatch_ = now + watchInterval_;
    }
    return now;
}

std::int32_t BoostSocket::read(void* buffer, std::int32_t n)
{
    if (!open_ || n < 0)
        throw SocketException();
    if (readDeadline_ == kNoDeadline && !readWatch_) {
        try {
            return static_cast<std::int32_t>(socket_->receive(asio::buffer(buffer, static_cast<std::size_t>(n))));
        } catch (...) {
            throw SocketException();
        }
    }
    // Bytes that are there are taken at once, and a wait begins only when
    // there are none: a peer that sends without pause costs one call per
    // buffer, no more than draining the socket takes.
    for (;;) {
        const Clock::time_point now = keepWatch();
        const ssize_t got = ::recv(socket_->native_handle(), buffer, static_cast<std::size_t>(n), MSG_DONTWAIT);
        if (got > 0)
            return static_cast<std::int32_t>(got);
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            throw SocketException(); // the peer's end, or the connection failed
        if (errno == EINTR)
            continue;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min(nextWatch_, readDeadline_) - now);
        waitReady(POLLIN, std::max(wait, std::chrono::milliseconds(0)));
    }
}

std::int32_t BoostSocket::write(const void* data, std::int32_t n)
{
    if (!open_ || n < 0)
        throw SocketException();
    try {
        return static_cast<std::int32_t>(asio::write(*socket_, asio::buffer(data, static_cast<std::size_t>(n))));
    } catch (...) {
        throw SocketException();
    }
}

void BoostSocket::close()
{
    const std::lock_guard<std::mutex> guard(handleMutex_);
    if (!open_.exchange(false))
        return;
    boost::system::error_code ignored;
    socket_->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
}

void BoostSocket::cancel()
{
    {
        const std::lock_guard<std::mutex> guard(handleMutex_);
        cancelled_ = true;
    }
    close();
}

bool BoostSocket::isOpen() const
{
    return open_;
}

bool BoostSocket::connect(const asio::ip::tcp::endpoint& endpoint, std::chrono::milliseconds timeout)
{
    {
        const std::lock_guard<std::mutex> guard(handleMutex_);
        if (cancelled_)
            return false;
        boost::system::error_code error;
        if (socket_->is_open())
            socket_->close(error);
        socket_->open(endpoint.protocol(), error);
        if (error)
            return false;
        open_ = true;
    }
    bool connected = false;
    if (timeout > kNoTimeout) {
        // A connect of its own, not blocking, so that it can be given up.
        const int fd = socket_->native_handle();
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
            int result = ::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size()));
            if (result != 0 && errno == EINPROGRESS && waitReady(POLLOUT, timeout)) {
                int error = 0;
                socklen_t length = sizeof error;
                result = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
            }
            connected = result == 0 && ::fcntl(fd, F_SETFL, flags) == 0;
        }
    } else {
        boost::system::error_code error;
        socket_->connect(endpoint, error);
        connected = !error;
    }
    const std::lock_guard<std::mutex> guard(handleMutex_);
    // A close() that came while connecting has already been answered with a
    // shutdown the new connection never saw: it must not go on.
    return connected && open_;
}

} // namespace AC2
