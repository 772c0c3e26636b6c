// The simulated unit's discovery answers over UDP on loopback.

#include "tests/sim/SimUnit.h"
#include "tests/sim/UdpProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

using kx9test::SimOptions;
using kx9test::SimUnit;
using Probe = kx9test::UdpProbe;

namespace {

// The query the program sends: four lines, no line feed after the last.
const std::string kQuery =
    "delay 1000\nget \\\\Node\\AT\\Class_Name\nget \\\\Node\\AT\\Instance_Name\nget \\\\Node\\AT\\Software_Version";

// Each line is a get, the quoted path and the quoted value. Unlike in the query, the last line
// ends with a line feed too, so comparing with this string also checks the end.
std::string answerOf(const std::string& instance, const std::string& version)
{
    return "get \"\\\\Node\\AT\\Class_Name\" \"ktzTessalineKX9\"\n"
           "get \"\\\\Node\\AT\\Instance_Name\" \"" + instance + "\"\n"
           "get \"\\\\Node\\AT\\Software_Version\" \"" + version + "\"\n";
}

// With port 0 the number is not fixed beforehand, so the tests ask sim.discoveryPort() where to
// send.
SimOptions discoveryOptions(std::vector<std::string> arguments = {})
{
    SimOptions o;
    o.port = 0;
    o.discoveryPort = 0;
    o.arguments = std::move(arguments);
    return o;
}

} // namespace

TEST(SimDiscovery, AnswersEveryDatagramWithOneDatagramOfGetLines)
{
    SimUnit sim(discoveryOptions({"--instance", "Stage Left", "--version", "3.0.7"}));
    Probe probe;
    // The four lines have 11, 25, 28 and 30 bytes, the first three with their line feed: 94 in
    // all. A slip in the escaped backslashes would show here.
    ASSERT_EQ(94u, kQuery.size());
    probe.send(sim.address(), sim.discoveryPort(), kQuery);
    const auto answer = probe.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answerOf("Stage Left", "3.0.7"), answer->bytes);
    EXPECT_EQ(sim.address() + ":" + std::to_string(sim.discoveryPort()), answer->sender);
    EXPECT_FALSE(probe.receive(std::chrono::milliseconds(100)));  // exactly one datagram

    // The unit keeps what arrived: the exact bytes and each line in its log (connection 0).
    const auto datagram = sim.control({"datagram"});
    ASSERT_EQ(2u, datagram.size());
    std::string hex;
    // The byte must be unsigned: a negative char would be widened to a negative int and print as
    // eight digits, of which the buffer would keep the first two, "ff".
    for (const unsigned char byte : kQuery) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    EXPECT_EQ(hex, datagram[1]);
    const auto lines = sim.received();
    // The fourth line counts although no line feed ends it; the end of the datagram does.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("delay 1000", lines[0].text);
    EXPECT_EQ("get \\\\Node\\AT\\Software_Version", lines[3].text);
    EXPECT_EQ(0, lines[3].connection);

    // Any datagram counts as a query.
    probe.send(sim.address(), sim.discoveryPort(), "?");
    EXPECT_TRUE(probe.receive());
    EXPECT_EQ(2, sim.status()["datagrams"]);
}

TEST(SimDiscovery, SwitchesClassOnlySilentRenamedAndDelayed)
{
    SimUnit sim(discoveryOptions({"--discovery", "class-only"}));
    Probe probe;
    probe.send(sim.address(), sim.discoveryPort(), kQuery);
    auto answer = probe.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ("get \"\\\\Node\\AT\\Class_Name\" \"ktzTessalineKX9\"\n", answer->bytes);

    sim.control({"discovery", "silent"});
    probe.send(sim.address(), sim.discoveryPort(), kQuery);
    EXPECT_FALSE(probe.receive(std::chrono::milliseconds(300)));

    sim.control({"discovery", "full"});
    sim.control({"instance", "Renamed Unit"});
    probe.send(sim.address(), sim.discoveryPort(), kQuery);
    answer = probe.receive();
    ASSERT_TRUE(answer);
    // No --version was given to this unit, so its default 2.1.4 appears.
    EXPECT_EQ(answerOf("Renamed Unit", "2.1.4"), answer->bytes);

    sim.control({"discovery-delay", "400"});
    const auto sent = std::chrono::steady_clock::now();
    probe.send(sim.address(), sim.discoveryPort(), kQuery);
    // 200 ms lies well inside the delay of 400 ms, so nothing may come yet. The next receive()
    // gets the late answer, and the bound of 390 leaves 10 ms of slack.
    EXPECT_FALSE(probe.receive(std::chrono::milliseconds(200)));
    answer = probe.receive();
    ASSERT_TRUE(answer);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(390));
}

TEST(SimDiscovery, TwoUnitsAnswerFromTheirOwnAddressesOnTheUnitPort)
{
    SimOptions options;
    options.port = 0;  // the discovery port stays 19272, each unit on its own address
    SimUnit first(options);
    SimUnit second(options);
    ASSERT_NE(first.address(), second.address());
    ASSERT_EQ(19272, first.discoveryPort());
    Probe probe;
    for (const SimUnit* sim : {&first, &second}) {
        probe.send(sim->address(), 19272, kQuery);
        const auto answer = probe.receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(sim->address() + ":19272", answer->sender);
        // Both units share the port and differ in address only. The default instance name holds
        // the address, so an answer from the wrong unit fails here as well as in the sender check.
        EXPECT_EQ(answerOf("KX9 Sim " + sim->address(), "2.1.4"), answer->bytes);
    }
}
