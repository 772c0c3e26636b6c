// The controller manager without a network: its links are offline, its
// discoveries are recording stand-ins.

#include "tests/device/OfflineLink.h"

#include "device/AC2Exception.h"
#include "device/ControllerManagerDiscovery.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Crossroads;
using kx9test::fullPath;
using kx9test::nodePath;

namespace {

const std::string kThreshold = R"(\Preset\Compressor\SV\Threshold)";

std::shared_ptr<GuiSV> connect(ControllerManager& manager, const std::string& node, const std::string& path)
{
    return manager.connectSV(fullPath("\\\\" + node + path), 0, 129);
}

TEST(ControllerManager, OneLinkPerNodeOneHandlePerPath)
{
    kx9test::OfflineManager manager;
    const auto a = connect(manager, "10.0.0.1", kThreshold);
    const auto b = connect(manager, "10.0.0.1", R"(\Preset\Compressor\SV\Ratio)");
    const auto c = connect(manager, "10.0.0.1", kThreshold);
    const auto d = connect(manager, "10.0.0.2", kThreshold);
    // Four requests name two nodes, hence two links. The assertion is fatal because the next line
    // dereferences one of them.
    ASSERT_EQ(2u, manager.made.size());
    EXPECT_EQ(1, manager.device("10.0.0.1")->starts);
    // Compares pointers, not values: a and c must share one handle, while another path (b) or
    // another node (d) gets its own.
    EXPECT_EQ(a, c);
    EXPECT_NE(a, b);
    EXPECT_NE(a, d);
    manager.addDevice(nodePath("10.0.0.1")); // exists already
    EXPECT_EQ(2u, manager.made.size());
}

TEST(ControllerManager, OtherProtocolsAreRefused)
{
    kx9test::OfflineManager manager;
    // The 1 passed here is what gets the path refused; its node, object and variable are the ones
    // the other tests connect to.
    NetPath path(1);
    path.setNode("10.0.0.1").withVirtualDevice("Preset").withObject("Compressor").withStateVariable("Threshold");
    try {
        manager.connectSV(path, 0, 129);
        // FAIL() records the failure and returns from the test, so a connectSV that does not throw
        // never reaches the checks below.
        FAIL() << "no exception";
    } catch (const AC2::AC2Exception& e) {
        EXPECT_STREQ("Unknown protocol", e.what());
    }
    NetPath node(1);
    node.setNode("10.0.0.1");
    // Unlike connectSV, addDevice refuses without throwing: an exception here would escape and
    // fail the test. The empty list then shows that neither call made a link.
    manager.addDevice(node);
    EXPECT_TRUE(manager.made.empty());
}

TEST(ControllerManager, QueriesForAnUnknownNodeCreateNothing)
{
    kx9test::OfflineManager manager;
    // State 1 is also what a node reads after stopAll, so callers cannot tell a node never added
    // from one whose link was dropped.
    EXPECT_EQ(1, manager.deviceState(nodePath("10.0.0.1")));
    EXPECT_FALSE(manager.isLoggedIn(nodePath("10.0.0.1")));
    manager.setCredentials(nodePath("10.0.0.1"), "operator", "secret");
    EXPECT_TRUE(manager.made.empty());
}

TEST(ControllerManager, CredentialsReachOnlyAnExistingLink)
{
    kx9test::OfflineManager manager;
    manager.setCredentials(nodePath("10.0.0.1"), "operator", "early");
    manager.addDevice(nodePath("10.0.0.1"));
    std::string user;
    std::string password;
    manager.device("10.0.0.1")->getCredentials(user, password);
    // The credentials given before the link existed were not kept for it: the new link starts with
    // its defaults.
    EXPECT_EQ("administrator", user);
    EXPECT_EQ("lanternquiver", password);
    manager.setCredentials(nodePath("10.0.0.1"), "operator", "late");
    manager.device("10.0.0.1")->getCredentials(user, password);
    EXPECT_EQ("operator", user);
    EXPECT_EQ("late", password);
    // The login travels as one text line, which a line break would cut in two. The refusal must
    // leave the stored pair alone, so "late" is still read back afterwards.
    EXPECT_THROW(manager.setCredentials(nodePath("10.0.0.1"), "operator", "two\nlines"), AC2::AC2Exception);
    manager.device("10.0.0.1")->getCredentials(user, password);
    EXPECT_EQ("late", password);
}

// Records what the manager asks of it; publishes a unit when told to.
class RecordingDiscovery : public ControllerManagerDiscovery {
public:
    // Keeps references to the manager and the call log. The log must outlive the discovery,
    // because the destructor still writes to it.
    RecordingDiscovery(ControllerManager& manager, std::string name, std::vector<std::string>& calls)
        : manager_(manager), name_(std::move(name)), calls_(calls)
    {
    }
    ~RecordingDiscovery() override { calls_.push_back(name_ + " destroyed"); }

    void start(const std::string& address) override { calls_.push_back(name_ + " start " + address); }
    void stop() override
    {
        calls_.push_back(name_ + " stop");
        for (const auto& node : published)
            manager_.removeDiscoveredDevice(nodePath(node));
        // Forgetting the addresses makes a second stop() withdraw nothing.
        published.clear();
    }
    void publish() override
    {
        calls_.push_back(name_ + " publish");
        for (const auto& node : toPublish) {
            DiscoveredDevice unit;
            unit.className = "ktzTessalineKX9";
            unit.instanceName = name_ + " at " + node;
            unit.timeToLive = 3;
            manager_.addDiscoveredDevice(unit, nodePath(node));
            published.push_back(node);
        }
        // Each address is announced once; later polls only log the call until a test fills the
        // list again.
        toPublish.clear();
    }

    std::vector<std::string> toPublish;
    std::vector<std::string> published;

private:
    ControllerManager& manager_;
    std::string name_;
    std::vector<std::string>& calls_;
};

TEST(ControllerManager, DrivesItsDiscoveriesInRegistrationOrder)
{
    // Declared before the manager so that it is destroyed after it: the manager still owns
    // "second" at the end of the test, and that destructor appends to this log.
    std::vector<std::string> calls;
    kx9test::OfflineManager manager;
    auto first = std::make_unique<RecordingDiscovery>(manager, "first", calls);
    auto second = std::make_unique<RecordingDiscovery>(manager, "second", calls);
    // Taken before the moves below empty the unique_ptrs. Moving hands over ownership but leaves
    // the object where it is, so the views stay usable while the manager holds it.
    RecordingDiscovery* firstView = first.get();
    RecordingDiscovery* secondView = second.get();
    manager.addDiscovery(std::move(first));
    manager.addDiscovery(std::move(second));
    EXPECT_TRUE(calls.empty()); // registering starts nothing

    manager.startDiscovery("");
    firstView->toPublish = {"10.0.0.7"};
    secondView->toPublish = {"10.0.0.7", "10.0.0.8"};
    manager.poll();
    ControllerManager::DiscoveredMap units;
    // A stale entry that no discovery published. Finding two units after the copy, not three,
    // shows that the copy replaces the map's contents instead of merging into them.
    units[nodePath("192.168.1.1")] = DiscoveredDevice();
    manager.copyDiscoveredDevices(units);
    ASSERT_EQ(2u, units.size());
    EXPECT_EQ("first at 10.0.0.7", units[nodePath("10.0.0.7")].instanceName); // the first record stays
    EXPECT_EQ("second at 10.0.0.8", units[nodePath("10.0.0.8")].instanceName);

    manager.stopAll(); // stops the discoveries, which take their units back, and keeps them registered
    manager.copyDiscoveredDevices(units);
    EXPECT_TRUE(units.empty());
    manager.poll();

    manager.removeDiscovery(firstView);
    manager.removeDiscovery(firstView); // no longer registered: nothing
    manager.poll();
    // Three polls show up here: both discoveries publish in the first two, the second of which
    // follows stopAll, and only "second" in the last. Removal destroys "first" at once; "second
    // destroyed" is absent because the manager is still alive.
    EXPECT_EQ((std::vector<std::string>{"first start ", "second start ", "first publish", "second publish",
                                        "first stop", "second stop", "first publish", "second publish",
                                        "first destroyed", "second publish"}),
              calls);
}

TEST(ControllerManager, DiscoveredUnitsKeepTheirFirstRecord)
{
    kx9test::OfflineManager manager;
    DiscoveredDevice a;
    a.instanceName = "Front of house";
    DiscoveredDevice b;
    b.instanceName = "Monitors";
    manager.addDiscoveredDevice(a, nodePath("10.0.0.3"));
    manager.addDiscoveredDevice(b, nodePath("10.0.0.3"));
    ControllerManager::DiscoveredMap units;
    manager.copyDiscoveredDevices(units);
    EXPECT_EQ("Front of house", units[nodePath("10.0.0.3")].instanceName);
    // One removal is enough although two records were offered, as additions are not counted. The
    // repeated call checks that removing an absent node is harmless.
    manager.removeDiscoveredDevice(nodePath("10.0.0.3"));
    manager.removeDiscoveredDevice(nodePath("10.0.0.3"));
    manager.copyDiscoveredDevices(units);
    EXPECT_TRUE(units.empty());

    DiscoveredDevice c = a;
    c.timeToLive = 1;
    EXPECT_EQ(a, c); // the time to live does not count
    EXPECT_NE(a, b);
}

TEST(ControllerManager, StopAllForgetsTheLinksAndANewRequestMakesAFreshOne)
{
    kx9test::OfflineManager manager;
    // This handle and the old link are held to the end, so neither address can be reused and the
    // inequality checks below really compare different objects.
    const auto before = connect(manager, "10.0.0.1", kThreshold);
    const auto oldLink = manager.device("10.0.0.1");
    manager.stopAll();
    EXPECT_EQ(1, oldLink->stops);
    EXPECT_EQ(1, manager.deviceState(nodePath("10.0.0.1")));
    manager.made.clear();
    const auto after = connect(manager, "10.0.0.1", kThreshold);
    EXPECT_NE(before, after);
    EXPECT_NE(oldLink, manager.device("10.0.0.1"));
}

TEST(ControllerManager, PollProcessesLinksInNodeOrder)
{
    kx9test::OfflineManager manager;
    std::vector<std::string> order;
    manager.onProcess = [&order](const std::string& host) { order.push_back(host); };
    manager.poll(); // nothing to do
    manager.addDevice(nodePath("10.0.0.20"));
    manager.addDevice(nodePath("10.0.0.3"));
    manager.addDevice(nodePath("10.0.0.100"));
    manager.poll();
    std::vector<std::string> expected;
    for (const std::string node : {"10.0.0.20", "10.0.0.3", "10.0.0.100"})
        expected.push_back(node);
    // The expected order comes from NetPath's own comparison, not from the text or the order of
    // adding. Sorted as text the nodes would run 100, 20, 3; as numbers 3, 20, 100; the test
    // accepts whichever NetPath defines.
    std::sort(expected.begin(), expected.end(), [](const std::string& x, const std::string& y) {
        return nodePath(x) < nodePath(y);
    });
    EXPECT_EQ(expected, order);
}

TEST(ControllerManager, CallbackMayForgetEveryLinkDuringThePoll)
{
    kx9test::OfflineManager manager;
    const auto sv = connect(manager, "10.0.0.1", kThreshold);
    connect(manager, "10.0.0.2", kThreshold);
    int calls = 0;
    // Drops both links while the first one's line is being handled, so the poll must get through
    // without relying on the links it began with.
    SVCallback callback = [&](const GuiSV&, SV_ASPECT_TYPE) {
        ++calls;
        manager.stopAll();
    };
    sv->addCallback(&callback, SV_ASPECT_UNITS);
    // The suffix \f names the units aspect, the one the callback listens to. The line carries no
    // node, since it arrives on that node's own link.
    manager.device("10.0.0.1")->receiveLine("set \"\\\\Preset\\Compressor\\SV\\Threshold\\f\" \"1\"\n");
    manager.poll();
    EXPECT_EQ(1, calls);
    EXPECT_EQ(1, manager.deviceState(nodePath("10.0.0.2")));
    // The handle was given the callback's address, and the callback, declared later, is destroyed
    // first; it has to be taken off before the test ends.
    sv->removeCallback(&callback, SV_ASPECT_UNITS);
}

TEST(ControllerManager, InstanceIsOneObject)
{
    EXPECT_EQ(ControllerManager::instance(), ControllerManager::instance());
    // Needed beside the equality check, which two null pointers would also pass.
    EXPECT_NE(nullptr, ControllerManager::instance());
}

} // namespace
