#pragma once

// The controls' tests against the simulated unit: kx9-sim on a loopback
// address of its own, the process-wide controller manager (the mini meters
// and the microphone map reach it themselves) with the program's empty change
// callback, the unit as the current unit, the headless stage with the
// program's resources, and readers of the lines the unit received.

#include "tests/device/FramePoll.h"
#include "tests/sim/SimUnit.h"
#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/WidgetStage.h"

#include "widgets/AC2GuiControl.h"
#include "widgets/ControlRegistry.h"
#include "widgets/DeviceDefinition.h"

#include "device/ControllerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace kx9test {

class ControlsOnSim : public ::testing::Test {
protected:
    ControlsOnSim() : sim(options())
    {
        manager->setChangeCallback([] {});
        setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 Sim", sim.address(),
                                          DeviceDefinition::kNoMac, "2.1.4"));
    }
    ~ControlsOnSim() override
    {
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
        EXPECT_TRUE(AC2GuiControl::controlRegistry().empty());
        manager->stopAll();
        setCurrentDevice(DeviceDefinition());
    }

    static SimOptions options()
    {
        SimOptions o;
        o.discoveryPort = -1;
        return o;
    }

    Crossroads::NetPath path(const std::string& protocolPath) const { return onNode(sim.address(), protocolPath); }

    bool pollUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        return kx9test::pollUntil(*manager, done, timeout);
    }
    // Frames of the program: the manager's poll, then the stage's tick.
    void frames(int count, float dt = 1.f / 30.f)
    {
        for (int i = 0; i < count; ++i) {
            manager->poll();
            HeadlessStage::tick(dt);
        }
    }

    Lines received(std::uint64_t from = 0)
    {
        Lines out;
        for (const auto& line : sim.received(from))
            out.push_back(line.text);
        return out;
    }
    std::size_t count(const std::string& line, std::uint64_t from = 0)
    {
        const Lines lines = received(from);
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    bool unitGets(const std::string& line, std::uint64_t from = 0)
    {
        return sim.waitForLine(line, std::chrono::milliseconds(3000), from).has_value();
    }
    // Everything the link sent before it has reached the unit once this
    // line has: a "get" of a step the tests never bind.
    std::string marker()
    {
        const std::string attack = R"(\\Preset\Compressor\SV\Attack)";
        markerHandle = manager->connectSV(path(attack), 0, 129);
        markerHandle->get(Crossroads::SV_ASPECT_STEP);
        return protocolLine("get", attack + "\\step");
    }
    // The lines after `from` up to the marker, without it.
    Lines receivedUpToMarker(std::uint64_t from)
    {
        const std::string end = marker();
        EXPECT_TRUE(unitGets(end, from));
        Lines lines = received(from);
        lines.erase(std::find(lines.begin(), lines.end(), end), lines.end());
        return lines;
    }

    ProgramResources resources;
    SimUnit sim;
    Crossroads::ControllerManager* const manager = Crossroads::ControllerManager::instance();
    std::shared_ptr<Crossroads::GuiSV> markerHandle;
    HeadlessStage stage;
};

} // namespace kx9test
