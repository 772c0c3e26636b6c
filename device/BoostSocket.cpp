#include "device/BoostSocket.h"

#include "device/AC2Exception.h"

#include <boost/asio/write.hpp>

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

std::int32_t BoostSocket::read(void* buffer, std::int32_t n)
{
    if (!open_ || n < 0)
        throw SocketException();
    try {
        return static_cast<std::int32_t>(socket_->receive(asio::buffer(buffer, static_cast<std::size_t>(n))));
    } catch (...) {
        throw SocketException();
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

bool BoostSocket::isOpen() const
{
    return open_;
}

bool BoostSocket::connect(const asio::ip::tcp::endpoint& endpoint)
{
    {
        const std::lock_guard<std::mutex> guard(handleMutex_);
        boost::system::error_code error;
        if (socket_->is_open())
            socket_->close(error);
        socket_->open(endpoint.protocol(), error);
        if (error)
            return false;
        open_ = true;
    }
    boost::system::error_code error;
    socket_->connect(endpoint, error);
    const std::lock_guard<std::mutex> guard(handleMutex_);
    // A close() that came while connecting has already been answered with a
    // shutdown the new connection never saw: it must not go on.
    return !error && open_;
}

} // namespace AC2
