#include "device/CrossroadsConsoleDiscovery.h"

#include "device/ControllerManager.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/socket_base.hpp>

#include <algorithm>
#include <exception>

namespace Crossroads {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {

constexpr std::string_view kGet = "get";

} // namespace

CrossroadsConsoleDiscovery::CrossroadsConsoleDiscovery(ControllerManager* manager)
    : CrossroadsConsoleDiscovery(manager, Timing())
{
}

CrossroadsConsoleDiscovery::CrossroadsConsoleDiscovery(ControllerManager* manager, Timing timing,
                                                       unsigned short port)
    : manager_(manager), timing_(timing), port_(port)
{
}

CrossroadsConsoleDiscovery::~CrossroadsConsoleDiscovery()
{
    stop();
}

void CrossroadsConsoleDiscovery::start(const std::string& localAddress)
{
    stop();
    stopping_ = false;
    try {
        io_ = std::make_unique<asio::io_context>();
        timer_ = std::make_unique<asio::steady_timer>(*io_);
        socket_ = std::make_unique<udp::socket>(*io_);
        socket_->open(udp::v4());
        // Unbound, the socket takes a free port on any interface when it first sends.
        if (!localAddress.empty())
            socket_->bind(udp::endpoint(asio::ip::make_address_v4(localAddress), 0));
        socket_->set_option(asio::socket_base::broadcast(true));
        thread_ = std::thread([this] { run(); });
    } catch (const std::exception& e) {
        stopping_ = true;
        releaseNetwork();
        manager_->log(std::string("CrossroadsConsoleDiscovery::start() - ") + e.what() + "\n");
    }
}

void CrossroadsConsoleDiscovery::stop()
{
    stopping_ = true;
    // Stopping the io context ends the thread after the handler it may be
    // running; the socket and the timer are then touched by this thread alone.
    if (io_)
        io_->stop();
    if (thread_.joinable())
        thread_.join();
    releaseNetwork();

    std::map<NetPath, DiscoveredDevice> published;
    {
        const std::lock_guard<std::recursive_mutex> guard(lock_);
        published.swap(published_);
        found_.clear();
    }
    // Outside this lock: the manager's lock comes first.
    for (const auto& entry : published)
        manager_->removeDiscoveredDevice(entry.first);
}

void CrossroadsConsoleDiscovery::releaseNetwork()
{
    if (socket_ && socket_->is_open()) {
        // The descriptor is gone whatever close reports; a failure must not
        // keep stop (and the destructor) from finishing.
        boost::system::error_code error;
        socket_->close(error);
        if (error)
            manager_->log("CrossroadsConsoleDiscovery::stop() - close: " + error.message() + "\n");
    }
    socket_.reset();
    timer_.reset();
    // Last: destroying the io context drops the handlers still queued for the old socket and timer.
    io_.reset();
}

void CrossroadsConsoleDiscovery::publish()
{
    const std::lock_guard<std::recursive_mutex> managerGuard(manager_->mutex());
    const std::lock_guard<std::recursive_mutex> guard(lock_);
    for (const auto& entry : found_) {
        published_[entry.first] = entry.second;
        manager_->addDiscoveredDevice(entry.second, entry.first);
    }
    found_.clear();
    for (auto it = published_.begin(); it != published_.end();) {
        if (it->second.timeToLive == 0) {
            manager_->removeDiscoveredDevice(it->first);
            it = published_.erase(it);
        } else {
            ++it;
        }
    }
}

void CrossroadsConsoleDiscovery::run()
{
    try {
        armTimer(timing_.firstQuery);
        armReceive();
        io_->run();
    } catch (const std::exception& e) {
        manager_->log(std::string("CrossroadsConsoleDiscovery::run() - ") + e.what() + "\n");
    }
}

void CrossroadsConsoleDiscovery::armTimer(std::chrono::milliseconds delay)
{
    timer_->expires_after(delay);
    timer_->async_wait([this](const boost::system::error_code& error) { onTimer(error); });
}

void CrossroadsConsoleDiscovery::onTimer(const boost::system::error_code& error)
{
    if (stopping_ || error == asio::error::operation_aborted)
        return;
    sendFailures_.clear();
    {
        const std::lock_guard<std::recursive_mutex> guard(lock_);
        for (auto& entry : published_) {
            if (entry.second.timeToLive > 0)
                --entry.second.timeToLive;
        }
        for (const auto& address : broadcast_) {
            // A failed send skips this address for this cycle only: the others
            // are still asked, and the timer keeps running, so that units age
            // and silent ones leave the list.
            boost::system::error_code sendError;
            socket_->send_to(asio::buffer(kQuery.data(), kQuery.size()), udp::endpoint(address, port_), 0,
                             sendError);
            if (sendError)
                sendFailures_.push_back(address.to_string() + ": " + sendError.message());
        }
    }
    for (const auto& failure : sendFailures_)
        manager_->log("CrossroadsConsoleDiscovery::onTimer() - send_to " + failure + "\n");
    armTimer(timing_.interval);
}

void CrossroadsConsoleDiscovery::armReceive()
{
    socket_->async_receive_from(asio::buffer(buffer_), sender_,
                                [this](const boost::system::error_code&, std::size_t bytes) { onReceive(bytes); });
}

void CrossroadsConsoleDiscovery::onReceive(std::size_t bytes)
{
    if (stopping_)
        return;
    if (bytes > 0) {
        try {
            // Reported after the lock is released (see the class comment).
            takeAnswer(bytes);
            manager_->notifyChange();
        } catch (const std::exception& e) {
            // One bad answer or handler must not end discovery.
            manager_->log(std::string("CrossroadsConsoleDiscovery::onReceive() - ") + e.what() + "\n");
        }
    }
    armReceive();
}

void CrossroadsConsoleDiscovery::takeAnswer(std::size_t bytes)
{
    DiscoveredDevice unit;
    unit.timeToLive = kTimeToLive;
    const std::string_view datagram(buffer_.data(), bytes);
    std::size_t begin = 0;
    while (begin < datagram.size()) {
        const std::size_t end = std::min(datagram.find('\n', begin), datagram.size());
        if (end > begin) {
            line_.assign(datagram.substr(begin, end - begin));
            tokens_.clear();
            tokenizeLine(line_, tokens_);
            if (tokens_.size() >= 3 && tokenEquals(tokens_[0], kGet)) {
                if (tokenEquals(tokens_[1], kClassNamePath))
                    tokenToString(tokens_[2], unit.className);
                else if (tokenEquals(tokens_[1], kInstanceNamePath))
                    tokenToString(tokens_[2], unit.instanceName);
                else if (tokenEquals(tokens_[1], kSoftwareVersionPath))
                    tokenToString(tokens_[2], unit.softwareVersion);
            }
        }
        begin = end + 1;
    }

    NetPath node(0);
    node.setNode(sender_.address().to_string());
    const std::lock_guard<std::recursive_mutex> guard(lock_);
    const auto published = published_.find(node);
    if (published != published_.end() && published->second == unit)
        published->second = unit; // answered again: a full time to live
    else
        found_[node] = std::move(unit);
}

} // namespace Crossroads
