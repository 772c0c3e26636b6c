#pragma once

// Discovery against simulated units on fixed loopback addresses. The queries
// go only to the loopback addresses a test puts in the broadcast list.

#include "tests/device/FramePoll.h"
#include "tests/device/OpenSockets.h"
#include "tests/sim/SimUnit.h"

#include "device/ControllerManager.h"
#include "device/CrossroadsConsoleDiscovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kx9test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Short cycles keep the suite fast; one test checks the real timing.
inline const Crossroads::CrossroadsConsoleDiscovery::Timing kFastCycle{milliseconds(100), milliseconds(250)};

// The unit on its own loopback address: control protocol on TCP 19272, discovery on UDP 19272.
inline SimOptions unitAt(const std::string& address, const std::string& instance,
                         std::vector<std::string> arguments = {})
{
    SimOptions options;
    options.address = address;
    options.arguments = {"--instance", instance, "--version", "3.0.7"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    return options;
}

// Threads of this process.
inline std::size_t threadCount()
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

inline Crossroads::NetPath nodeOf(const std::string& address)
{
    Crossroads::NetPath path(0);
    path.setNode(address);
    return path;
}

// As the discovery screen refills the list.
inline void setAddresses(Crossroads::CrossroadsConsoleDiscovery& discovery, const std::vector<std::string>& addresses)
{
    const std::lock_guard<std::recursive_mutex> guard(discovery.addressMutex());
    discovery.broadcastAddresses().clear();
    for (const std::string& address : addresses)
        discovery.broadcastAddresses().push_back(boost::asio::ip::make_address_v4(address));
}

// A manager polled the way the frame loop polls it, with discoveries that
// query loopback addresses only.
class DiscoveryOnLoopback : public ::testing::Test {
protected:
    using Discovery = Crossroads::CrossroadsConsoleDiscovery;
    using Units = Crossroads::ControllerManager::DiscoveredMap;

    DiscoveryOnLoopback()
    {
        // As the program does: nothing reaches the manager outside its poll.
        manager.setChangeCallback([this] { ++changes; });
        manager.setLogCallback([this](const std::string& line) {
            const std::lock_guard<std::mutex> guard(logMutex);
            logged.push_back(line);
        });
    }
    ~DiscoveryOnLoopback() override { manager.stopAll(); }

    // Registers a discovery (not started) that queries these addresses.
    Discovery& addDiscovery(const std::vector<std::string>& addresses,
                            Discovery::Timing timing = kFastCycle)
    {
        auto discovery = std::make_unique<Discovery>(&manager, timing);
        Discovery& view = *discovery;
        setAddresses(view, addresses);
        manager.addDiscovery(std::move(discovery));
        return view;
    }

    Units units()
    {
        Units out;
        manager.copyDiscoveredDevices(out);
        return out;
    }
    bool listed(const std::string& address) { return units().count(nodeOf(address)) == 1; }

    bool pollUntil(const std::function<bool()>& done, milliseconds timeout = milliseconds(5000))
    {
        return kx9test::pollUntil(manager, done, timeout);
    }
    // Polls for a while; false as soon as the condition fails once.
    bool holdsWhilePolling(const std::function<bool()>& condition, milliseconds duration)
    {
        bool held = true;
        pollUntil(
            [&] {
                held = held && condition();
                return !held;
            },
            duration);
        return held;
    }

    bool wasLogged(const std::string& part)
    {
        const std::lock_guard<std::mutex> guard(logMutex);
        return std::any_of(logged.begin(), logged.end(),
                           [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    // Before the manager: its discoveries may still report while it is destroyed.
    std::atomic<int> changes{0};
    std::mutex logMutex;
    std::vector<std::string> logged;
    Crossroads::ControllerManager manager;
};

} // namespace kx9test
