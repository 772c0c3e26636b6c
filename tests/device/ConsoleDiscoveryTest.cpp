// Unit discovery on loopback: the query on the wire and its timing, units
// found, published, aged and forgotten, odd answers, restarts, and what a
// failing socket must not do to discovery.

#include "tests/device/DiscoveryOnLoopback.h"
#include "tests/sim/UdpProbe.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kx9test;
using Crossroads::ControllerManager;
using Crossroads::CrossroadsConsoleDiscovery;
using Crossroads::DiscoveredDevice;

namespace {

// What the unit must receive, byte for byte.
const std::string kQuery = std::string("delay 1000\n") +
                           "get \\\\Node\\AT\\Class_Name\n"
                           "get \\\\Node\\AT\\Instance_Name\n"
                           "get \\\\Node\\AT\\Software_Version";
const std::string kUnitA = "127.0.0.2";
const std::string kUnitB = "127.0.0.3";
// The discovery's own address where a test must find its socket.
const std::string kDiscoveryAddress = "127.0.0.9";
// Loopback's broadcast address: a datagram there stays on this machine.
const std::string kLoopbackBroadcast = "127.255.255.255";

long datagrams(SimUnit& sim) { return sim.status()["datagrams"]; }

DiscoveredDevice record(const std::string& instance, const std::string& className, const std::string& version)
{
    DiscoveredDevice d;
    d.instanceName = instance;
    d.className = className;
    d.softwareVersion = version;
    return d;
}

TEST_F(DiscoveryOnLoopback, QueryLeavesAfterOneSecondThenEveryThreeSeconds)
{
    UdpProbe unit("127.0.0.4", 19272);
    addDiscovery({"127.0.0.4"}, CrossroadsConsoleDiscovery::Timing());
    const auto started = Clock::now();
    manager.startDiscovery("");
    const auto first = unit.receive(milliseconds(2500));
    ASSERT_TRUE(first);
    const auto second = unit.receive(milliseconds(4500));
    ASSERT_TRUE(second);
    ASSERT_EQ(94u, kQuery.size());
    EXPECT_EQ(kQuery, first->bytes);
    EXPECT_EQ(kQuery, second->bytes);
    const auto firstAfter = std::chrono::duration_cast<milliseconds>(first->arrived - started);
    const auto interval = std::chrono::duration_cast<milliseconds>(second->arrived - first->arrived);
    EXPECT_GE(firstAfter.count(), 950);
    EXPECT_LE(firstAfter.count(), 1400);
    EXPECT_GE(interval.count(), 2950);
    EXPECT_LE(interval.count(), 3400);
    RecordProperty("first_query_ms", static_cast<int>(firstAfter.count()));
    RecordProperty("interval_ms", static_cast<int>(interval.count()));
}

TEST_F(DiscoveryOnLoopback, TwoUnitsAreFoundThenPublishedAtThePollAndStayWhileTheyAnswer)
{
    SimUnit a(unitAt(kUnitA, "Front of house"));
    SimUnit b(unitAt(kUnitB, "Monitors"));
    addDiscovery({kUnitA, kUnitB});
    manager.startDiscovery("");

    // Answers wait in the discovery until the frame's poll publishes them.
    const auto deadline = Clock::now() + milliseconds(3000);
    while (changes < 2 && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(2));
    ASSERT_GE(changes, 2);
    EXPECT_TRUE(units().empty());
    manager.poll();
    Units found = units();
    ASSERT_EQ(2u, found.size());
    const DiscoveredDevice& front = found[nodeOf(kUnitA)];
    EXPECT_EQ(record("Front of house", "ktzTessalineKX9", "3.0.7"), front);
    EXPECT_EQ(3, front.timeToLive);
    EXPECT_EQ(record("Monitors", "ktzTessalineKX9", "3.0.7"), found[nodeOf(kUnitB)]);

    // Five cycles later both are still there, and each unit was asked about
    // once a cycle: five more queries take at least four cycles of 250 ms (a
    // loaded machine may stretch the cycles, never shorten them).
    const long before = datagrams(a);
    const auto from = std::chrono::steady_clock::now();
    bool stayedListed = true;
    EXPECT_TRUE(pollUntil(
        [&] {
            stayedListed = stayedListed && listed(kUnitA) && listed(kUnitB);
            return datagrams(a) - before >= 5;
        },
        milliseconds(10000)))
        << "awaited five more queries to the unit within 10 s; it had " << datagrams(a) - before;
    EXPECT_GE(std::chrono::steady_clock::now() - from, milliseconds(900));
    EXPECT_TRUE(stayedListed);
}

TEST_F(DiscoveryOnLoopback, SilentUnitIsForgottenAfterThreeCyclesAndFoundAgain)
{
    SimUnit a(unitAt(kUnitA, "Front of house"));
    SimUnit b(unitAt(kUnitB, "Monitors"));
    addDiscovery({kUnitA, kUnitB});
    manager.startDiscovery("");
    ASSERT_TRUE(pollUntil([&] { return listed(kUnitA) && listed(kUnitB); }));

    a.control({"discovery", "silent"});
    const long asked = datagrams(b);
    bool otherStayed = true;
    ASSERT_TRUE(pollUntil([&] {
        otherStayed = otherStayed && listed(kUnitB);
        return !listed(kUnitA);
    }));
    // Gone at the publish after the third unanswered query (the second when
    // the switch caught a query in flight).
    const long cycles = datagrams(b) - asked;
    EXPECT_GE(cycles, 2);
    EXPECT_LE(cycles, 3);
    EXPECT_TRUE(otherStayed);

    a.control({"discovery", "full"});
    EXPECT_TRUE(pollUntil([&] { return listed(kUnitA); }));
}

TEST_F(DiscoveryOnLoopback, AnswerWithTheClassLineOnly)
{
    SimUnit a(unitAt(kUnitA, "Front of house", {"--discovery", "class-only"}));
    addDiscovery({kUnitA});
    manager.startDiscovery("");
    ASSERT_TRUE(pollUntil([&] { return listed(kUnitA); }));
    EXPECT_EQ(record("", "ktzTessalineKX9", ""), units()[nodeOf(kUnitA)]);
}

// Datagrams that no unit would send, from fake units on loopback.
TEST_F(DiscoveryOnLoopback, AnswersAreReadLineByLineAsFarAsTheBufferGoes)
{
    addDiscovery({});
    manager.startDiscovery(kDiscoveryAddress);
    ASSERT_TRUE(pollUntil([] { return udpSocketBoundTo(kDiscoveryAddress) >= 0; }));
    const int fd = udpSocketBoundTo(kDiscoveryAddress);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ASSERT_EQ(0, ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length));
    const int port = ntohs(local.sin_port);

    const std::string longAnswer = "get \\\\Node\\AT\\Instance_Name Long\n" + std::string(2100, 'x') +
                                   "\nget \\\\Node\\AT\\Class_Name ktzTessalineKX9";
    struct Case {
        const char* from;
        std::string datagram;
        DiscoveredDevice expected;
    };
    const std::vector<Case> cases = {
        {"127.0.0.5", "hello", record("", "", "")},
        {"127.0.0.6", "get \"\\\\Node\\AT\\Class_Name\" \"ktzTessalineKX9\"\r\n", record("", "ktzTessalineKX9", "")},
        {"127.0.0.7",
         "set \\\\Node\\AT\\Class_Name Other\n\n"
         "get \\\\Node\\AT\\Instance_Name\n"
         "get \\\\Node\\AT\\Instance_Name First\n"
         "get \\\\Node\\AT\\Instance_Name 'Second one'\n"
         "GET \\\\Node\\AT\\Software_Version 1.0\n"
         "get \\\\node\\AT\\Software_Version 1.1\n"
         "get \\\\Node\\AT\\Software_Version\\$ 1.2\n"
         "get \\\\Node\\AT\\Software_Version 2.0 extra",
         record("Second one", "", "2.0")},
        {"127.0.0.8", longAnswer, record("Long", "", "")},
    };
    std::vector<std::unique_ptr<UdpProbe>> fakes;
    for (const Case& c : cases) {
        fakes.push_back(std::make_unique<UdpProbe>(c.from));
        fakes.back()->send(kDiscoveryAddress, port, c.datagram);
    }
    UdpProbe empty("127.0.0.10");
    empty.send(kDiscoveryAddress, port, ""); // no bytes: not an answer
    ASSERT_TRUE(pollUntil([&] { return units().size() >= cases.size(); }));
    pollUntil([] { return false; }, milliseconds(100));
    const Units found = units();
    EXPECT_EQ(cases.size(), found.size());
    for (const Case& c : cases) {
        const auto it = found.find(nodeOf(c.from));
        ASSERT_NE(found.end(), it) << c.from;
        EXPECT_EQ(c.expected, it->second) << c.from << ": " << it->second.instanceName << " / "
                                          << it->second.className << " / " << it->second.softwareVersion;
    }
}

TEST_F(DiscoveryOnLoopback, RenamedUnitKeepsItsFirstPublishedRecord)
{
    SimUnit a(unitAt(kUnitA, "Front of house"));
    addDiscovery({kUnitA});
    manager.startDiscovery("");
    const auto waitForAnswer = [&](int count) {
        const auto deadline = Clock::now() + milliseconds(3000);
        while (changes < count && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(2));
        return changes >= count;
    };
    // Two answers before any publish: the later record is the one found.
    ASSERT_TRUE(waitForAnswer(1));
    a.control({"instance", "Stage left"});
    ASSERT_TRUE(waitForAnswer(changes + 1));
    manager.poll();
    EXPECT_EQ("Stage left", units()[nodeOf(kUnitA)].instanceName);

    // Published once, the unit keeps that record while it answers under a new name.
    a.control({"instance", "Monitor world"});
    EXPECT_TRUE(holdsWhilePolling([&] { return units()[nodeOf(kUnitA)].instanceName == "Stage left"; },
                                  milliseconds(1300)));

    // A restart forgets it, and the new name is found.
    manager.startDiscovery("");
    EXPECT_TRUE(units().empty());
    ASSERT_TRUE(pollUntil([&] { return listed(kUnitA); }));
    EXPECT_EQ("Monitor world", units()[nodeOf(kUnitA)].instanceName);
}

TEST_F(DiscoveryOnLoopback, StartRestartsWithOneThreadAndABadLocalAddressStaysSilent)
{
    SimUnit a(unitAt(kUnitA, "Front of house"));
    const std::size_t threads = threadCount();
    Discovery& discovery = addDiscovery({kUnitA});
    discovery.stop(); // never started: nothing to do
    EXPECT_EQ(threads, threadCount());

    manager.startDiscovery("not an address");
    EXPECT_TRUE(wasLogged("CrossroadsConsoleDiscovery::start()"));
    EXPECT_EQ(threads, threadCount());
    pollUntil([] { return false; }, milliseconds(600));
    EXPECT_EQ(0, datagrams(a));
    EXPECT_TRUE(units().empty());

    manager.startDiscovery("");
    ASSERT_TRUE(pollUntil([&] { return listed(kUnitA); }));
    EXPECT_EQ(threads + 1, threadCount());

    // Starting again stops the running discovery first: its units leave the
    // manager at once, and only one thread asks from then on.
    manager.startDiscovery("");
    EXPECT_TRUE(units().empty());
    EXPECT_EQ(threads + 1, threadCount());
    ASSERT_TRUE(pollUntil([&] { return listed(kUnitA); }));
    const long before = datagrams(a);
    pollUntil([] { return false; }, milliseconds(1300));
    EXPECT_LE(datagrams(a) - before, 6);

    manager.stopAll();
    EXPECT_EQ(threads, threadCount());
    EXPECT_TRUE(units().empty());
    const long stopped = datagrams(a);
    pollUntil([] { return false; }, milliseconds(600));
    EXPECT_EQ(stopped, datagrams(a));
}

// A send that fails for one address costs only that address its query; the
// others are asked in the same cycle, and the cycles go on.
TEST_F(DiscoveryOnLoopback, FailedSendSkipsThatAddressOnly)
{
    SimUnit a(unitAt(kUnitA, "Front of house"));
    SimUnit b(unitAt(kUnitB, "Monitors"));
    UdpProbe broadcastListener(kLoopbackBroadcast, 19272);
    Discovery& discovery = addDiscovery({kLoopbackBroadcast, kUnitA, kUnitB});
    manager.startDiscovery(kDiscoveryAddress);
    ASSERT_TRUE(pollUntil([&] { return listed(kUnitA) && listed(kUnitB); }));
    // Broadcasting is enabled: the query reached loopback's broadcast address.
    const auto broadcast = broadcastListener.receive(milliseconds(1000));
    ASSERT_TRUE(broadcast);
    EXPECT_EQ(kQuery, broadcast->bytes);
    EXPECT_FALSE(wasLogged("send_to"));

    // Without the broadcast permission every send to that address fails.
    const int fd = udpSocketBoundTo(kDiscoveryAddress);
    ASSERT_GE(fd, 0);
    const int off = 0;
    ASSERT_EQ(0, ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &off, sizeof off));
    while (broadcastListener.receive(milliseconds(0))) {
    }
    const long askedA = datagrams(a);
    const long askedB = datagrams(b);
    // The cycles go on: each unit is asked four more times (some 1.3 s on an
    // idle machine) and stays listed all the while.
    bool stayedListed = true;
    EXPECT_TRUE(pollUntil(
        [&] {
            stayedListed = stayedListed && listed(kUnitA) && listed(kUnitB);
            return datagrams(a) - askedA >= 4 && datagrams(b) - askedB >= 4;
        },
        milliseconds(10000)))
        << "awaited four more queries to each unit within 10 s; they had " << datagrams(a) - askedA << " and "
        << datagrams(b) - askedB;
    EXPECT_TRUE(stayedListed);
    EXPECT_FALSE(broadcastListener.receive(milliseconds(0)));
    EXPECT_TRUE(wasLogged("send_to " + kLoopbackBroadcast));

    // When no query leaves at all, the units still age and go...
    setAddresses(discovery, {kLoopbackBroadcast});
    EXPECT_TRUE(pollUntil([&] { return units().empty(); }, milliseconds(3000)));
    // ...and discovery still runs.
    setAddresses(discovery, {kUnitA, kUnitB});
    EXPECT_TRUE(pollUntil([&] { return listed(kUnitA) && listed(kUnitB); }));
}

// Stopping must end the network thread even when closing the socket fails
// (the destructor stops, and must not throw).
TEST_F(DiscoveryOnLoopback, StopJoinsEvenWhenClosingTheSocketFails)
{
    SimUnit a(unitAt(kUnitA, "Front of house"));
    const std::size_t threads = threadCount();
    Discovery& discovery = addDiscovery({kUnitA});
    manager.startDiscovery(kDiscoveryAddress);
    ASSERT_TRUE(pollUntil([&] { return listed(kUnitA); }));
    // Quiet first, so that the descriptor is closed between two uses of it.
    setAddresses(discovery, {});
    pollUntil([] { return false; }, milliseconds(600));
    {
        const std::lock_guard<std::recursive_mutex> guard(discovery.addressMutex());
        const int fd = udpSocketBoundTo(kDiscoveryAddress);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, ::close(fd)); // behind the socket's back: its own close now fails
    }
    EXPECT_NO_THROW(manager.stopAll());
    EXPECT_EQ(threads, threadCount());
    EXPECT_TRUE(wasLogged("CrossroadsConsoleDiscovery::stop() - close"));
    EXPECT_TRUE(units().empty());

    setAddresses(discovery, {kUnitA});
    manager.startDiscovery(kDiscoveryAddress);
    EXPECT_TRUE(pollUntil([&] { return listed(kUnitA); }));
}

// With the manager's default change handler the network thread polls the
// manager itself, while the frame loop polls too.
TEST(ConsoleDiscovery, DefaultChangeHandlerPublishesFromTheNetworkThread)
{
    SimUnit a(unitAt(kUnitA, "Front of house"));
    SimUnit b(unitAt(kUnitB, "Monitors"));
    ControllerManager manager;
    auto owned = std::make_unique<CrossroadsConsoleDiscovery>(&manager, kFastCycle);
    setAddresses(*owned, {kUnitA, kUnitB});
    manager.addDiscovery(std::move(owned));
    manager.startDiscovery("");
    ControllerManager::DiscoveredMap units;
    const auto deadline = Clock::now() + milliseconds(5000);
    while (units.size() < 2 && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(5));
        manager.copyDiscoveredDevices(units);
    }
    EXPECT_EQ(2u, units.size());
    // Both threads poll for a few cycles.
    const auto until = Clock::now() + milliseconds(800);
    while (Clock::now() < until)
        manager.poll();
    manager.copyDiscoveredDevices(units);
    EXPECT_EQ(2u, units.size());
    manager.stopAll();
}

} // namespace
