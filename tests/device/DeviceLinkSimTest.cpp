// The device link against the simulated unit on loopback: login, every
// command, held-back sets, polling, lists, pushes and reconnection, with the
// manager polled the way the program's frame loop polls it.

#include "tests/device/FramePoll.h"
#include "tests/device/OfflineLink.h"
#include "tests/sim/SimUnit.h"

#include "device/ControllerManager.h"
#include "device/GuiSVCallback.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    bool wasLogged(const std::string& text)
    {
        const std::lock_guard<std::mutex> guard(logMutex);
        return std::find(logged.begin(), logged.end(), text) != logged.end();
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

    sim.control({"drop"});
    // The poll after the drop resets the handles.
    ASSERT_TRUE(pollUntil([&] { return !threshold->isValid(SV_ASPECT_UNITS); }));
    const auto dropped = Clock::now();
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

class LinkOnClosingSim : public LinkOnSim {
protected:
    LinkOnClosingSim() : LinkOnSim(unitOptions({"--close-after-greeting"})) {}
};

TEST_F(LinkOnClosingSim, UnitClosingAfterTheGreetingEndsTheLinkForGood)
{
    manager.addDevice(node);
    ASSERT_TRUE(pollUntil([&] { return wasLogged("deviceInputThread() exited.\n"); }));
    pollFor(milliseconds(1200));
    EXPECT_EQ(1, manager.deviceState(node));
    EXPECT_EQ(1, sim.status()["accepted"]); // no further attempt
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
