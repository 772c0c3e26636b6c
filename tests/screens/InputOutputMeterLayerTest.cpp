// The input/output meter screen on the simulated unit: the inputs' clip
// lamps, the output limiters' threshold LEDs on both sides of a band, and
// "MuteAll" muting every output.

#include "tests/screens/ModuleScreenOnSim.h"

#include "screens/InputOutputMeterLayer.h"
#include "widgets/KX9ControlButton.h"

#include "framework/CCScale9Sprite.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kx9test;

namespace {

constexpr int kMeterScreen = 7;
const char* const kOutputs[] = {"LowLeft", "LowRight", "MidLeft", "MidRight", "HighLeft", "HighRight"};
const char* const kColours[] = {"Green", "Yellow", "Red", "Off"};

class MeterScreen : public ModuleScreenOnSim {
protected:
    InputOutputMeterLayer* meters() const { return screen<InputOutputMeterLayer>(); }

    static bool shown(const std::string& id)
    {
        auto* sprite = control<cocos2d::extension::CCScale9Sprite>(id);
        return sprite != nullptr && sprite->isVisible();
    }
    // The colours of an output's LEDs that are shown ("Red", ...).
    static std::vector<std::string> litLeds(const std::string& output)
    {
        std::vector<std::string> out;
        for (const char* colour : kColours) {
            if (shown(output + "OutputLED" + colour))
                out.push_back(colour);
        }
        return out;
    }
    // The clip lamp shown of an input ("Off", "On"; both or none are faults).
    static std::string clipLamp(const std::string& side)
    {
        const bool off = shown(side + "InputClipOff");
        const bool on = shown(side + "InputClipOn");
        return off == on ? "(both or none)" : (on ? "On" : "Off");
    }
};

TEST_F(MeterScreen, TheInputsClipValuesShowTheirLamps)
{
    open(kMeterScreen);
    ASSERT_NE(nullptr, meters());
    const std::string left = svPath("InputMeters", "LeftInputClip");
    const std::string right = svPath("InputMeters", "RightInputClip");
    EXPECT_EQ("Off", clipLamp("Left"));
    EXPECT_EQ("Off", clipLamp("Right"));

    sim.setValue(left, "On");
    ASSERT_TRUE(framesUntil([&] { return clipLamp("Left") == "On"; }));
    EXPECT_EQ("Off", clipLamp("Right"));
    sim.setValue(right, "On");
    ASSERT_TRUE(framesUntil([&] { return clipLamp("Right") == "On"; }));
    sim.setValue(left, "Off");
    ASSERT_TRUE(framesUntil([&] { return clipLamp("Left") == "Off"; }));
    EXPECT_EQ("On", clipLamp("Right"));

    // Values the unit should never send are held to off and on.
    const std::pair<int, const char*> cases[] = {{5, "On"}, {-1, "Off"}, {1, "On"}, {0, "Off"}};
    for (const auto& [clip, lamp] : cases) {
        meters()->onRightInputClip(clip);
        EXPECT_EQ(lamp, clipLamp("Right")) << clip;
    }
}

TEST_F(MeterScreen, AnOutputLimitersMeterLightsOneLedOnBothSidesOfItsBand)
{
    struct Case {
        const char* object;
        const char* left;
        const char* right;
    };
    const Case bands[] = {
        {"Low Outputs Limiter", "LowLeft", "LowRight"},
        {"Mid Outputs Limiter", "MidLeft", "MidRight"},
        {"High Outputs Limiter", "HighLeft", "HighRight"},
    };
    open(kMeterScreen);
    ASSERT_NE(nullptr, meters());
    for (const Case& band : bands) {
        SCOPED_TRACE(band.object);
        for (int reading = 0; reading <= 3; ++reading) {
            sim.setValue(svPath(band.object, "ThresholdMeter"), std::to_string(reading));
            ASSERT_TRUE(framesUntil([&] {
                return litLeds(band.left) == std::vector<std::string>{kColours[reading]};
            })) << reading;
            EXPECT_EQ(std::vector<std::string>{kColours[reading]}, litLeds(band.right)) << reading;
        }
        // The band's last reading (off) stays while the next band changes.
    }
    sim.setValue(svPath("Mid Outputs Limiter", "ThresholdMeter"), "2");
    ASSERT_TRUE(framesUntil([&] { return litLeds("MidLeft") == std::vector<std::string>{"Red"}; }));
    EXPECT_EQ(std::vector<std::string>{"Off"}, litLeds("LowLeft"));
    EXPECT_EQ(std::vector<std::string>{"Off"}, litLeds("HighRight"));

    const std::pair<int, const char*> cases[] = {{7, "Off"}, {-2, "Green"}};
    for (const auto& [reading, colour] : cases) {
        meters()->onHighThresholdMeter(reading);
        EXPECT_EQ(std::vector<std::string>{colour}, litLeds("HighLeft")) << reading;
        EXPECT_EQ(std::vector<std::string>{colour}, litLeds("HighRight")) << reading;
        EXPECT_EQ(std::vector<std::string>{"Red"}, litLeds("MidRight")) << reading;
    }
}

TEST_F(MeterScreen, MuteAllMutesEveryOutputEvenThoseAlreadyMuted)
{
    sim.setValue(svPath("OutputGains", "MidRightOutputMute"), "Muted");
    open(kMeterScreen);
    ASSERT_NE(nullptr, meters());
    ASSERT_TRUE(framesUntil([&] { return meters()->muteStates()[InputOutputMeterLayer::kMidRight]; }));
    EXPECT_FALSE(meters()->muteStates()[InputOutputMeterLayer::kLowLeft]);

    const std::uint64_t mark = sim.receivedCount();
    tap(control<KX9ControlButton>("MuteAll"));
    for (const char* output : kOutputs) {
        const std::string path = svPath("OutputGains", std::string(output) + "OutputMute");
        EXPECT_TRUE(framesUntil([&] { return sim.value(path) == "Muted"; })) << output;
    }
    // One set per output, the one already muted included.
    EXPECT_EQ(6u, receivedWith("set", mark).size());
    EXPECT_TRUE(framesUntil([&] {
        for (bool muted : meters()->muteStates()) {
            if (!muted)
                return false;
        }
        return true;
    }));

    // Only the button sends: another sender does nothing.
    const std::uint64_t again = sim.receivedCount();
    meters()->onMuteAll(meters(), cocos2d::extension::CCControlEventTouchUpInside);
    settle();
    EXPECT_TRUE(receivedWith("set", again).empty());
}

} // namespace
