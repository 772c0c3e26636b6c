// The menu bar's mini meters against the simulated unit: bound when the unit
// is subscribed, they poll every meter with "asyncget" again and again, show
// what the unit reports and fall silent when the unit is left.

#include "tests/shell/UnitSimFixture.h"

#include "shell/MenuBarLayer.h"
#include "widgets/MiniMeters.h"

#include <gtest/gtest.h>

#include <map>

using namespace kx9test;

namespace {

const std::string kLeftInput = R"(\\Preset\InputMeters\SV\LeftInput)";

class MenuBarOnSim : public UnitOnSim {
protected:
    // How often each path was polled since `from`.
    std::map<std::string, int> polls(std::uint64_t from)
    {
        std::map<std::string, int> counts;
        for (const std::string& line : received(from)) {
            if (line.rfind("asyncget ", 0) == 0)
                ++counts[line.substr(9)];
        }
        return counts;
    }
};

TEST_F(MenuBarOnSim, TheMiniMetersPollTheUnitWhileItIsSubscribed)
{
    MiniMeters* meters = scene->menuBar()->miniMeters();
    ASSERT_NE(nullptr, meters);
    EXPECT_TRUE(meters->meterValues().empty());

    const std::uint64_t mark = sim.receivedCount();
    scene->subscribeDevice();
    EXPECT_EQ(16u, meters->meterValues().size());
    // Thirteen state variables (each limiter's two lights share one), every
    // one asked again and again.
    ASSERT_TRUE(framesUntil([&] {
        const std::map<std::string, int> counts = polls(mark);
        if (counts.size() != 13)
            return false;
        for (const auto& entry : counts) {
            if (entry.second < 3)
                return false;
        }
        return true;
    }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(1u, polls(mark).count("\"" + kLeftInput + "\\f\""));

    ASSERT_TRUE(framesUntil([&] { return meters->levels()[0] == -18.f; }));
    sim.setValue(kLeftInput, "-6");
    EXPECT_TRUE(framesUntil([&] { return meters->levels()[0] == -6.f; }));

    // Leaving the unit releases them: no more polls.
    scene->unsubscribeDevice();
    EXPECT_TRUE(meters->meterValues().empty());
    framesFor(std::chrono::milliseconds(200));
    const std::uint64_t after = sim.receivedCount();
    framesFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(polls(after).empty());
}

} // namespace
