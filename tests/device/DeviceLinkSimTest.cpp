// The device link against the simulated unit on loopback: login, every
// command, held-back sets, polling, lists, pushes and reconnection, with the
// manager polled the way the program's frame loop polls it.

#include "tests/device/FramePoll.h"
#include "tests/device/OfflineLink.h"
#include "tests/device/OpenSockets.h"
#include "tests/device/ResidentMemory.h"
#include "tests/sim/SimUnit.h"

#include "device/ControllerManager.h"
#include "device/CrossroadsConsoleDevice.h"
#include "device/GuiSVCallback.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Crossroads;
using AC2::ZolType;
using AC2::ZolValue;
using kx9test::SimOptions;
using kx9test::SimUnit;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

const std::string kThreshold = R"(\\Preset\Compressor\SV\Threshold)";
const std::string kRatio = R"(\\Preset\Compressor\SV\Ratio)";
const std::string kSwitch = R"(\\Preset\Compressor\SV\Compressor)";
const std::string kPresetName = R"(\\Storage\Presets\SV\Name_1)";
const std::string kVersion = R"(\\Node\AT\Software_Version)";
const std::string kLeftMeter = R"(\\Preset\InputMeters\SV\LeftInput)";
const std::string kRightMeter = R"(\\Preset\InputMeters\SV\RightInput)";
const std::string kLogin = "connect administrator lanternquiver";

std::string q(const std::string& text) { return "\"" + text + "\""; }

SimOptions unitOptions(std::vector<std::string> arguments = {})
{
    SimOptions options;
    options.discoveryPort = -1; // the control port stays the unit's own, 19272
    options.arguments = std::move(arguments);
    return options;
}

class LinkOnSim : public ::testing::Test {
protected:
    explicit LinkOnSim(SimOptions options = unitOptions()) : sim(std::move(options))
    {
        node.setNode(sim.address());
        // As the program does: values reach handles only in the frame's poll.
        manager.setChangeCallback([] {});
        manager.setLogCallback([this](const std::string& text) {
            const std::lock_guard<std::mutex> guard(logMutex);
            logged.push_back(text);
        });
    }
    ~LinkOnSim() override { manager.stopAll(); }

    NetPath path(const std::string& text) const
    {
        return kx9test::onNode(sim.address(), text);
    }
    std::shared_ptr<GuiSV> connect(const std::string& text, int flags = 0, int rawType = 129)
    {
        return manager.connectSV(path(text), flags, rawType);
    }

    bool pollUntil(const std::function<bool()>& done, milliseconds timeout = milliseconds(3000))
    {
        return kx9test::pollUntil(manager, done, timeout);
    }
    void pollFor(milliseconds duration) { kx9test::pollFor(manager, duration); }
    bool loggedIn() { return manager.deviceState(node) == 0; }

    GuiSVCallback& listen(const std::shared_ptr<GuiSV>& sv, int aspect)
    {
        bindings.push_back(std::make_unique<GuiSVCallback>());
        bindings.back()->bind(sv, [this](const GuiSV& h, SV_ASPECT_TYPE a) {
            heard.push_back(h.path().toString(false, false) + ":" + std::to_string(a));
        });
        bindings.back()->subscribe(static_cast<SV_ASPECT_TYPE>(aspect));
        return *bindings.back();
    }

    // The lines the unit received from the link, without the connection and time.
    std::vector<std::string> received(std::uint64_t from = 0)
    {
        std::vector<std::string> out;
        for (const auto& line : sim.received(from))
            out.push_back(line.text);
        return out;
    }
    std::vector<std::string> unitForms(const std::string& svPath) { return sim.control({"value", svPath}); }
    bool wasLogged(const std::string& text) { return timesLogged(text) > 0; }
    long timesLogged(const std::string& text)
    {
        const std::lock_guard<std::mutex> guard(logMutex);
        return static_cast<long>(std::count(logged.begin(), logged.end(), text));
    }

    SimUnit sim;
    NetPath node;
    ControllerManager manager;
    std::vector<std::unique_ptr<GuiSVCallback>> bindings;
    std::vector<std::string> heard;
    std::mutex logMutex;
    std::vector<std::string> logged;
};

TEST_F(LinkOnSim, LogsInAndSendsWhatWaitedOnlyAfterTheLogin)
{
    const auto threshold = connect(kThreshold);
    listen(threshold, SV_ASPECT_UNITS); // queued before any connection exists
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_UNITS); }));
    EXPECT_TRUE(manager.isLoggedIn(node));
    EXPECT_EQ((std::vector<std::string>{kLogin, "sub " + q(kThreshold + "\\*")}), received());
    EXPECT_EQ(0, sim.status()["early_commands"]);

    const auto forms = unitForms(kThreshold);
    EXPECT_EQ(forms[0], threshold->getValue(SV_ASPECT_STRING).toText());
    EXPECT_EQ(std::stod(forms[1]), threshold->getValue(SV_ASPECT_UNITS).asDouble());
    EXPECT_EQ(std::stod(forms[2]), threshold->getValue(SV_ASPECT_PERCENT).asDouble());
    EXPECT_EQ(1.0, threshold->getValue(SV_ASPECT_ENABLED).asDouble());
    EXPECT_TRUE(wasLogged("deviceInputThread() - Started.\n"));
    EXPECT_TRUE(wasLogged("deviceOutputThread() - Started.\n"));
}

TEST_F(LinkOnSim, EveryCommandWithEveryAspect)
{
    const auto threshold = connect(kThreshold);
    const auto name = connect(kPresetName, 0, ZolType::String);
    const auto version = connect(kVersion, 0, ZolType::String);
    const auto onOff = connect(kSwitch);
    ASSERT_TRUE(pollUntil([&] { return loggedIn(); }));
    const std::uint64_t start = sim.receivedCount();

    for (const int aspect : {0, 1, 2, 3, 4, 6, 8, 9})
        threshold->get(static_cast<SV_ASPECT_TYPE>(aspect));
    threshold->asyncGet(SV_ASPECT_PERCENT);
    name->get(SV_ASPECT_STRING);
    version->getPlain();
    threshold->getPlain();
    onOff->get(SV_ASPECT_ENUM); // answered last: once the list is in, so is everything before it
    ASSERT_TRUE(pollUntil([&] {
        std::vector<std::string> entries;
        onOff->getEnumList(entries);
        return entries.size() == 2;
    }));

    const auto forms = unitForms(kThreshold); // text, units, percent, raw, enabled
    EXPECT_EQ(forms[0], threshold->getValue(SV_ASPECT_STRING).toText());
    EXPECT_EQ(std::stod(forms[1]), threshold->getValue(SV_ASPECT_UNITS).asDouble());
    EXPECT_EQ(std::stod(forms[2]), threshold->getValue(SV_ASPECT_PERCENT).asDouble());
    EXPECT_EQ(ZolType::Float64, threshold->getValue(SV_ASPECT_RAW).typeCode()); // a "\*" answer came last
    EXPECT_EQ(std::stod(forms[3]), threshold->getValue(SV_ASPECT_RAW).asDouble());
    EXPECT_EQ(std::stod(forms[3]), threshold->getValue(SV_ASPECT_ALL).asDouble());
    EXPECT_EQ(1.0, threshold->getValue(SV_ASPECT_ENABLED).asDouble());
    EXPECT_EQ(1.0, threshold->getValue(SV_ASPECT_AVAILABLE).asDouble());
    // The plain aspect asks with "\$", and the answer names "\$": it lands in the text aspect.
    EXPECT_FALSE(threshold->isValid(SV_ASPECT_PLAIN));
    EXPECT_TRUE(version->isValid(SV_ASPECT_PLAIN));
    EXPECT_EQ(sim.value(kPresetName), name->getValue(SV_ASPECT_STRING).toText());
    EXPECT_EQ(sim.value(kVersion), version->getValue(SV_ASPECT_PLAIN).toText());
    std::vector<std::string> entries;
    onOff->getEnumList(entries);
    EXPECT_EQ((std::vector<std::string>{"Off", "On"}), entries);

    const std::uint64_t writes = sim.receivedCount();
    threshold->set(SV_ASPECT_UNITS, ZolValue(-31.5));
    threshold->bump(SV_ASPECT_STEP, ZolValue(2));
    threshold->lock();
    ASSERT_TRUE(sim.waitForLine("lock " + q(kThreshold), milliseconds(3000), writes));
    EXPECT_EQ(std::vector<std::string>{kThreshold}, sim.control({"locks"}));
    threshold->unlock();
    ASSERT_TRUE(sim.waitForLine("unlock " + q(kThreshold), milliseconds(3000), writes));
    EXPECT_TRUE(sim.control({"locks"}).empty());
    EXPECT_EQ("-30.5 dB", sim.value(kThreshold)); // set, then one step of 0.5
    ASSERT_TRUE(pollUntil([&] { return threshold->getValue(SV_ASPECT_UNITS).asDouble() == -31.5; }));

    threshold->subscribe(SV_ASPECT_PERCENT, false);
    threshold->unsubscribe(SV_ASPECT_PERCENT, false);
    ASSERT_TRUE(sim.waitForLine("unsub " + q(kThreshold + "\\%"), milliseconds(3000), writes));
    EXPECT_TRUE(sim.subscriptions().empty());

    const std::vector<std::string> expected = {
        "get " + q(kThreshold + "\\$"),       "get " + q(kThreshold + "\\f"),
        "get " + q(kThreshold + "\\%"),       "get " + q(kThreshold + "\\r"),
        "get " + q(kThreshold + "\\*"),       "get " + q(kThreshold + "\\Enabled"),
        "get " + q(kThreshold + "\\step"),    "get " + q(kThreshold + "\\$"),
        "asyncget " + q(kThreshold + "\\%"),  "get " + q(kPresetName + "\\$"),
        "get " + q(kVersion),                 "get " + q(kThreshold),
        "lc " + q(kSwitch + "\\EN"),          "set " + q(kThreshold + "\\f") + " \"-31.5\"",
        "bump " + q(kThreshold + "\\step") + " \"2\"", "lock " + q(kThreshold),
        "unlock " + q(kThreshold),            "sub " + q(kThreshold + "\\%"),
        "unsub " + q(kThreshold + "\\%"),
    };
    EXPECT_EQ(expected, received(start));
}

// The writer hands the socket what is queued in large blocks: lines must
// still arrive whole and in order across the blocks' edges.
TEST_F(LinkOnSim, ManyQueuedLinesReachTheUnitWholeAndInOrder)
{
    const auto threshold = connect(kThreshold);
    ASSERT_TRUE(pollUntil([&] { return loggedIn(); }));
    const std::uint64_t start = sim.receivedCount();
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) { // well over one block
        threshold->bump(SV_ASPECT_STEP, ZolValue(i % 2 == 0 ? 1 : -1));
        expected.push_back("bump " + q(kThreshold + "\\step") + " \"" + (i % 2 == 0 ? "1" : "-1") + "\"");
    }
    threshold->lock();
    expected.push_back("lock " + q(kThreshold));
    ASSERT_TRUE(sim.waitForLine("lock " + q(kThreshold), milliseconds(5000), start));
    EXPECT_EQ(expected, received(start));
}

TEST_F(LinkOnSim, OfThreeQuickSetsTheFirstAndTheThirdReachTheUnit)
{
    const auto threshold = connect(kThreshold);
    listen(threshold, SV_ASPECT_UNITS);
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_UNITS); }));
    sim.control({"setr", "hold"});
    const std::uint64_t start = sim.receivedCount();
    threshold->set(SV_ASPECT_UNITS, ZolValue(-30.0));
    threshold->set(SV_ASPECT_UNITS, ZolValue(-31.0));
    threshold->set(SV_ASPECT_UNITS, ZolValue(-32.0));
    ASSERT_TRUE(sim.waitForLine("set " + q(kThreshold + "\\f") + " \"-30\"", milliseconds(3000), start));
    sim.control({"release"});
    // The answer must be dispatched for the held-back value to go.
    ASSERT_TRUE(pollUntil([&] {
        const auto lines = received(start);
        return std::find(lines.begin(), lines.end(), "set " + q(kThreshold + "\\f") + " \"-32\"") != lines.end();
    }));
    sim.control({"setr", "normal"});
    sim.control({"release"});
    ASSERT_TRUE(pollUntil([&] { return threshold->getValue(SV_ASPECT_UNITS).asDouble() == -32.0; }));
    EXPECT_EQ((std::vector<std::string>{"set " + q(kThreshold + "\\f") + " \"-30\"",
                                        "set " + q(kThreshold + "\\f") + " \"-32\""}),
              received(start));
    EXPECT_EQ("-32.0 dB", sim.value(kThreshold));
}

TEST_F(LinkOnSim, PollingWithAndWithoutPollOnSubscribe)
{
    const auto quiet = connect(kLeftMeter, SV_FLAG_POLL);
    const auto polled = connect(kRightMeter, SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE);
    listen(quiet, SV_ASPECT_PERCENT);
    listen(polled, SV_ASPECT_PERCENT);
    ASSERT_TRUE(pollUntil([&] { return loggedIn(); }));
    const auto asyncgets = [this](const std::string& meter) {
        const auto lines = received();
        return std::count(lines.begin(), lines.end(), "asyncget " + q(meter + "\\%"));
    };
    // Each answer asks again: the polled meter keeps one request outstanding.
    ASSERT_TRUE(pollUntil([&] { return asyncgets(kRightMeter) >= 5; }));
    EXPECT_TRUE(polled->isValid(SV_ASPECT_PERCENT));
    EXPECT_EQ(0, asyncgets(kLeftMeter));
    EXPECT_FALSE(quiet->isValid(SV_ASPECT_PERCENT));
    EXPECT_TRUE(sim.subscriptions().empty()); // polled, never subscribed
}

TEST_F(LinkOnSim, PushFromASecondClientReachesTheHandle)
{
    const auto threshold = connect(kThreshold);
    listen(threshold, SV_ASPECT_PERCENT);
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_PERCENT); }));
    heard.clear();
    auto desk = sim.loggedInClient();
    desk->sendLine("set " + q(kThreshold + "\\f") + " \"-45\"");
    ASSERT_TRUE(pollUntil([&] { return threshold->getValue(SV_ASPECT_UNITS).asDouble() == -45.0; }));
    EXPECT_EQ("-45.0 dB", threshold->getValue(SV_ASPECT_STRING).toText());
    EXPECT_NEAR(25.0, threshold->getValue(SV_ASPECT_PERCENT).asDouble(), 1e-9);
    EXPECT_EQ(std::vector<std::string>{kThreshold + ":2"}, heard);
}

// The wizard writes a speaker choice, an XML text, back to the unit.
TEST_F(LinkOnSim, ChoiceTextWithQuotesReachesTheUnitWhole)
{
    const auto speaker = connect(R"(\\Node\SetupWizardCurrentChoices\SV\MainSpeaker)");
    listen(speaker, SV_ASPECT_STRING);
    ASSERT_TRUE(pollUntil([&] { return speaker->isValid(SV_ASPECT_STRING); }));
    const std::string choice = R"(<Cabinet Brand="Tessaline" Series="Arc" Model="Arc8"/>)";
    speaker->set(SV_ASPECT_STRING, ZolValue(choice));
    ASSERT_TRUE(pollUntil([&] { return speaker->getValue(SV_ASPECT_STRING).toText() == choice; }));
}

TEST_F(LinkOnSim, ReconnectsAfterADropWithTheSubscriptionsFirst)
{
    const auto threshold = connect(kThreshold);
    const auto name = connect(kPresetName, 0, ZolType::String);
    listen(threshold, SV_ASPECT_UNITS);
    listen(name, SV_ASPECT_STRING);
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_UNITS) && name->isValid(SV_ASPECT_STRING); }));

    // The pause is timed from before the drop: the link starts it as soon as
    // its read fails, and this thread may see the reset handles much later
    // on a loaded machine.
    const auto dropped = Clock::now();
    sim.control({"drop"});
    // The poll after the drop resets the handles.
    ASSERT_TRUE(pollUntil([&] { return !threshold->isValid(SV_ASPECT_UNITS); }));
    EXPECT_FALSE(loggedIn());
    EXPECT_EQ(0.0, threshold->getValue(SV_ASPECT_ENABLED).asDouble());
    EXPECT_EQ(-20.0, threshold->getValue(SV_ASPECT_UNITS).asDouble()); // kept, but no longer valid
    sim.setValue(kThreshold, "-42");
    sim.setValue(kPresetName, "Changed while away");
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_UNITS) && name->isValid(SV_ASPECT_STRING); },
                          milliseconds(5000)));
    EXPECT_GE(Clock::now() - dropped, milliseconds(800)); // one pause between attempts

    std::vector<std::string> second;
    for (const auto& line : sim.received()) {
        if (line.connection == 2)
            second.push_back(line.text);
    }
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(kLogin, second[0]);
    std::vector<std::string> subscriptions(second.begin() + 1, second.begin() + 3);
    std::sort(subscriptions.begin(), subscriptions.end());
    EXPECT_EQ((std::vector<std::string>{"sub " + q(kThreshold + "\\*"), "sub " + q(kPresetName + "\\$")}),
              subscriptions);
    EXPECT_EQ(-42.0, threshold->getValue(SV_ASPECT_UNITS).asDouble());
    EXPECT_EQ("Changed while away", name->getValue(SV_ASPECT_STRING).toText());
    EXPECT_TRUE(wasLogged("Retrying connection\n"));
    EXPECT_TRUE(wasLogged("EXCEPTION in deviceInputThread() : Stream read error"));
}

TEST_F(LinkOnSim, RefusedLoginIsRetriedAfterAPauseThatNewCredentialsCutShort)
{
    sim.control({"credentials", "administrator", "moonlight"});
    manager.addDevice(node);
    ASSERT_TRUE(pollUntil([&] { return manager.deviceState(node) == 2; }));
    // Two refusals a pause apart; the state reads 2 all the while.
    bool stayed = true;
    ASSERT_TRUE(pollUntil(
        [&] {
            stayed = stayed && manager.deviceState(node) == 2;
            return sim.status()["logins_refused"] >= 2;
        },
        milliseconds(3000)));
    EXPECT_TRUE(stayed);
    const auto attempts = sim.received();
    ASSERT_GE(attempts.size(), 2u);
    EXPECT_GE(attempts[1].milliseconds - attempts[0].milliseconds, 900.0);

    const auto changed = Clock::now();
    manager.setCredentials(node, "administrator", "moonlight");
    EXPECT_NE(2, manager.deviceState(node));
    ASSERT_TRUE(pollUntil([&] { return loggedIn(); }));
    EXPECT_LT(Clock::now() - changed, milliseconds(800));
    EXPECT_EQ("connect administrator moonlight", sim.received().back().text);
}

TEST_F(LinkOnSim, LoginAnswerEndingInCrLfIsARefusal)
{
    sim.control({"crlf", "all"}); // the login answer too
    manager.addDevice(node);
    ASSERT_TRUE(pollUntil([&] { return manager.deviceState(node) == 2; }));
    EXPECT_FALSE(manager.isLoggedIn(node));
    EXPECT_EQ(1, sim.status()["logins_accepted"]); // the unit took it; the link did not
}

TEST_F(LinkOnSim, UnreachableUnitForgetsAnEarlierRefusalAndIsFoundAgain)
{
    sim.control({"credentials", "administrator", "moonlight"});
    manager.addDevice(node);
    ASSERT_TRUE(pollUntil([&] { return manager.deviceState(node) == 2; }));
    sim.stop();
    // The next attempts reach no unit: nothing was refused any more.
    ASSERT_TRUE(pollUntil([&] { return manager.deviceState(node) == 1; }, milliseconds(4000)));
    sim.start(); // default credentials again
    ASSERT_TRUE(pollUntil([&] { return loggedIn(); }, milliseconds(4000)));
}

TEST_F(LinkOnSim, StoppingALinkThatWaitsBetweenAttemptsReturnsAtOnce)
{
    sim.control({"credentials", "administrator", "moonlight"});
    manager.addDevice(node);
    ASSERT_TRUE(pollUntil([&] { return manager.deviceState(node) == 2; }));
    const auto before = Clock::now();
    manager.stopAll();
    EXPECT_LT(Clock::now() - before, milliseconds(500));
    EXPECT_EQ(1, manager.deviceState(node));
    EXPECT_TRUE(wasLogged("deviceInputThread() exited.\n"));
}

// A connection lost on the way to a login is one more failed attempt, as
// after a drop while logged in: the link keeps trying until it is stopped.
TEST_F(LinkOnSim, DropDuringTheGreetingOrTheLoginAnswerIsFollowedByANewLogin)
{
    const auto threshold = connect(kThreshold);
    listen(threshold, SV_ASPECT_UNITS);
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_UNITS); }));
    const char* const faults[][2] = {
        {"close-in-greeting", "1"}, // halfway through the greeting
        {"close-in-login", "1"},    // halfway through the login answer
        {"close-after-greeting", "on"}, // before the login answer
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault[0]);
        const long accepted = sim.status()["accepted"];
        const long logins = sim.status()["logins_accepted"];
        sim.control({fault[0], fault[1]});
        sim.control({"drop"});
        ASSERT_TRUE(pollUntil([&] { return sim.status()["accepted"] > accepted; }, milliseconds(4000)));
        sim.control({"close-after-greeting", "off"});
        ASSERT_TRUE(pollUntil([&] { return loggedIn() && threshold->isValid(SV_ASPECT_UNITS); }, milliseconds(5000)));
        EXPECT_EQ(accepted + 2, sim.status()["accepted"]); // the cut attempt, then one that logged in
        EXPECT_EQ(logins + 1, sim.status()["logins_accepted"]);
    }
    EXPECT_TRUE(wasLogged("EXCEPTION in deviceInputThread() : Stream read error"));
    EXPECT_FALSE(wasLogged("deviceInputThread() exited.\n"));
}

// A link made by hand, to reach its own figures and its login time-out.
class DirectLinkOnSim : public LinkOnSim {
protected:
    ~DirectLinkOnSim() override
    {
        if (link != nullptr)
            link->stop();
    }

    std::shared_ptr<CrossroadsConsoleDevice> makeLink(const std::string& host, const std::string& port)
    {
        NetPath at(0);
        at.setNode(host);
        link = std::make_shared<CrossroadsConsoleDevice>(&manager, manager.ioContext(), at, port);
        return link;
    }
    std::shared_ptr<GuiSV> handle(const std::string& text, int flags = 0, int rawType = 129)
    {
        return link->createSV(path(text), flags, rawType);
    }
    // Frames of the program, for this link alone.
    bool pollUntil(const std::function<bool()>& done, milliseconds timeout = milliseconds(3000))
    {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            link->processReplies();
            if (done())
                return true;
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(milliseconds(2));
        }
    }
    // Stops the link and returns how long stop() took.
    Clock::duration timedStop()
    {
        const auto before = Clock::now();
        link->stop();
        return Clock::now() - before;
    }

    std::shared_ptr<CrossroadsConsoleDevice> link;
};

// The user leaves a unit that holds the link up: stop() must not wait for it.
TEST_F(DirectLinkOnSim, StopReturnsWhileTheUnitNeverGreets)
{
    sim.control({"silent", "on"});
    // Stops land before, during and after the connect: the handle must be
    // closed whichever step the input thread has reached.
    for (const int delayMs : {0, 0, 1, 2, 5, 20, 100}) {
        SCOPED_TRACE(delayMs);
        makeLink(sim.address(), std::to_string(sim.port()));
        link->start();
        std::this_thread::sleep_for(milliseconds(delayMs));
        EXPECT_LT(timedStop(), milliseconds(2000));
        EXPECT_FALSE(link->isLoggedIn());
    }
    EXPECT_GE(sim.status()["accepted"], 1);
    EXPECT_EQ(0, sim.status()["logins_accepted"]);
}

// A connect the unit's network never answers (here: a listener whose backlog
// is full, so the connection requests go unanswered).
TEST_F(DirectLinkOnSim, StopReturnsWhileTheConnectHangs)
{
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor full(io);
    const boost::asio::ip::tcp::endpoint local(boost::asio::ip::make_address(sim.address()), 0);
    full.open(local.protocol());
    full.bind(local);
    full.listen(0);
    boost::asio::ip::tcp::socket filler(io);
    filler.connect(full.local_endpoint()); // takes the one place in the backlog
    for (const int delayMs : {0, 2, 50}) {
        SCOPED_TRACE(delayMs);
        makeLink(sim.address(), std::to_string(full.local_endpoint().port()));
        link->start();
        std::this_thread::sleep_for(milliseconds(delayMs));
        EXPECT_LT(timedStop(), milliseconds(2000));
    }
}

// A unit that accepts and never greets does not hold the link for ever: past
// the login time-out the attempt has failed and the next one follows.
TEST_F(DirectLinkOnSim, SilentUnitIsGivenUpAfterTheLoginTimeOutAndTriedAgain)
{
    sim.control({"silent", "on"});
    makeLink(sim.address(), std::to_string(sim.port()));
    link->setLoginTimeout(milliseconds(300));
    const auto threshold = handle(kThreshold);
    GuiSVCallback binding;
    binding.bind(threshold, [](const GuiSV&, SV_ASPECT_TYPE) {});
    binding.subscribe(SV_ASPECT_UNITS);
    link->start();
    ASSERT_TRUE(pollUntil([&] { return sim.status()["accepted"] >= 2; }, milliseconds(4000)));
    EXPECT_TRUE(wasLogged("EXCEPTION in deviceInputThread() : Stream read error"));
    sim.control({"silent", "off"});
    ASSERT_TRUE(pollUntil([&] { return link->isLoggedIn() && threshold->isValid(SV_ASPECT_UNITS); },
                          milliseconds(4000)));
}

// A unit that trickles its greeting, or its login answer, a byte at a time:
// every read gets a byte soon enough, but the whole line is late, and the
// attempt ends at the login deadline.
TEST_F(DirectLinkOnSim, TricklingUnitIsGivenUpAtTheLoginDeadline)
{
    namespace asio = boost::asio;
    const milliseconds deadline(400);
    for (const bool greetingFirst : {false, true}) {
        SCOPED_TRACE(greetingFirst ? "the login answer trickles" : "the greeting trickles");
        asio::io_context io;
        asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address(sim.address()), 0));
        Clock::duration held{};
        std::thread unit([&] {
            asio::ip::tcp::socket socket(io);
            acceptor.accept(socket);
            const auto accepted = Clock::now();
            boost::system::error_code error;
            if (greetingFirst) {
                asio::write(socket, asio::buffer(std::string("KX9 control console ready\n")), error);
                asio::streambuf login;
                asio::read_until(socket, login, '\n', error);
            }
            // One byte every 40 ms, never a line end, until the link hangs up
            // (or for far longer than any deadline).
            while (!error && Clock::now() - accepted < milliseconds(8000)) {
                asio::write(socket, asio::buffer("c", 1), error);
                std::this_thread::sleep_for(milliseconds(40));
            }
            held = Clock::now() - accepted;
        });
        makeLink(sim.address(), std::to_string(acceptor.local_endpoint().port()));
        link->setLoginTimeout(deadline);
        link->start();
        unit.join();
        EXPECT_LT(held, deadline + milliseconds(1500));
        EXPECT_FALSE(link->isLoggedIn());
        EXPECT_LT(timedStop(), milliseconds(2000));
        link.reset();
    }
    EXPECT_TRUE(wasLogged("EXCEPTION in deviceInputThread() : Stream read error"));
}

using kx9test::kResidentSizeMeaningful;
using kx9test::residentBytes;

// A unit pushing far more lines than the frames can take: every frame stays
// within its share, the backlog stays bounded (past it the link drops the
// connection and logs in again), and once the flood is over the link holds
// no more memory than before it and every handle equals the unit again.
TEST_F(DirectLinkOnSim, FloodKeepsFramesShortAndMemoryBounded)
{
    makeLink(sim.address(), std::to_string(sim.port()));
    const auto threshold = handle(kThreshold);
    const auto name = handle(kPresetName, 0, ZolType::String);
    std::size_t heardThisFrame = 0;
    GuiSVCallback units;
    units.bind(threshold, [&](const GuiSV&, SV_ASPECT_TYPE aspect) {
        heardThisFrame += aspect == SV_ASPECT_UNITS ? 1 : 0; // one per flood line
    });
    units.subscribe(SV_ASPECT_UNITS);
    GuiSVCallback text;
    text.bind(name, [](const GuiSV&, SV_ASPECT_TYPE) {});
    text.subscribe(SV_ASPECT_STRING);
    link->start();
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_UNITS) && name->isValid(SV_ASPECT_STRING); }));
    const std::size_t heldBefore = link->inputQueueHeldBytes();
    const std::size_t residentBefore = residentBytes();

    sim.control({"flood", "200000"});
    std::size_t mostPerFrame = 0;
    std::size_t mostQueued = 0;
    std::size_t heldDuring = 0;
    std::size_t residentDuring = 0;
    const auto watch = [&] {
        mostQueued = std::max(mostQueued, link->queuedReplies());
        residentDuring = std::max(residentDuring, residentBytes());
    };
    // The program's frames: each takes its share and no more.
    const auto framesEnd = Clock::now() + milliseconds(1000);
    while (Clock::now() < framesEnd) {
        heardThisFrame = 0;
        link->processReplies();
        mostPerFrame = std::max(mostPerFrame, heardThisFrame);
        watch();
        std::this_thread::sleep_for(milliseconds(33));
    }
    // Then the main loop is held up (a window dragged, a system dialog):
    // the backlog grows until it overruns its bound, whatever the pace of
    // the unit and of the build.
    const auto dropped = [&] { return wasLogged("Unit sends more than can be handled; connection dropped\n"); };
    const auto deadline = Clock::now() + milliseconds(60000);
    while (!dropped() && Clock::now() < deadline) {
        watch();
        // Counting the held bytes walks the queue under its lock: not too often.
        heldDuring = std::max(heldDuring, link->inputQueueHeldBytes());
        std::this_thread::sleep_for(milliseconds(50));
    }
    sim.control({"flood", "0"});
    EXPECT_LE(mostPerFrame, CrossroadsConsoleDevice::kMaxLinesPerPoll);
    EXPECT_GE(mostPerFrame, CrossroadsConsoleDevice::kMaxLinesPerPoll / 2); // it did flood
    EXPECT_LE(mostQueued, CrossroadsConsoleDevice::kMaxQueuedLines);
    EXPECT_TRUE(dropped()) << "at most " << mostQueued << " lines waited";

    // Logged in again, nothing left waiting, and the values are the unit's.
    sim.setValue(kPresetName, "After the flood");
    ASSERT_TRUE(pollUntil(
        [&] {
            return link->isLoggedIn() && link->queuedReplies() == 0 &&
                   name->getValue(SV_ASPECT_STRING).toText() == "After the flood";
        },
        milliseconds(10000)));
    EXPECT_GE(sim.status()["logins_accepted"], 2);
    sim.setValue(kThreshold, "-33");
    ASSERT_TRUE(pollUntil([&] { return threshold->getValue(SV_ASPECT_UNITS).asDouble() == -33.0; }));
    const std::size_t heldAfter = link->inputQueueHeldBytes();
    EXPECT_LT(heldAfter, heldBefore + (1u << 20)) << "held " << heldDuring << " bytes during the flood";
    if (kResidentSizeMeaningful) {
        EXPECT_LT(residentBytes(), residentBefore + (4u << 20))
            << "resident " << residentBefore << " before, at most " << residentDuring << " during the flood";
    }
    RecordProperty("input_queue_bytes_before", std::to_string(heldBefore));
    RecordProperty("input_queue_bytes_most", std::to_string(heldDuring));
    RecordProperty("input_queue_bytes_after", std::to_string(heldAfter));
    RecordProperty("rss_before", std::to_string(residentBefore));
    RecordProperty("rss_most", std::to_string(residentDuring));
    RecordProperty("rss_after", std::to_string(residentBytes()));
}

// An "lc" answer whose "endlc" never comes: the list stops at its bound and
// the handle keeps the last complete list; the lines after it are
// dispatched as ever.
TEST_F(LinkOnSim, ListWithoutItsEndStopsAtItsBound)
{
    const auto onOff = connect(kSwitch);
    const auto threshold = connect(kThreshold);
    listen(onOff, SV_ASPECT_ENUM);
    listen(threshold, SV_ASPECT_UNITS);
    const auto entries = [&] {
        std::vector<std::string> out;
        onOff->getEnumList(out);
        return out;
    };
    ASSERT_TRUE(pollUntil([&] { return entries().size() == 2 && threshold->isValid(SV_ASPECT_UNITS); }));
    sim.control({"lc-no-end", "on"});
    onOff->get(SV_ASPECT_ENUM);
    ASSERT_TRUE(sim.waitForLine("lc " + q(kSwitch + "\\EN")));
    sim.control({"flood", "20000"});
    ASSERT_TRUE(pollUntil([&] { return wasLogged("Enumeration list too long; dropped, the last complete list stays\n"); },
                          milliseconds(5000)));
    sim.control({"flood", "0"});
    EXPECT_EQ((std::vector<std::string>{"Off", "On"}), entries());
    sim.control({"lc-no-end", "off"});
    sim.setValue(kThreshold, "-12");
    EXPECT_TRUE(pollUntil([&] { return threshold->getValue(SV_ASPECT_UNITS).asDouble() == -12.0; }, milliseconds(5000)));
}

// The unit leaves one "unsub" unanswered; later it ends the subscription on
// its own, and the handle must hear that.
TEST_F(LinkOnSim, UnsolicitedUnsubAfterAnUnansweredOneEndsTheSubscription)
{
    const auto threshold = connect(kThreshold);
    listen(threshold, SV_ASPECT_UNITS);
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_UNITS); }));
    sim.control({"unsub-unanswered", "1"});
    bindings.clear();
    ASSERT_TRUE(sim.waitForLine("unsub " + q(kThreshold + "\\*")));
    listen(threshold, SV_ASPECT_UNITS);
    ASSERT_TRUE(pollUntil([&] { return sim.subscriptions().size() == 1; }));
    pollFor(milliseconds(100)); // the "subr" is in
    sim.control({"unsub", kThreshold});
    ASSERT_TRUE(pollUntil([&] { return threshold->getValue(SV_ASPECT_AVAILABLE).asDouble() == 0.0; }));
    // No longer marked subscribed: binding anew asks the unit again.
    const std::uint64_t from = sim.receivedCount();
    listen(threshold, SV_ASPECT_UNITS);
    EXPECT_TRUE(sim.waitForLine("sub " + q(kThreshold + "\\*"), milliseconds(3000), from));
}

// The Q of an EQ band as its screen binds it: the graph follows the units
// (through "\*"), the value label the text (which makes it a text handle),
// the slider the percentage. The slider moving to another band must leave
// the label and the graph enabled and hearing the unit.
TEST_F(LinkOnSim, AFormLeavingASharedHandleKeepsTheOthersEnabledAndHearingTheUnit)
{
    const auto bandQ = connect(kThreshold);
    listen(bandQ, SV_ASPECT_UNITS);
    bandQ->setRawType(ZolType::String);
    listen(bandQ, SV_ASPECT_STRING);
    GuiSVCallback& slider = listen(bandQ, SV_ASPECT_PERCENT);
    ASSERT_TRUE(pollUntil([&] { return bandQ->isValid(SV_ASPECT_PERCENT) && sim.subscriptions().size() == 3; }));

    const std::uint64_t from = sim.receivedCount();
    slider.unsubscribe(SV_ASPECT_PERCENT);
    ASSERT_TRUE(sim.waitForLine("unsub " + q(kThreshold + "\\%"), milliseconds(3000), from));
    pollFor(milliseconds(100)); // its answer is in
    EXPECT_EQ(1.0, bandQ->getValue(SV_ASPECT_ENABLED).asDouble());
    EXPECT_EQ(1.0, bandQ->getValue(SV_ASPECT_AVAILABLE).asDouble());

    heard.clear();
    sim.setValue(kThreshold, "-12");
    ASSERT_TRUE(pollUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{kThreshold + ":0", kThreshold + ":1"}), heard);
}

// A screen's handle goes, and the next screen binds the same value before
// the unit has answered the old handle's unsub: that answer is not the
// unit's own, the new subscription holds, and unbinding ends it at the unit.
TEST_F(LinkOnSim, AValueBoundAgainAsItsHandleGoesIsUnsubscribedWhenItsBindingGoes)
{
    std::weak_ptr<GuiSV> gone;
    {
        const auto first = connect(kThreshold);
        gone = first;
        listen(first, SV_ASPECT_UNITS);
        ASSERT_TRUE(pollUntil([&] { return first->isValid(SV_ASPECT_UNITS); }));
        bindings.clear();
    }
    ASSERT_TRUE(gone.expired());
    const auto second = connect(kThreshold);
    listen(second, SV_ASPECT_UNITS);
    ASSERT_TRUE(pollUntil([&] { return second->isValid(SV_ASPECT_UNITS); }));
    EXPECT_EQ(1.0, second->getValue(SV_ASPECT_AVAILABLE).asDouble());

    bindings.clear();
    EXPECT_TRUE(pollUntil([&] { return sim.subscriptions().empty(); }));
}

// After a reconnect every value is news again, the combined one included,
// even when the unit still holds the same values.
TEST_F(LinkOnSim, EveryAspectIsHeardAgainAfterAReconnect)
{
    const auto threshold = connect(kThreshold);
    for (const int aspect : {0, 1, 4})
        listen(threshold, aspect);
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_ALL); }));
    sim.control({"drop"});
    ASSERT_TRUE(pollUntil([&] { return !threshold->isValid(SV_ASPECT_ALL); }));
    heard.clear();
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_ALL); }, milliseconds(5000)));
    for (const int aspect : {0, 1, 4})
        EXPECT_EQ(1, std::count(heard.begin(), heard.end(), kThreshold + ":" + std::to_string(aspect))) << aspect;
}

// ---- a unit that stops answering -------------------------------------------

const std::string kProbe = "get " + q(R"(\\Node\AT\Class_Name)");

// Links with short time-outs, so that a test need not wait the program's own.
class LinkWatchedOnSim : public LinkOnSim {
protected:
    static constexpr milliseconds kAnswerBound{1500};

    LinkWatchedOnSim()
    {
        LinkTimeouts timeouts;
        timeouts.login = milliseconds(1000);
        timeouts.answer = kAnswerBound;
        manager.setLinkTimeouts(timeouts);
    }
    // A meter the link keeps asking for, as the menu bar does: each answer
    // queues the next request, so the unit always owes one.
    std::shared_ptr<GuiSV> pollMeter()
    {
        const auto meter = connect(kLeftMeter, SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE);
        listen(meter, SV_ASPECT_PERCENT);
        return meter;
    }
    long accepted() { return sim.status()["accepted"]; }
};

// The unit stops answering while the link waits for it: hung behind a live
// TCP stack, gone without a FIN (its socket stops reading and stays open),
// or babbling lines that answer nothing, garbage just inside the bound or
// NUL bytes six times a bound. Each is noticed within the bound and handled
// as a drop: logged, the handles reset, and a new login once the unit
// answers again.
TEST_F(LinkWatchedOnSim, AUnitThatStopsAnsweringIsGivenUpWithinTheBoundAndFoundAgain)
{
    struct Fault {
        std::vector<std::string> start;
        std::vector<std::string> end; // empty: nothing to end, the unit serves new connections
    };
    const std::string justInside = std::to_string((kAnswerBound * 59 / 60).count());
    const std::string sixTimes = std::to_string((kAnswerBound / 6).count());
    const Fault faults[] = {
        {{"hang", "on"}, {"hang", "off"}},
        {{"vanish"}, {}},
        {{"babble", "garbage", justInside}, {"babble", "off"}},
        {{"babble", "nuls", sixTimes}, {"babble", "off"}},
    };
    const auto meter = pollMeter();
    ASSERT_TRUE(pollUntil([&] { return loggedIn() && meter->isValid(SV_ASPECT_PERCENT); }));
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.start[0] + " " + fault.start.back());
        const long before = accepted();
        const std::string given = "EXCEPTION in deviceInputThread() : Unit stopped answering";
        const long givenBefore = timesLogged(given);
        const auto stopped = Clock::now();
        sim.control(fault.start);
        ASSERT_TRUE(pollUntil([&] { return !loggedIn(); }, kAnswerBound + milliseconds(5000)));
        const auto noticed = Clock::now() - stopped;
        EXPECT_GE(noticed, kAnswerBound - milliseconds(200));
        EXPECT_LT(noticed, kAnswerBound + milliseconds(1500));
        EXPECT_EQ(givenBefore + 1, timesLogged(given));
        ASSERT_TRUE(pollUntil([&] { return !meter->isValid(SV_ASPECT_PERCENT); }));
        if (!fault.end.empty())
            sim.control(fault.end);
        ASSERT_TRUE(pollUntil([&] { return loggedIn() && meter->isValid(SV_ASPECT_PERCENT); }, milliseconds(10000)));
        EXPECT_GT(accepted(), before);
    }
}

// A unit busy with work whose own bound is kept elsewhere (its verdict on a
// firmware image) is held: silent for twice the bound, it is kept, and once
// the hold ends its silence counts afresh. The hold belongs to one login: a
// login not in force is not held, a later login (also to the same unit)
// never is, and a hold may be let go after its link has gone.
TEST_F(LinkWatchedOnSim, AUnitHeldBusyIsKeptWhileSilentInItsLoginOnly)
{
    const auto meter = pollMeter();
    ASSERT_TRUE(pollUntil([&] { return loggedIn() && meter->isValid(SV_ASPECT_PERCENT); }));
    const std::uint64_t login = manager.loginNumber(node);
    ASSERT_NE(0u, login);
    EXPECT_EQ(nullptr, manager.holdBusyUnit(node, login + 1));
    EXPECT_EQ(nullptr, manager.holdBusyUnit(kx9test::nodePath("127.0.0.1"), login)); // no link there
    std::shared_ptr<void> hold = manager.holdBusyUnit(node, login);
    ASSERT_NE(nullptr, hold);

    sim.control({"hang", "on"});
    pollFor(kAnswerBound * 2);
    EXPECT_TRUE(loggedIn());
    EXPECT_EQ(login, manager.loginNumber(node));
    const auto released = Clock::now();
    hold.reset();
    ASSERT_TRUE(pollUntil([&] { return !loggedIn(); }, kAnswerBound + milliseconds(5000)));
    EXPECT_GE(Clock::now() - released, kAnswerBound - milliseconds(200));
    EXPECT_EQ(0u, manager.loginNumber(node));
    sim.control({"hang", "off"});

    // The next login has a number of its own; the earlier one holds nothing.
    ASSERT_TRUE(pollUntil([&] { return loggedIn(); }, milliseconds(10000)));
    const std::uint64_t later = manager.loginNumber(node);
    EXPECT_GT(later, login);
    EXPECT_EQ(nullptr, manager.holdBusyUnit(node, login));

    // A hold whose login is cut off holds no later login.
    hold = manager.holdBusyUnit(node, later);
    ASSERT_NE(nullptr, hold);
    sim.control({"drop"});
    ASSERT_TRUE(pollUntil([&] { return loggedIn() && manager.loginNumber(node) > later; }, milliseconds(10000)));
    sim.control({"hang", "on"});
    EXPECT_TRUE(pollUntil([&] { return !loggedIn(); }, kAnswerBound + milliseconds(5000)));
    sim.control({"hang", "off"});

    // Let go after the link is stopped and forgotten: nothing is left to hold.
    manager.stopAll();
    hold.reset();
    EXPECT_EQ(0u, manager.loginNumber(node));
}

// A unit that answers, late or not at all for a path it lacks, is still
// there: the link asks it for a sign of life, which it gives, and keeps the
// connection, also while every answer comes five sixths of the bound late.
TEST_F(LinkWatchedOnSim, AUnitThatStillAnswersIsKeptThoughItLacksAPathOrAnswersLate)
{
    const auto ratio = connect(kRatio);
    ASSERT_TRUE(pollUntil([&] { return loggedIn(); }));
    const std::uint64_t start = sim.receivedCount();

    // Nothing else asked: only the sign of life shows the unit is there.
    sim.setMuted(kRatio, true);
    ratio->get(SV_ASPECT_UNITS);
    pollFor(kAnswerBound * 2);
    EXPECT_TRUE(loggedIn());
    const auto lines = received(start);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), kProbe));

    // Every answer comes five sixths of the bound late (5 s of the
    // program's 6 s), the sign of life's too; the meter goes on asking.
    const auto meter = pollMeter();
    ASSERT_TRUE(pollUntil([&] { return meter->isValid(SV_ASPECT_PERCENT); }));
    const std::uint64_t lateFrom = sim.receivedCount();
    sim.control({"delay", std::to_string((kAnswerBound * 5 / 6).count())});
    pollFor(kAnswerBound * 2);
    EXPECT_TRUE(meter->isValid(SV_ASPECT_PERCENT));
    const auto late = received(lateFrom);
    EXPECT_LE(2, std::count(late.begin(), late.end(), "asyncget " + q(kLeftMeter + "\\%"))); // answered, late
    sim.control({"delay", "0"});

    EXPECT_TRUE(loggedIn());
    EXPECT_EQ(1, accepted());
    EXPECT_FALSE(wasLogged("EXCEPTION in deviceInputThread() : Unit stopped answering"));
}

// The processor time of this process's threads but the calling one, in
// milliseconds (the threads that ended meanwhile included).
double otherThreadsCpuMs()
{
    const auto ms = [](const rusage& usage) {
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    };
    rusage all{};
    rusage own{};
    ::getrusage(RUSAGE_SELF, &all);
    ::getrusage(RUSAGE_THREAD, &own);
    return ms(all) - ms(own);
}

// A unit that keeps a line open after the login, a dot every 100 ms or 64 KiB
// chunks as fast as the link takes them, and answers nothing meanwhile: bytes
// that never make a line are no sign of life. It is given up within the
// bound, as a silent one is, whether the link owed it answers (a meter keeps
// asking) or nothing at all (a line begun owes its end); once its line ends
// it is logged in again. Reading the chunks costs the link's threads what
// draining them takes and keeps nothing of them: their time and the bytes
// they drained are recorded.
TEST_F(LinkWatchedOnSim, AUnitThatKeepsALineOpenIsGivenUpWithinTheBound)
{
    struct Case {
        const char* mode;
        bool owing;
    };
    const Case cases[] = {{"dots", false}, {"chunks", false}, {"dots", true}, {"chunks", true}};
    const std::string given = "EXCEPTION in deviceInputThread() : Unit stopped answering";
    const std::string passedOver = "Unit sent a line longer than 65536 bytes; the line is dropped\n";
    for (const Case& c : cases) {
        const std::string name = std::string(c.mode) + (c.owing ? "_owing" : "_owing_nothing");
        SCOPED_TRACE(name);
        std::shared_ptr<GuiSV> meter;
        if (c.owing)
            meter = pollMeter();
        else
            manager.addDevice(node); // nothing asked: the link owes nothing
        const auto served = [&] { return loggedIn() && (meter == nullptr || meter->isValid(SV_ASPECT_PERCENT)); };
        ASSERT_TRUE(pollUntil(served));
        const long before = accepted();
        const long givenBefore = timesLogged(given);
        const long passedOverBefore = timesLogged(passedOver);
        const long streamedBefore = sim.status()["endless_bytes"];
        const std::size_t residentBefore = kx9test::residentBytes();
        const double cpuBefore = otherThreadsCpuMs();
        const auto opened = Clock::now();
        sim.control({"endless-line", c.mode});
        ASSERT_TRUE(pollUntil([&] { return timesLogged(given) > givenBefore; }, kAnswerBound + milliseconds(5000)));
        const auto noticed = Clock::now() - opened;
        const double cpuMs = otherThreadsCpuMs() - cpuBefore;
        const long streamed = sim.status()["endless_bytes"] - streamedBefore;
        EXPECT_GE(noticed, kAnswerBound - milliseconds(200));
        EXPECT_LT(noticed, kAnswerBound + milliseconds(1500));
        if (kx9test::kResidentSizeMeaningful) {
            EXPECT_LT(kx9test::residentBytes(), residentBefore + (8u << 20)) << streamed << " bytes streamed";
        }
        EXPECT_EQ(passedOverBefore, timesLogged(passedOver)); // no line ended
        const long noticedMs = static_cast<long>(std::chrono::duration_cast<milliseconds>(noticed).count());
        RecordProperty(name + "_given_up_after_ms", std::to_string(noticedMs));
        RecordProperty(name + "_bytes_streamed", std::to_string(streamed));
        RecordProperty(name + "_link_threads_cpu_ms", std::to_string(static_cast<long>(cpuMs)));

        sim.control({"endless-line", "off"});
        ASSERT_TRUE(pollUntil([&] { return accepted() > before && served(); }, milliseconds(10000)));
        manager.stopAll();
        bindings.clear();
    }
}

// The connection itself notices a unit that is gone within the link's bound:
// keep-alive probes after a third of it idle, one a second, and a time-out
// for data the unit never acknowledges, as read back from the socket of a
// logged-in link; and every command line leaves at once.
TEST_F(LinkOnSim, TheConnectionIsSetToNoticeAGoneUnitWithinTheBound)
{
    struct Case {
        int boundMs;
        int idleS;
        int probes;
    };
    for (const Case c : {Case{6000, 2, 4}, Case{1500, 1, 1}, Case{30000, 10, 20}}) {
        SCOPED_TRACE(c.boundMs);
        LinkTimeouts timeouts;
        timeouts.answer = milliseconds(c.boundMs);
        manager.setLinkTimeouts(timeouts);
        manager.addDevice(node);
        ASSERT_TRUE(pollUntil([&] { return loggedIn(); }));
        const int fd = kx9test::tcpSocketConnectedTo(sim.address(), sim.port());
        ASSERT_GE(fd, 0);
        const auto option = [fd](int level, int name) {
            int value = -1;
            socklen_t length = sizeof value;
            EXPECT_EQ(0, ::getsockopt(fd, level, name, &value, &length)) << name;
            return value;
        };
        EXPECT_EQ(1, option(SOL_SOCKET, SO_KEEPALIVE));
        EXPECT_EQ(1, option(IPPROTO_TCP, TCP_NODELAY));
        EXPECT_EQ(c.idleS, option(IPPROTO_TCP, TCP_KEEPIDLE));
        EXPECT_EQ(1, option(IPPROTO_TCP, TCP_KEEPINTVL));
        EXPECT_EQ(c.probes, option(IPPROTO_TCP, TCP_KEEPCNT));
        EXPECT_EQ(c.boundMs, option(IPPROTO_TCP, TCP_USER_TIMEOUT));
        manager.stopAll();
    }
}

// A unit that owes nothing may be quiet for as long as it likes: after 30 s
// with nothing asked the link is still logged in on its first connection,
// under the program's own time-outs, and has not troubled the unit. (The
// one long test of the link: it waits 30 s, as a test of its own named in
// tests/device/CMakeLists.txt.)
TEST_F(LinkOnSim, AQuietUnitThatOwesNothingStaysLoggedIn)
{
    const auto threshold = connect(kThreshold);
    listen(threshold, SV_ASPECT_UNITS);
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_UNITS); }));
    pollFor(milliseconds(100)); // the answer's last bytes are in
    const std::uint64_t before = sim.receivedCount();
    pollFor(milliseconds(30000));
    EXPECT_TRUE(loggedIn());
    EXPECT_TRUE(threshold->isValid(SV_ASPECT_UNITS));
    EXPECT_EQ(1, sim.status()["accepted"]);
    EXPECT_EQ(before, sim.receivedCount());
    sim.setValue(kThreshold, "-41");
    EXPECT_TRUE(pollUntil([&] { return threshold->getValue(SV_ASPECT_UNITS).asDouble() == -41.0; }));
}

class LinkOnCrLfSim : public LinkOnSim {
protected:
    LinkOnCrLfSim() : LinkOnSim(unitOptions({"--crlf", "on", "--lc-push"})) {}
};

TEST_F(LinkOnCrLfSim, ListsWithCrLfAndAPushInside)
{
    const auto onOff = connect(kSwitch);
    listen(onOff, SV_ASPECT_STRING); // subscribed, so the unit pushes inside the list
    listen(onOff, SV_ASPECT_ENUM);
    ASSERT_TRUE(pollUntil([&] { return onOff->isValid(SV_ASPECT_STRING); }));
    ASSERT_TRUE(pollUntil([&] {
        return std::count(heard.begin(), heard.end(), kSwitch + ":5") == 1;
    }));
    std::vector<std::string> entries;
    onOff->getEnumList(entries);
    // The push is dispatched as a value and, being inside the list, kept as an entry too.
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("Off", entries[0]);
    EXPECT_EQ(0u, entries[1].rfind("set " + q(kSwitch + "\\*") + " \"On\"", 0)) << entries[1];
    EXPECT_EQ("On", entries[2]);
    EXPECT_EQ("On", onOff->getValue(SV_ASPECT_STRING).toText());
}

TEST(LinkIpc, PlaceholderLinkTriesOnceASecondAndNeverExchangesALine)
{
    ControllerManager manager;
    manager.setChangeCallback([] {});
    NetPath ipc(0);
    ipc.setNode("CrossroadsIPC");
    testing::internal::CaptureStdout();
    manager.addDevice(ipc);
    const auto start = Clock::now();
    while (Clock::now() - start < milliseconds(1800)) { // attempts at about 0 s and 1 s, the next at 2 s
        manager.poll();
        std::this_thread::sleep_for(milliseconds(5));
    }
    manager.stopAll();
    const std::string out = testing::internal::GetCapturedStdout();
    std::size_t attempts = 0;
    for (std::size_t at = out.find("connect IPC \n"); at != std::string::npos; at = out.find("connect IPC \n", at + 1))
        ++attempts;
    EXPECT_EQ(2u, attempts) << out;
    EXPECT_EQ(std::string::npos, out.find("IPC Read fail"));
}

} // namespace
