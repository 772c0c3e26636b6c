// The compressor and limiter screens on the simulated unit: the unit's
// threshold meter lighting exactly one of the four LEDs, the limiter of the
// menu sub-state, and the meter's polling ending with the screen.

#include "tests/screens/ModuleScreenOnSim.h"

#include "graphs/CompressorGraph.h"
#include "graphs/LimiterGraph.h"
#include "screens/CompressorLayer.h"
#include "screens/LimiterLayer.h"
#include "widgets/AC2GuiSVUnits.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/MakeControl.h"

#include "device/AC2Exception.h"
#include "framework/CCScale9Sprite.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kx9test;

namespace {

constexpr int kCompressorScreen = 14;
constexpr int kLimiterScreen = 18;
// The order carries meaning: a meter reading is used as the index, so 0 stands for green, 1 for
// yellow, 2 for red and 3 for off. Reordering the names breaks the tests that compare against
// kLeds[reading] or kLeds[subState - 1].
const char* const kLeds[] = {"ThresholdMeterGreen", "ThresholdMeterYellow", "ThresholdMeterRed", "ThresholdMeterOff"};

// Adds two observations to the simulated-unit fixture: which threshold LEDs are visible on the
// panel, and how much traffic about a given meter has reached the unit.
class DynamicsScreen : public ModuleScreenOnSim {
protected:
    // The LEDs shown, by id.
    static std::vector<std::string> litLeds()
    {
        // Names are collected in kLeds order, and a missing control counts as unlit. Comparing the
        // result with a one-element vector therefore demands that this LED is on and the other
        // three are off; with no panel at all the list is empty and the comparison fails.
        std::vector<std::string> out;
        for (const char* id : kLeds) {
            auto* led = control<cocos2d::extension::CCScale9Sprite>(id);
            if (led != nullptr && led->isVisible())
                out.push_back(id);
        }
        return out;
    }
    // Lines that read the threshold meter of `object`, since `from`.
    std::size_t meterReads(const std::string& object, std::uint64_t from)
    {
        // A line counts if it contains the meter's full path anywhere, whatever the command. Since
        // the object is part of the path, another object's meter is not counted.
        std::size_t count = 0;
        for (const std::string& line : received(from)) {
            if (line.find(svPath(object, "ThresholdMeter")) != std::string::npos)
                ++count;
        }
        return count;
    }
};

TEST_F(DynamicsScreen, TheUnitsThresholdMeterLightsExactlyOneLed)
{
    struct Screen {
        int menuState;
        int subState;
        const char* object;
    };
    const Screen screens[] = {
        {kCompressorScreen, 0, "Compressor"},
        {kLimiterScreen, 2, "Mid Outputs Limiter"},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.object);
        open(s.menuState, s.subState);
        ASSERT_NE(nullptr, scene->currentLayer());
        // The unit's reading as it polls it.
        for (int reading = 0; reading <= 3; ++reading) {
            SCOPED_TRACE("reading " + std::to_string(reading));
            // The value is set on the unit, not on the screen, so it has to travel over the link
            // first; that is why the LED is awaited over several frames instead of checked at
            // once.
            sim.setValue(svPath(s.object, "ThresholdMeter"), std::to_string(reading));
            EXPECT_TRUE(framesUntil([&] { return litLeds() == std::vector<std::string>{kLeds[reading]}; }));
        }
    }
}

TEST_F(DynamicsScreen, AReadingAlreadyHeldForTheMeterIsShownAtOnceAndStays)
{
    // Another part of the program follows the same meter, so the link holds
    // its reading before the screen binds it.
    sim.setValue(svPath("Compressor", "ThresholdMeter"), "2");
    // Starts at a value the unit is not given here, so the wait for 2 cannot pass before a reading
    // has arrived. It is declared before the control that writes to it and so outlives it.
    int held = -1;
    Crossroads::NetPath path(0);
    path.setNode(currentNodePath()).withVirtualDevice("Preset").withObject("Compressor").withStateVariable(
        "ThresholdMeter");
    const auto other = makeControl<AC2GuiSVUnits<int>>(manager(), path, &held, 2);
    ASSERT_TRUE(framesUntil([&] { return held == 2; }));

    // The first check follows with no frames run in between, so a screen that waited for its own
    // first poll would fail it.
    stage->show(kCompressorScreen);
    EXPECT_EQ(std::vector<std::string>{"ThresholdMeterRed"}, litLeds());
    framesFor(std::chrono::milliseconds(300)); // further polls of the same reading
    EXPECT_EQ(std::vector<std::string>{"ThresholdMeterRed"}, litLeds());
}

TEST_F(DynamicsScreen, ReadingsOutsideTheMeterAreHeldToItsEnds)
{
    open(kCompressorScreen);
    auto* compressor = screen<CompressorLayer>();
    ASSERT_NE(nullptr, compressor);
    // Readings below 0 land on the first LED and those above 3 on the last: -1 gives green, 7
    // gives off. Each case expects a different LED from the one before, so a call that changed
    // nothing would be noticed.
    const std::pair<int, const char*> cases[] = {{-1, "ThresholdMeterGreen"}, {7, "ThresholdMeterOff"},
                                                 {2, "ThresholdMeterRed"},    {-100, "ThresholdMeterGreen"}};
    for (const auto& [reading, lit] : cases) {
        // Called directly and checked without running frames, so no polled reading can replace the
        // value under test.
        compressor->onThresholdMeter(reading);
        EXPECT_EQ(std::vector<std::string>{lit}, litLeds()) << reading;
    }
}

TEST_F(DynamicsScreen, TheLimiterOfTheSubStateDrivesTheScreen)
{
    struct Case {
        int subState;
        const char* title;
        const char* object;
    };
    const Case cases[] = {
        {1, "Limiter High Output", "High Outputs Limiter"},
        {2, "Limiter Mid Output", "Mid Outputs Limiter"},
        {3, "Limiter Low Output", "Low Outputs Limiter"},
    };
    // Every limiter reads another level, so the LED tells which one is shown.
    sim.setValue(svPath("High Outputs Limiter", "ThresholdMeter"), "0");
    sim.setValue(svPath("Mid Outputs Limiter", "ThresholdMeter"), "1");
    sim.setValue(svPath("Low Outputs Limiter", "ThresholdMeter"), "2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        open(kLimiterScreen, c.subState);
        auto* limiter = screen<LimiterLayer>();
        ASSERT_NE(nullptr, limiter);
        EXPECT_STREQ(c.title, limiter->title());
        EXPECT_STREQ(c.title, control<cocos2d::CCLabelBMFont>("title")->getString());
        EXPECT_EQ(c.object, limiter->objectName());
        ASSERT_NE(nullptr, limiter->thresholdMeter().control());
        EXPECT_EQ(svPath(c.object, "ThresholdMeter"),
                  limiter->thresholdMeter().control()->getControlSV()->getPath().toString(false, false));
        EXPECT_EQ(svPath(c.object, "Limiter"), boundTo("OnOffButton"));
        // Sub-state 3 shows the low limiter, whose meter was set to 2, and kLeds[3 - 1] is red.
        // The LED of another limiter's level would not match.
        EXPECT_TRUE(framesUntil([&] { return litLeds() == std::vector<std::string>{kLeds[c.subState - 1]}; }));
    }
}

TEST_F(DynamicsScreen, TheGraphsFollowTheScreensObject)
{
    open(kCompressorScreen);
    auto* compressorGraph = control<CompressorGraph>("graph");
    ASSERT_NE(nullptr, compressorGraph);
    sim.setValue(svPath("Compressor", "Threshold"), "-30");
    sim.setValue(svPath("Compressor", "Softlane"), "5");
    // The two values are separate state variables and may arrive in different frames, so both are
    // awaited together.
    EXPECT_TRUE(framesUntil([&] { return compressorGraph->threshold == -30.f && compressorGraph->softlane == 5; }));
    EXPECT_FLOAT_EQ(4.f, compressorGraph->ratio);

    // Each limiter has its own knee, so the graph shows which one it follows.
    sim.setValue(svPath("High Outputs Limiter", "Softlane"), "1");
    sim.setValue(svPath("Mid Outputs Limiter", "Softlane"), "4");
    sim.setValue(svPath("Low Outputs Limiter", "Softlane"), "9");
    // The leading 0 is a filler that lets the sub-state, 1 to 3, index the table directly.
    const int knees[] = {0, 1, 4, 9};
    for (int subState = 1; subState <= 3; ++subState) {
        SCOPED_TRACE("sub-state " + std::to_string(subState));
        open(kLimiterScreen, subState);
        // Looked up again after each open, because the graph belongs to the screen just built.
        auto* limiterGraph = control<LimiterGraph>("graph");
        ASSERT_NE(nullptr, limiterGraph);
        EXPECT_TRUE(framesUntil([&] { return limiterGraph->softlane == knees[subState]; }));
    }
    // The threshold slider of the panel moves the same limiter.
    EXPECT_EQ(svPath("Low Outputs Limiter", "Threshold"), boundTo("ThresholdSlider"));
}

TEST_F(DynamicsScreen, ALimiterSubStateThatNamesNoLimiterBuildsNoScreen)
{
    // These are the values just outside the valid range of 1 to 3.
    for (int subState : {0, 4}) {
        SCOPED_TRACE("sub-state " + std::to_string(subState));
        open(kLimiterScreen, subState);
        EXPECT_EQ(nullptr, scene->currentLayer());
        // The scene has no layer to ask, so one is created by hand while the scene still holds the
        // bad sub-state. Its title falls back to the high output's, whereas asking for the object
        // name fails.
        LimiterLayer* probe = LimiterLayer::create();
        ASSERT_NE(nullptr, probe);
        EXPECT_STREQ("Limiter High Output", probe->title());
        expectFailure("Unknown limiter layer menu sub state", [&] { probe->objectName(); });
    }
    // A valid sub-state must still build its screen after the two failed attempts.
    open(kLimiterScreen, 1);
    EXPECT_NE(nullptr, screen<LimiterLayer>());
}

TEST_F(DynamicsScreen, LeavingAScreenEndsTheMetersPolling)
{
    const std::pair<int, const char*> screens[] = {{kCompressorScreen, "Compressor"},
                                                   {kLimiterScreen, "Low Outputs Limiter"}};
    for (const auto& [menuState, object] : screens) {
        SCOPED_TRACE(object);
        open(menuState, 3);
        std::uint64_t mark = sim.receivedCount();
        framesFor(std::chrono::milliseconds(300));
        // Proves that polling was running while the screen was up; without it, the zero expected
        // below could pass on a meter that was never read.
        EXPECT_GT(meterReads(object, mark), 0u);

        stage->show(MainScene::kHomeScreen);
        framesFor(std::chrono::milliseconds(100)); // a read under way
        // The mark is taken anew after the pause, so reads already on their way when the screen
        // closed are not counted.
        mark = sim.receivedCount();
        framesFor(std::chrono::milliseconds(300));
        EXPECT_EQ(0u, meterReads(object, mark));
    }
}

} // namespace
