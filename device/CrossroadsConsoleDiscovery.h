#pragma once

#include "device/ControllerManagerDiscovery.h"
#include "device/DiscoveredDevice.h"
#include "device/NetPath.h"
#include "device/TokenRange.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Crossroads {

class ControllerManager;

// Finds the units on the computer's networks: a network thread sends a short
// text query by UDP to every address of the broadcast list (the first time
// shortly after start, then at a fixed interval) and collects the answers.
// Units that answered are handed to the manager at its next poll; a unit
// that misses three query cycles in a row is forgotten.
//
// Threads: start, stop and publish run on the GUI thread (publish inside
// ControllerManager::poll); the network thread runs the timer and receive
// handlers. The discovery's own recursive lock guards the found and published
// units and the broadcast list. Lock order: the manager's lock, then this
// one. The network thread never holds this lock while it reports a change to
// the manager, because the manager's default change handler polls, and
// polling takes the two locks in that order.
class CrossroadsConsoleDiscovery : public ControllerManagerDiscovery {
public:
    // The unit's port; the query goes there.
    static constexpr unsigned short kDefaultPort = 19272;
    // Four lines joined by line feeds, none after the last (94 bytes).
    static constexpr std::string_view kQuery = "delay 1000\n"
                                               "get \\\\Node\\AT\\Class_Name\n"
                                               "get \\\\Node\\AT\\Instance_Name\n"
                                               "get \\\\Node\\AT\\Software_Version";
    static constexpr std::string_view kClassNamePath = "\\\\Node\\AT\\Class_Name";
    static constexpr std::string_view kInstanceNamePath = "\\\\Node\\AT\\Instance_Name";
    static constexpr std::string_view kSoftwareVersionPath = "\\\\Node\\AT\\Software_Version";
    // Query cycles a unit stays listed without answering.
    static constexpr std::int32_t kTimeToLive = 3;
    // Longer answers are read only this far.
    static constexpr std::size_t kMaxDatagram = 2000;

    struct Timing {
        std::chrono::milliseconds firstQuery{1000};
        std::chrono::milliseconds interval{3000};
    };

    // The manager is not owned and must outlive the discovery. Nothing runs yet.
    explicit CrossroadsConsoleDiscovery(ControllerManager* manager);
    // Tests shorten the cycle and may query another port.
    CrossroadsConsoleDiscovery(ControllerManager* manager, Timing timing, unsigned short port = kDefaultPort);
    // Stops the network thread.
    ~CrossroadsConsoleDiscovery() override;

    // Starts, or restarts, discovery from a socket bound to the local address
    // (an empty text binds to none). A failure leaves discovery silent until
    // the next start; it is written to the manager's log.
    void start(const std::string& localAddress) override;
    // Ends the network thread (always joined, whatever closing the socket
    // reports) and takes every published unit back from the manager. Not while
    // the calling thread holds the manager's lock: the network thread may be
    // waiting for it in the manager's default change handler.
    void stop() override;
    // Hands newly found units to the manager and forgets the silent ones.
    void publish() override;

    // The screens replace the broadcast list while holding this lock; the
    // network thread holds it while it sends.
    std::recursive_mutex& addressMutex() { return lock_; }
    std::vector<boost::asio::ip::address_v4>& broadcastAddresses() { return broadcast_; }

private:
    void run();
    void armTimer(std::chrono::milliseconds delay);
    void onTimer(const boost::system::error_code& error);
    void armReceive();
    void onReceive(std::size_t bytes);
    // Stores the answer in the buffer as found, or refreshes its published record.
    void takeAnswer(std::size_t bytes);
    void releaseNetwork();

    ControllerManager* const manager_;
    const Timing timing_;
    const unsigned short port_;

    // Made afresh by each start, so that nothing queued for one run reaches the next.
    std::unique_ptr<boost::asio::io_context> io_;
    std::unique_ptr<boost::asio::steady_timer> timer_;
    std::unique_ptr<boost::asio::ip::udp::socket> socket_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    // Network thread only.
    std::array<char, kMaxDatagram> buffer_{};
    boost::asio::ip::udp::endpoint sender_;
    std::string line_;
    std::vector<TokenRange> tokens_;
    std::vector<std::string> sendFailures_;

    std::recursive_mutex lock_;
    std::map<NetPath, DiscoveredDevice> found_;
    std::map<NetPath, DiscoveredDevice> published_;
    std::vector<boost::asio::ip::address_v4> broadcast_;
};

} // namespace Crossroads
