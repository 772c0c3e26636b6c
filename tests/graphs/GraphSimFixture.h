#pragma once

// The graphs against the simulated unit on loopback: the unit is the current
// unit, the graphs bind through the process-wide controller manager as the
// program's do, and values reach them only when the test polls (the frame
// loop's ControllerManager::poll).

#include "tests/device/FramePoll.h"
#include "tests/graphs/GraphTestSupport.h"
#include "tests/sim/SimUnit.h"
#include "tests/widgets/BoundSetsAnswered.h"

#include "widgets/AC2GuiControl.h"
#include "widgets/ControlRegistry.h"
#include "widgets/DeviceDefinition.h"

#include "device/ControllerManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kx9test {

inline SimOptions graphUnitOptions()
{
    SimOptions options;
    options.discoveryPort = -1;
    return options;
}

class GraphsOnSim : public ::testing::Test {
protected:
    // How long the unit may take to answer; generous, as the machine may be
    // busy: a test waits this long only when it fails.
    static constexpr std::chrono::milliseconds kAnswerBound{10000};

    GraphsOnSim() : sim(graphUnitOptions())
    {
        useCommittedResources();
        manager()->setChangeCallback([] {});
        setCurrentDevice(DeviceDefinition(DeviceDefinition::kEnteredByHand, "", sim.address(),
                                          DeviceDefinition::kNoMac, ""));
    }
    ~GraphsOnSim() override
    {
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
        // Every bound value went with its graph.
        EXPECT_TRUE(AC2GuiControl::controlRegistry().empty());
        manager()->stopAll();
        setCurrentDevice(DeviceDefinition());
        cocos2d::CCFileUtils::purgeFileUtils();
    }

    static Crossroads::ControllerManager* manager() { return Crossroads::ControllerManager::instance(); }

    bool pollUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        return kx9test::pollUntil(*manager(), done, timeout);
    }
    // Every bound value has had the unit's answer: enabled (a disabled value
    // drops input) and holding a value.
    static bool allValuesKnown()
    {
        bool known = true;
        AC2GuiControl::controlRegistry().forEach(
            [&](AC2GuiControl* control) { known = known && control->isEnabled() && control->hasValue(); });
        return known;
    }

    // The numbers the unit received in "set" lines for a state variable
    // (protocol path without node, units representation), in order.
    std::vector<double> setsReceived(const std::string& svPath, std::uint64_t from = 0)
    {
        const std::string head = "set \"" + svPath + "\\f\" \"";
        std::vector<double> values;
        for (const SimUnit::LogLine& line : sim.received(from)) {
            if (line.text.compare(0, head.size(), head) == 0)
                values.push_back(std::stod(line.text.substr(head.size())));
        }
        return values;
    }
    static bool setsAnswered() { return boundSetsAnswered(*manager()); }
    // Polls until the sets made so far are answered (see boundSetsAnswered); the
    // bound only counts when the unit never answers.
    ::testing::AssertionResult waitUntilSetsAnswered()
    {
        if (pollUntil([] { return setsAnswered(); }, kAnswerBound))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "a set to the unit was still unanswered after "
                                             << kAnswerBound.count() << " ms";
    }
    // Waits until the unit has received at least `count` sets for the path
    // and every set made so far is answered, so that none arrives after the
    // values returned; a failure names what was missing.
    std::vector<double> waitForSets(const std::string& svPath, std::size_t count, std::uint64_t from = 0)
    {
        const bool done = pollUntil(
            [&] { return setsAnswered() && setsReceived(svPath, from).size() >= count; }, kAnswerBound);
        std::vector<double> values = setsReceived(svPath, from);
        if (!done)
            ADD_FAILURE() << "the unit received " << values.size() << " of " << count << " sets for " << svPath
                          << (setsAnswered() ? "" : ", and a set was still unanswered,") << " within "
                          << kAnswerBound.count() << " ms";
        return values;
    }
    // The units value the unit holds.
    double unitValue(const std::string& svPath) { return std::stod(sim.control({"value", svPath})[1]); }

    SimUnit sim;
    TestShellContext shell;
    HeadlessStage stage;
};

} // namespace kx9test
