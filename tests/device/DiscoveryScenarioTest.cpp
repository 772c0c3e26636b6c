// The way a user meets a unit, end to end on loopback: discovery lists two
// units, the program logs in to one, follows one of its values through its
// own sets, a second client's sets and a restart of the unit, and stopAll
// ends every thread.

#include "tests/device/DiscoveryOnLoopback.h"

#include "device/CrossroadsConsoleDevice.h"
#include "device/GuiSVCallback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kx9test;
using namespace Crossroads;

namespace {

const std::string kThreshold = R"(\\Preset\Compressor\SV\Threshold)";

TEST_F(DiscoveryOnLoopback, DiscoverLogInFollowAValueThroughARestartAndStopEverything)
{
    SimUnit front(unitAt("127.0.0.2", "Front of house"));
    SimUnit monitors(unitAt("127.0.0.3", "Monitors"));
    manager.setChangeCallback([] {});
    const std::size_t threads = threadCount();

    // The discovery screen opens: register, stop everything, start, fill the list.
    auto owned = std::make_unique<CrossroadsConsoleDiscovery>(&manager, kFastCycle);
    CrossroadsConsoleDiscovery& discovery = *owned;
    manager.addDiscovery(std::move(owned));
    manager.stopAll();
    manager.startDiscovery("");
    setAddresses(discovery, {"127.0.0.2", "127.0.0.3"});
    ASSERT_TRUE(pollUntil([&] { return units().size() == 2; }));

    // The user picks "Monitors"; its address is the node without the backslashes.
    std::string address;
    for (const auto& [node, unit] : units()) {
        EXPECT_EQ("ktzTessalineKX9", unit.className);
        if (unit.instanceName == "Monitors")
            address = node.toString(false, true).substr(2);
    }
    ASSERT_EQ("127.0.0.3", address);
    NetPath unitPath(0);
    unitPath.parse("\\\\" + address, true);
    manager.setCredentials(unitPath, CrossroadsConsoleDevice::kDefaultUser, CrossroadsConsoleDevice::kDefaultPassword);
    manager.addDevice(unitPath);
    ASSERT_TRUE(pollUntil([&] { return manager.deviceState(unitPath) == 0; }));

    // A control binds the threshold: one subscription at the unit.
    NetPath thresholdPath(0);
    thresholdPath.parse("\\\\" + address + kThreshold.substr(1), true);
    const std::shared_ptr<GuiSV> threshold = manager.connectSV(thresholdPath, 0, 129);
    std::vector<double> heard;
    GuiSVCallback binding;
    binding.bind(threshold, [&heard](const GuiSV& sv, SV_ASPECT_TYPE) {
        heard.push_back(sv.getValue(SV_ASPECT_UNITS).asDouble());
    });
    binding.subscribe(SV_ASPECT_UNITS);
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_UNITS); }));
    const auto subscribed = [&monitors] {
        const std::string wanted = kThreshold + "\\*";
        for (const std::string& s : monitors.subscriptions()) {
            if (s.size() >= wanted.size() && s.compare(s.size() - wanted.size(), wanted.size(), wanted) == 0)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(subscribed());

    // A set from the program moves the handle only when the unit reports it.
    threshold->set(SV_ASPECT_UNITS, AC2::ZolValue(-33.0));
    EXPECT_NE(-33.0, threshold->getValue(SV_ASPECT_UNITS).asDouble());
    ASSERT_TRUE(pollUntil([&] { return threshold->getValue(SV_ASPECT_UNITS).asDouble() == -33.0; }));
    EXPECT_EQ("-33.0 dB", monitors.value(kThreshold));
    EXPECT_EQ(-33.0, heard.back());

    // Another client (a second console on the network) sets it too.
    const auto desk = monitors.loggedInClient();
    desk->sendLine("set \"" + kThreshold + "\\f\" \"-45\"");
    ASSERT_TRUE(pollUntil([&] { return threshold->getValue(SV_ASPECT_UNITS).asDouble() == -45.0; }));
    EXPECT_EQ(-45.0, heard.back());

    // The unit restarts: the link reconnects, logs in and subscribes again.
    monitors.restart();
    ASSERT_TRUE(pollUntil([&] { return manager.deviceState(unitPath) != 0; }));
    ASSERT_TRUE(pollUntil([&] { return manager.deviceState(unitPath) == 0 && subscribed(); }, milliseconds(8000)));
    ASSERT_TRUE(pollUntil([&] { return threshold->isValid(SV_ASPECT_UNITS); }));
    monitors.setValue(kThreshold, "-12");
    ASSERT_TRUE(pollUntil([&] { return threshold->getValue(SV_ASPECT_UNITS).asDouble() == -12.0; }));
    EXPECT_EQ(-12.0, heard.back());
    // Discovery kept going meanwhile.
    EXPECT_TRUE(pollUntil([&] { return units().size() == 2; }));

    // Leaving: every link and discovery thread ends, and nothing stays listed.
    binding.unsubscribeAll();
    manager.stopAll();
    EXPECT_EQ(threads, threadCount());
    EXPECT_TRUE(units().empty());
    EXPECT_EQ(1, manager.deviceState(unitPath));
    EXPECT_TRUE(wasLogged("deviceInputThread() exited."));
    manager.removeDiscovery(&discovery);
}

} // namespace
