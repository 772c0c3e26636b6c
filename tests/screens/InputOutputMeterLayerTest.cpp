// The input/output meter screen on the simulated unit: its title, the eight
// level bars drawn from the unit's levels at the frames' pace while the menu
// bar's mini meters poll the same meters, on the first visit and every later
// one, the inputs' clip lamps, the output limiters' threshold LEDs on both
// sides of a band, and "MuteAll" muting every output.

#include "tests/framework/HeadlessStage.h"
#include "tests/screens/ModuleScreenOnSim.h"
#include "tests/screens/ShownTitle.h"

#include "screens/InputOutputMeterLayer.h"
#include "shell/MenuBarLayer.h"
#include "widgets/AC2Meter.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/MiniMeters.h"

#include "framework/CCRecordingBackend.h"
#include "framework/CCScale9Sprite.h"
#include "framework/CCTexture2D.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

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

TEST_F(MeterScreen, TheTitleReadsMeters)
{
    open(kMeterScreen);
    ASSERT_NE(nullptr, meters());
    EXPECT_EQ("Meters", shownTitle());
    EXPECT_STREQ("IOMeters", meters()->panelName());
}

// Logged in as the program is: the menu bar's mini meters are bound at the
// login and poll the inputs' and outputs' levels (their units) before the
// screen's bars (their percents) bind the same state variables.
class MeterScreenAfterLogin : public MeterScreen {
protected:
    struct Bar {
        const char* id;
        const char* object;
        const char* stateVariable;
    };
    static constexpr Bar kBars[] = {
        {"LeftInputMeter", "InputMeters", "LeftInput"},
        {"RightInputMeter", "InputMeters", "RightInput"},
        {"LowLeftOutputMeter", "OutputMeters", "LowLeftOutput"},
        {"LowRightOutputMeter", "OutputMeters", "LowRightOutput"},
        {"MidLeftOutputMeter", "OutputMeters", "MidLeftOutput"},
        {"MidRightOutputMeter", "OutputMeters", "MidRightOutput"},
        {"HighLeftOutputMeter", "OutputMeters", "HighLeftOutput"},
        {"HighRightOutputMeter", "OutputMeters", "HighRightOutput"},
    };
    // What the program's frames take for the unit to answer a new level.
    static constexpr int kFewFrames = 10;

    MeterScreenAfterLogin()
    {
        scene->onDeviceConnected();
        EXPECT_TRUE(framesUntil([&] {
            const MiniMeters* strip = scene->menuBar()->miniMeters();
            return scene->menuState() == MainScene::kHomeScreen && strip != nullptr &&
                   strip->levels()[0] == -18.f && strip->levels()[7] == -24.f;
        })) << "the mini meters poll before the screen is shown";
    }

    // Frames at the program's pace, 1/30 s of real time each, so that the
    // unit's answers reach the frames as they do in the program.
    static void programFrames(int count)
    {
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            SceneStage::tick();
            next += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(next);
        }
    }
    static bool programFramesUntil(int count, const std::function<bool()>& done)
    {
        for (int i = 0; i < count; ++i) {
            programFrames(1);
            if (done())
                return true;
        }
        return false;
    }

    // The part of a bar's height the last frame drew filled: the quads of its
    // fill picture above its foot, measured against the bar's height.
    static float drawnFill(const char* id)
    {
        auto* bar = control<AC2Meter>(id);
        if (bar == nullptr || bar->getFillSprite() == nullptr || bar->getFillSprite()->getTexture() == nullptr)
            return -1.f;
        const unsigned fill = bar->getFillSprite()->getTexture()->getName();
        const cocos2d::CCPoint foot = bar->convertToWorldSpace(cocos2d::CCPoint(0.f, 0.f));
        const cocos2d::CCPoint top =
            bar->convertToWorldSpace(cocos2d::CCPoint(bar->getContentSize().width, bar->getContentSize().height));
        auto* backend = HeadlessStage::backend();
        float low = top.y;
        float high = foot.y;
        for (const auto& command : backend->commands()) {
            if (command.type != cocos2d::CCRecordingBackend::Command::Type::Quad || command.texture != fill)
                continue;
            for (unsigned v = 0; v < 4; ++v) {
                const cocos2d::ccVertex2F at = backend->vertex(command.firstVertex + v).vertices;
                if (at.x < foot.x - 0.5f || at.x > top.x + 0.5f)
                    break; // another bar's
                low = std::min(low, at.y);
                high = std::max(high, at.y);
            }
        }
        return high > low ? (high - low) / (top.y - foot.y) : 0.f;
    }
    // Every bar draws its level (in dB on the unit's range of -60 to 0).
    static bool barsShow(const std::vector<float>& levels)
    {
        for (std::size_t i = 0; i < levels.size(); ++i) {
            if (std::fabs(drawnFill(kBars[i].id) - (levels[i] + 60.f) / 60.f) > 0.01f)
                return false;
        }
        return true;
    }
    void setLevels(const std::vector<float>& levels)
    {
        for (std::size_t i = 0; i < levels.size(); ++i)
            sim.setValue(svPath(kBars[i].object, kBars[i].stateVariable), std::to_string(levels[i]));
    }
    static std::string drawn()
    {
        std::string out;
        for (const Bar& bar : kBars)
            out += std::string(" ") + bar.id + "=" + std::to_string(drawnFill(bar.id));
        return out;
    }
    // The unit's polls of each bar's percent since `from`, by bar.
    std::vector<std::size_t> percentPolls(std::uint64_t from)
    {
        std::vector<std::size_t> out;
        const std::vector<std::string> lines = received(from);
        for (const Bar& bar : kBars) {
            const std::string poll = "asyncget \"" + svPath(bar.object, bar.stateVariable) + "\\%\"";
            out.push_back(static_cast<std::size_t>(std::count(lines.begin(), lines.end(), poll)));
        }
        return out;
    }
};

TEST_F(MeterScreenAfterLogin, TheBarsDrawTheUnitsLevelsAskingAtMostOncePerFrameWhileShown)
{
    open(kMeterScreen);
    ASSERT_NE(nullptr, meters());
    for (const Bar& bar : kBars)
        ASSERT_NE(nullptr, control<AC2Meter>(bar.id)) << bar.id;

    const std::vector<float> first = {-6, -12, -18, -24, -30, -36, -42, -48};
    const std::vector<float> second = {-45, -39, -33, -27, -21, -15, -9, -3};
    for (const auto* levels : {&first, &second}) {
        setLevels(*levels);
        EXPECT_TRUE(programFramesUntil(kFewFrames, [&] { return barsShow(*levels); })) << drawn();
    }

    // One reading per bar per frame at most, and the bars keep asking.
    constexpr int kFrames = 30;
    const std::uint64_t mark = sim.receivedCount();
    programFrames(kFrames);
    const std::vector<std::size_t> polls = percentPolls(mark);
    for (std::size_t i = 0; i < polls.size(); ++i) {
        EXPECT_LE(polls[i], static_cast<std::size_t>(kFrames + 1)) << kBars[i].id;
        EXPECT_GE(polls[i], 5u) << kBars[i].id;
    }

    // Gone with the screen: not one more request, while the mini meters go on.
    stage->show(MainScene::kHomeScreen);
    programFrames(3); // the answers on their way arrive
    const std::uint64_t gone = sim.receivedCount();
    programFrames(kFewFrames);
    EXPECT_EQ(std::vector<std::size_t>(polls.size(), 0u), percentPolls(gone));
    EXPECT_FALSE(receivedWith("asyncget", gone).empty()) << "the mini meters stopped polling";
}

// The unit's levels held steady, as a test tone or an output held by its
// limiter holds them: every visit of the screen draws each bar at its own
// level within a few frames, and every visit draws the same bars. From the
// second visit on the bars' handles, which the menu bar's meters keep, hold
// the levels already, and the unit's answers to the bars' polls are no news.
TEST_F(MeterScreenAfterLogin, EveryVisitDrawsEachBarAtTheUnitsSteadyLevel)
{
    const std::vector<float> levels = {-3, -9, -15, -21, -27, -33, -39, -45};
    setLevels(levels);
    ASSERT_TRUE(framesUntil([&] {
        const MiniMeters* strip = scene->menuBar()->miniMeters();
        return std::equal(levels.begin(), levels.end(), strip->levels().begin());
    })) << "the mini meters take the levels before the screen is opened";

    constexpr int kVisits = 3;
    std::vector<std::string> drawnOnVisit;
    for (int visit = 1; visit <= kVisits; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        stage->show(kMeterScreen);
        ASSERT_NE(nullptr, meters());
        EXPECT_TRUE(programFramesUntil(kFewFrames, [&] { return barsShow(levels); })) << drawn();
        programFrames(kFewFrames); // and they stay
        EXPECT_TRUE(barsShow(levels)) << drawn();
        drawnOnVisit.push_back(drawn());
        stage->show(MainScene::kHomeScreen);
        programFrames(3);
    }
    for (int visit = 2; visit <= kVisits; ++visit)
        EXPECT_EQ(drawnOnVisit[0], drawnOnVisit[static_cast<std::size_t>(visit - 1)]) << "visit " << visit;
}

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
