// Bound controls against the simulated unit: the exact lines a touch or a
// drag sends (read from the unit's log of received lines), the look that
// follows only the unit's answer, the mini meters' polling and drawing, the
// microphone map following the unit, and the value labels through numbers
// that are not finite.

#include "tests/widgets/SimStage.h"

#include "widgets/AC2Button.h"
#include "widgets/AC2ButtonBump.h"
#include "widgets/AC2CompRatioSlider.h"
#include "widgets/AC2HWLFilterModeBMFloat.h"
#include "widgets/AC2LabelBMString.h"
#include "widgets/AC2LabelString.h"
#include "widgets/AC2Slider.h"
#include "widgets/MicMap.h"
#include "widgets/MiniMeters.h"
#include "widgets/ShellContext.h"
#include "widgets/UnitValue.h"

#include "framework/CCLabelProtocol.h"

#include <array>
#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

USING_NS_CC;
USING_NS_CC_EXT;
using namespace kx9test;

namespace {

const std::string kCompressorOn = R"(\\Preset\Compressor\SV\Compressor)";
const std::string kCompThreshold = R"(\\Preset\Compressor\SV\Threshold)";
const std::string kCompRatio = R"(\\Preset\Compressor\SV\Ratio)";

class ButtonsOnSim : public ControlsOnSim {
protected:
    template <class Button>
    Button* place(Button* button, float x)
    {
        button->setPreferredSize(CCSize(100, 40));
        button->setPosition(CCPoint(x, 300));
        stage.scene()->addChild(button);
        return button;
    }
    static CCLabelBMFont* label(const char* text) { return CCLabelBMFont::create(text, "Fonts/HelNeue22.fnt"); }
    static CCScale9Sprite* background() { return CCScale9Sprite::create("Common/Button.png"); }
    static void tap(float x)
    {
        pressAt(x, 300);
        releaseAt(x, 300);
    }
};

TEST_F(ButtonsOnSim, ToggleSendsTheOtherValueAndFollowsTheUnit)
{
    AC2Button* toggle = place(AC2Button::create(label("Comp"), background(), manager, path(kCompressorOn), 0.0, 1.0),
                              200);
    ASSERT_NE(nullptr, toggle);
    ASSERT_TRUE(pollUntil([&] { return toggle->hasValue(); }));
    EXPECT_TRUE(toggle->isOn()); // the unit starts with the compressor on

    std::uint64_t mark = sim.receivedCount();
    tap(200);
    EXPECT_EQ(Lines{protocolLine("set", kCompressorOn + "\\f", {"0"})}, receivedUpToMarker(mark));
    ASSERT_TRUE(pollUntil([&] { return !toggle->isOn(); }));
    EXPECT_EQ("Off", sim.value(kCompressorOn));
    EXPECT_FALSE(toggle->isHighlighted());

    mark = sim.receivedCount();
    tap(200);
    EXPECT_EQ(Lines{protocolLine("set", kCompressorOn + "\\f", {"1"})}, receivedUpToMarker(mark));
    ASSERT_TRUE(pollUntil([&] { return toggle->isOn(); }));
    EXPECT_TRUE(toggle->isHighlighted());
    EXPECT_EQ("On", sim.value(kCompressorOn));
}

TEST_F(ButtonsOnSim, BumpButtonsMoveTheUnitByTheirSteps)
{
    AC2ButtonBump* down =
        place(AC2ButtonBump::create(label("-"), background(), manager, path(kCompThreshold), -2.0), 200);
    AC2ButtonBump* up = place(AC2ButtonBump::create(label("+"), background(), manager, path(kCompThreshold), 3.0), 500);
    ASSERT_TRUE(pollUntil([&] { return down->hasValue() && up->hasValue(); }));

    const std::uint64_t mark = sim.receivedCount();
    tap(200);
    tap(500);
    EXPECT_EQ((Lines{protocolLine("bump", kCompThreshold + "\\step", {"-2"}),
                     protocolLine("bump", kCompThreshold + "\\step", {"3"})}),
              receivedUpToMarker(mark));
    // Steps of 0.5 dB from -20 dB: down by 1 dB, then up by 1.5 dB.
    EXPECT_EQ("-19.5 dB", sim.value(kCompThreshold));
}


class SlidersOnSim : public ControlsOnSim {
protected:
    template <class Slider>
    Slider* place(Slider* slider)
    {
        EXPECT_NE(nullptr, slider);
        slider->setSliderSize(CCSize(200, 24));
        slider->setAnchorPoint(CCPoint(0.5f, 0.5f));
        slider->setPosition(CCPoint(400, 300));
        stage.scene()->addChild(slider);
        return slider;
    }
    static CCPoint at(KX9Slider* slider, float x)
    {
        return slider->convertToWorldSpace(CCPoint(x, slider->getThumbSprite()->getPositionY()));
    }
    static float thumbX(KX9Slider* slider) { return slider->getThumbSprite()->getPositionX(); }
};

TEST_F(SlidersOnSim, DragSendsThePositionsAndOnlyTheUnitsAnswersMoveTheKnob)
{
    AC2Slider* slider = place(AC2Slider::create("Common/SliderBG.png", "Common/SliderProgress.png",
                                                "Common/SliderKnob.png", nullptr, manager, path(kCompThreshold), 0.f,
                                                100.f));
    ASSERT_TRUE(pollUntil([&] { return slider->hasValue(); }));
    const float start = 2.f / 3.f * 200.f; // -20 dB of -60 to 0
    EXPECT_FLOAT_EQ(start, thumbX(slider));
    sim.control({"setr", "hold"}); // the unit sits on its answers until released

    const std::uint64_t mark = sim.receivedCount();
    CCPoint p = at(slider, 120);
    pressAt(p.x, p.y);
    p = at(slider, 150);
    dragTo(p.x, p.y);
    p = at(slider, 50);
    dragTo(p.x, p.y);
    releaseAt(p.x, p.y);
    // The moves after the first wait for its answer.
    EXPECT_EQ(Lines{protocolLine("set", kCompThreshold + "\\%", {"60"})}, receivedUpToMarker(mark));
    EXPECT_FLOAT_EQ(start, thumbX(slider)); // no move of its own
    // The unit reports its new value to its subscribers: now the knob moves.
    ASSERT_TRUE(pollUntil([&] { return slider->getValue() == 60.f; }));
    EXPECT_FLOAT_EQ(120.f, thumbX(slider));

    // The answer releases the newest move held back, and the unit's report of it moves the knob.
    sim.control({"setr", "normal"});
    EXPECT_EQ("1", sim.control({"release"}).at(0));
    const std::string last = protocolLine("set", kCompThreshold + "\\%", {"25"});
    ASSERT_TRUE(pollUntil([&] { return count(last, mark) == 1 && slider->getValue() == 25.f; }));
    EXPECT_FLOAT_EQ(50.f, thumbX(slider));
    EXPECT_EQ("-45.0 dB", sim.value(kCompThreshold));
    EXPECT_EQ(0u, count(protocolLine("set", kCompThreshold + "\\%", {"75"}), mark));
}

TEST_F(SlidersOnSim, RatioSliderSendsOnlyDetentValues)
{
    AC2CompRatioSlider* slider = place(AC2CompRatioSlider::create(
        "Common/SliderBG.png", "Common/SliderProgress.png", "Common/SliderKnob.png", nullptr, manager,
        path(kCompRatio), 0.f, 100.f));
    // The unit's 4:1 is 15.79 % of its 1 to 20 range: detent 32 (20:1 in the table) is the first to reach it.
    ASSERT_TRUE(pollUntil([&] { return slider->hasValue(); }));
    EXPECT_NEAR(32.f / 37.f * 200.f, thumbX(slider), 0.01f);

    const std::uint64_t mark = sim.receivedCount();
    CCPoint p = at(slider, thumbX(slider));
    pressAt(p.x, p.y);
    ASSERT_TRUE(unitGets(protocolLine("set", kCompRatio + "\\%", {"19.191919"}), mark));
    ASSERT_TRUE(pollUntil([&] { return sim.value(kCompRatio) != "4.0:1"; }));
    pollUntil([] { return false; }, std::chrono::milliseconds(100)); // the answers
    p = at(slider, 100); // half way: 18.5 + 0.5 gives detent 19
    dragTo(p.x, p.y);
    const std::string detent19 = protocolLine("set", kCompRatio + "\\%", {"2.828283"});
    ASSERT_TRUE(unitGets(detent19, mark));
    ASSERT_TRUE(pollUntil([&] { return std::abs(thumbX(slider) - 19.f / 37.f * 200.f) < 0.01f; }));
    releaseAt(p.x, p.y); // once more, the detent under the thumb
    ASSERT_TRUE(pollUntil([&] { return count(detent19, mark) == 2; }));
    for (const std::string& line : receivedUpToMarker(mark)) {
        if (line.rfind("set ", 0) != 0)
            continue;
        const std::string value = line.substr(line.rfind(' ') + 2, line.size() - line.rfind(' ') - 3);
        const float sent = std::stof(value);
        const auto& table = AC2CompRatioSlider::ratioTable();
        EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](float v) { return std::abs(v - sent) < 1e-5f; }))
            << line;
    }
}

// The path of a meter or mute of the strip, without node.
std::string stripPath(const char* object, const char* stateVariable)
{
    return std::string("\\\\Preset\\") + object + "\\SV\\" + stateVariable;
}

class MiniMetersOnSim : public ControlsOnSim {
protected:
    MiniMeters* placeStrip()
    {
        MiniMeters* strip = MiniMeters::create();
        stage.scene()->addChild(strip);
        return strip;
    }
    // The 13 polled paths in the order of one round.
    static std::vector<std::string> roundOrder()
    {
        return {stripPath("InputMeters", "LeftInput"),         stripPath("InputMeters", "RightInput"),
                stripPath("InputMeters", "LeftInputClip"),     stripPath("InputMeters", "RightInputClip"),
                stripPath("OutputMeters", "LowLeftOutput"),    stripPath("OutputMeters", "LowRightOutput"),
                stripPath("Low Outputs Limiter", "ThresholdMeter"), stripPath("OutputMeters", "MidLeftOutput"),
                stripPath("OutputMeters", "MidRightOutput"),   stripPath("Mid Outputs Limiter", "ThresholdMeter"),
                stripPath("OutputMeters", "HighLeftOutput"),   stripPath("OutputMeters", "HighRightOutput"),
                stripPath("High Outputs Limiter", "ThresholdMeter")};
    }
    Lines asyncgets(std::uint64_t from)
    {
        Lines out;
        for (const std::string& line : received(from))
            if (line.rfind("asyncget ", 0) == 0)
                out.push_back(line);
        return out;
    }
    static std::string poll(const std::string& svPath) { return protocolLine("asyncget", svPath + "\\f"); }

    // The solid rectangles of one frame, in drawing order: (x0, y0, x1, y1) and colour.
    struct Rect {
        float x0, y0, x1, y1;
        ccColor4F colour;
    };
    static std::vector<Rect> drawnRects()
    {
        HeadlessStage::tick(); // draws; the manager is not polled, so no reading changes meanwhile
        std::vector<Rect> out;
        auto* backend = HeadlessStage::backend();
        for (const auto& command : backend->commands()) {
            if (command.type != CCRecordingBackend::Command::Type::Primitive ||
                command.mode != CCPrimitiveMode::TriangleFan || command.vertexCount != 4)
                continue;
            const ccVertex2F a = backend->vertex(command.firstVertex).vertices;
            const ccVertex2F c = backend->vertex(command.firstVertex + 2).vertices;
            out.push_back(Rect{a.x, a.y, c.x, c.y, command.color});
        }
        return out;
    }
    static void expectColour(const ccColor4F& actual, int r, int g, int b, float a, const std::string& what)
    {
        EXPECT_NEAR(r / 255.f, actual.r, 1e-4f) << what;
        EXPECT_NEAR(g / 255.f, actual.g, 1e-4f) << what;
        EXPECT_NEAR(b / 255.f, actual.b, 1e-4f) << what;
        EXPECT_NEAR(a, actual.a, 1e-4f) << what;
    }
    // A reading as the binding delivers it, without waiting for the unit.
    static void reading(MiniMeters* strip, int listPosition, float value)
    {
        strip->meterValues()[static_cast<std::size_t>(listPosition)]->setValue(value);
    }
};

TEST_F(MiniMetersOnSim, PollsEveryEighthOfASecondOncePerStateVariableAndSubscribesTheMutes)
{
    MiniMeters* strip = placeStrip();
    std::uint64_t mark = sim.receivedCount();
    frames(8); // unbound: nothing to ask
    strip->bindMeters();
    EXPECT_EQ(16u, strip->meterValues().size());
    EXPECT_EQ(6u, strip->muteValues().size());
    EXPECT_EQ(22u, AC2GuiControl::controlRegistry().size());
    Lines subscriptions;
    for (const char* mute : {"LowLeftOutputMute", "LowRightOutputMute", "MidLeftOutputMute", "MidRightOutputMute",
                             "HighLeftOutputMute", "HighRightOutputMute"})
        subscriptions.push_back(protocolLine("sub", stripPath("OutputGains", mute) + "\\*"));
    Lines afterBind = receivedUpToMarker(mark);
    afterBind.erase(std::remove(afterBind.begin(), afterBind.end(), "connect administrator lanternquiver"),
                    afterBind.end());
    EXPECT_EQ(subscriptions, afterBind); // the meters wait for the first round
    ASSERT_TRUE(pollUntil([&] { return strip->muteValues().back()->hasValue(); }));

    // The answers wait: three rounds ask each state variable once.
    sim.control({"delay", "600"});
    mark = sim.receivedCount();
    frames(3);
    EXPECT_TRUE(asyncgets(mark).empty()) << "the first round comes after 0.125 s";
    frames(1);
    frames(8);
    Lines round;
    for (const std::string& svPath : roundOrder())
        round.push_back(poll(svPath));
    const Lines firstRounds = [&] {
        receivedUpToMarker(mark);
        return asyncgets(mark);
    }();
    EXPECT_EQ(round, firstRounds);

    // Once answered, the readings are stored and the next round asks again.
    ASSERT_TRUE(pollUntil(
        [&] {
            HeadlessStage::tick();
            return strip->levels()[0] == -18.f && strip->levels()[15] == 3.f;
        },
        std::chrono::milliseconds(4000)));
    sim.control({"delay", "0"});
    const std::array<float, 16> expected = {-18, -18, -24, -24, -24, -24, -24, -24, 0, 0, 3, 3, 3, 3, 3, 3};
    EXPECT_EQ(expected, strip->levels());
    mark = sim.receivedCount();
    ASSERT_TRUE(pollUntil([&] {
        frames(1);
        return count(poll(roundOrder().back()), mark) > 0 && count(poll(roundOrder().front()), mark) > 0;
    }));
}

TEST_F(MiniMetersOnSim, DrawsTheUnitsReadingsMutesAndLights)
{
    MiniMeters* strip = placeStrip();
    sim.setValue(stripPath("InputMeters", "LeftInput"), "-40");
    sim.setValue(stripPath("InputMeters", "RightInput"), "0");
    sim.setValue(stripPath("InputMeters", "LeftInputClip"), "On");
    sim.setValue(stripPath("OutputGains", "LowLeftOutputMute"), "Muted");
    sim.setValue(stripPath("Low Outputs Limiter", "ThresholdMeter"), "2");
    sim.setValue(stripPath("Mid Outputs Limiter", "ThresholdMeter"), "1");
    sim.setValue(stripPath("High Outputs Limiter", "ThresholdMeter"), "0");
    strip->bindMeters();
    ASSERT_TRUE(pollUntil(
        [&] {
            frames(1);
            return strip->levels()[1] == 0.f && strip->levels()[14] == 0.f && strip->mutes()[0] == 1;
        },
        std::chrono::milliseconds(4000)));

    const std::vector<Rect> rects = drawnRects();
    ASSERT_EQ(16u, rects.size());
    const Rect& left = rects[0]; // -40: a sliver of 1/30
    EXPECT_FLOAT_EQ(12.f, left.x0);
    EXPECT_FLOAT_EQ(16.f, left.y0);
    EXPECT_FLOAT_EQ(18.f, left.x1);
    EXPECT_FLOAT_EQ(16.f + 40.f / 30.f, left.y1);
    expectColour(left.colour, 0, 255, 18, 1.f, "left input");
    EXPECT_FLOAT_EQ(56.f, rects[1].y1); // 0: full and red
    expectColour(rects[1].colour, 255, 51, 0, 1.f, "right input");
    EXPECT_FLOAT_EQ(56.f, rects[2].y1); // muted: full and grey
    expectColour(rects[2].colour, 117, 117, 117, 1.f, "muted low left");
    EXPECT_FLOAT_EQ(48.f, rects[2].x0);
    EXPECT_FLOAT_EQ(16.f + 40.f * (-24.f / 30.f + 1.f), rects[3].y1);
    expectColour(rects[8].colour, 255, 51, 0, 1.f, "left clip");
    EXPECT_FLOAT_EQ(61.f, rects[8].y0);
    EXPECT_FLOAT_EQ(67.f, rects[8].y1);
    expectColour(rects[9].colour, 0, 0, 0, 1.f, "right clip");
    EXPECT_FLOAT_EQ(22.f, rects[9].x0);
    // Both lights of a pair read the pair's limiter.
    for (int light : {10, 11})
        expectColour(rects[static_cast<std::size_t>(light)].colour, 255, 51, 0, 1.f, "low limiter");
    for (int light : {12, 13})
        expectColour(rects[static_cast<std::size_t>(light)].colour, 255, 210, 0, 1.f, "mid limiter");
    for (int light : {14, 15})
        expectColour(rects[static_cast<std::size_t>(light)].colour, 0, 255, 18, 1.f, "high limiter");
    EXPECT_FLOAT_EQ(112.f, rects[15].x0);
}

TEST_F(MiniMetersOnSim, LevelBarsClipLightsAndLimiterLightsFollowTheirThresholds)
{
    MiniMeters* strip = placeStrip();
    strip->bindMeters();
    ASSERT_TRUE(pollUntil([&] {
        frames(1);
        return strip->meterValues()[0]->hasValue() && strip->muteValues()[0]->hasValue() &&
               strip->meterValues()[2]->hasValue() && strip->meterValues()[6]->hasValue();
    }, std::chrono::milliseconds(4000)));

    struct Bar {
        float level;
        float top;
        int r, g, b;
    };
    for (const Bar c : {Bar{-60.f, 16.f, 0, 255, 18}, Bar{-40.f, 16.f + 40.f / 30.f, 0, 255, 18},
                        Bar{-29.f, 16.f + 40.f / 30.f, 0, 255, 18}, Bar{0.f, 56.f, 255, 51, 0},
                        Bar{3.f, 60.f, 255, 51, 0}, Bar{-1.5f, 16.f + 40.f * 0.95f, 255, 210, 0},
                        Bar{-1.4f, 16.f + 40.f * (1.f - 1.4f / 30.f), 255, 51, 0},
                        Bar{-3.f, 52.f, 0, 255, 18}, Bar{-2.9f, 16.f + 40.f * (1.f - 2.9f / 30.f), 255, 210, 0}}) {
        reading(strip, 0, c.level);
        const Rect bar = drawnRects()[0];
        EXPECT_NEAR(c.top, bar.y1, 1e-4f) << c.level;
        expectColour(bar.colour, c.r, c.g, c.b, 1.f, "level " + std::to_string(c.level));
    }

    // Low left output (list position 4, meter 2) and its mute.
    reading(strip, 4, -60.f);
    strip->muteValues()[0]->setValue(1.f);
    EXPECT_FLOAT_EQ(56.f, drawnRects()[2].y1);
    expectColour(drawnRects()[2].colour, 117, 117, 117, 1.f, "muted");
    strip->muteValues()[0]->setValue(2.f); // only 1 mutes
    EXPECT_FLOAT_EQ(16.f, drawnRects()[2].y1);

    reading(strip, 2, 0.5f); // left clip light
    expectColour(drawnRects()[8].colour, 0, 0, 0, 1.f, "clip 0.5");
    reading(strip, 2, 1.f);
    expectColour(drawnRects()[8].colour, 255, 51, 0, 1.f, "clip 1");

    struct Light {
        float value;
        int r, g, b;
        float a;
    };
    for (const Light c : {Light{0.f, 0, 255, 18, 1.f}, Light{1.f, 255, 210, 0, 1.f}, Light{2.f, 255, 51, 0, 1.f},
                          Light{3.f, 0, 255, 18, 0.f}, Light{-1.f, 0, 255, 18, 0.f}}) {
        reading(strip, 6, c.value); // the first light of the low pair (meter 10)
        expectColour(drawnRects()[10].colour, c.r, c.g, c.b, c.a, "limiter " + std::to_string(c.value));
    }
}

// In the menu bar the strip sits 70 points below the screen's top edge: a
// level bar has no upper clamp, but one far above any meter's stops at that
// edge; what fits is drawn as it reads.
TEST_F(MiniMetersOnSim, AFarLevelStopsAtTheScreensTopEdge)
{
    MiniMeters* strip = placeStrip();
    strip->setPosition(CCPoint(896.f, 698.f));
    strip->bindMeters();
    ASSERT_TRUE(pollUntil([&] {
        frames(1);
        return strip->meterValues()[0]->hasValue();
    }, std::chrono::milliseconds(4000)));
    struct Bar {
        float level;
        float top; // on the screen
    };
    for (const Bar c : {Bar{3.f, 698.f + 60.f}, Bar{10.f, 698.f + 16.f + 40.f * (10.f / 30.f + 1.f)},
                        Bar{20.f, 768.f}, Bar{150000.f, 768.f}, Bar{3e9f, 768.f}, Bar{1e30f, 768.f},
                        Bar{3.4e38f, 768.f}, Bar{-3e38f, 698.f + 16.f}}) {
        reading(strip, 0, c.level);
        const Rect bar = drawnRects()[0];
        EXPECT_NEAR(698.f + 16.f, bar.y0, 1e-3f) << c.level;
        EXPECT_NEAR(c.top, bar.y1, 1e-3f) << c.level;
    }
}

// The mobile layout, as the shell would report it.
class MobileShell : public ShellContext {
public:
    int deviceKind() const override { return 0; }
};

TEST_F(MiniMetersOnSim, MobileLayoutScalesEveryCoordinate)
{
    MiniMeters* strip = placeStrip();
    strip->bindMeters();
    ASSERT_TRUE(pollUntil([&] {
        frames(1);
        return strip->meterValues()[0]->hasValue();
    }, std::chrono::milliseconds(4000)));
    reading(strip, 0, 0.f);
    const MobileShell mobile;
    setShellContext(&mobile);
    const Rect bar = drawnRects()[0];
    setShellContext(nullptr);
    EXPECT_FLOAT_EQ(7.5f, bar.x0);
    EXPECT_FLOAT_EQ(10.f, bar.y0);
    EXPECT_FLOAT_EQ(11.25f, bar.x1);
    EXPECT_FLOAT_EQ(35.f, bar.y1);
    EXPECT_FLOAT_EQ(56.f, drawnRects()[0].y1); // the tablet again
}

TEST_F(MiniMetersOnSim, UnbindingOrDestroyingTheStripReleasesEveryBinding)
{
    MiniMeters* strip = placeStrip();
    strip->bindMeters();
    ASSERT_TRUE(pollUntil([&] {
        frames(1);
        return strip->levels()[0] == -18.f && strip->muteValues().back()->hasValue();
    }, std::chrono::milliseconds(4000)));

    receivedUpToMarker(sim.receivedCount()); // the requests made so far have reached the unit
    std::uint64_t mark = sim.receivedCount();
    strip->unbindMeters();
    EXPECT_TRUE(AC2GuiControl::controlRegistry().empty());
    EXPECT_EQ(-18.f, strip->levels()[0]); // the readings stay
    frames(8);
    const Lines afterUnbind = receivedUpToMarker(mark);
    EXPECT_EQ(6u, afterUnbind.size()); // the mutes' "unsub", no more polling
    for (const std::string& line : afterUnbind)
        EXPECT_EQ(0u, line.rfind("unsub ", 0)) << line;

    // Bound again (once the unit's "unsub" answers are in: they are matched by
    // path and would mark the new subscriptions gone) and then destroyed with
    // the menu bar: nothing is left listening.
    pollUntil([] { return false; }, std::chrono::milliseconds(200));
    strip->bindMeters();
    ASSERT_TRUE(pollUntil([&] {
        frames(1);
        return strip->muteValues().back()->hasValue();
    }));
    mark = sim.receivedCount();
    strip->removeFromParent();
    HeadlessStage::tick();
    EXPECT_TRUE(AC2GuiControl::controlRegistry().empty());
    sim.setValue(stripPath("InputMeters", "LeftInput"), "-3");
    frames(8); // answers still in flight reach no freed reading
    const Lines afterDestruction = receivedUpToMarker(mark);
    EXPECT_EQ(6, std::count_if(afterDestruction.begin(), afterDestruction.end(), [](const std::string& line) {
                  return line.rfind("unsub \"\\\\Preset\\OutputGains\\SV\\", 0) == 0;
              }));
}

const std::string kMeasurements = R"(\\Node\Wizard\SV\AutoEQMeasurements)";
const std::string kMicPosition = R"(\\Node\Wizard\SV\CurrentMicPosition)";

TEST_F(ControlsOnSim, MicrophoneMapFollowsTheUnitsCountAndPosition)
{
    MicMap* map = MicMap::create(false);
    ASSERT_NE(nullptr, map);
    stage.scene()->addChild(map);
    ASSERT_NE(nullptr, map->measurementCountControl());
    ASSERT_TRUE(pollUntil([&] { return map->measurementCount() == 3 && map->micPosition() == 0; }));
    EXPECT_TRUE(map->part(MicMap::kLabelThree)->isVisible());
    EXPECT_FALSE(map->part(MicMap::kLabelFour)->isVisible());
    EXPECT_EQ(CCPoint(0, -115), map->part(MicMap::kCircle)->getPosition());

    sim.setValue(kMicPosition, "Three");
    ASSERT_TRUE(pollUntil([&] { return map->micPosition() == 2; }));
    EXPECT_EQ(CCPoint(44, -173), map->part(MicMap::kCircle)->getPosition());
    sim.setValue(kMeasurements, "4 (Best)");
    ASSERT_TRUE(pollUntil([&] { return map->measurementCount() == 4; }));
    EXPECT_TRUE(map->part(MicMap::kLabelFour)->isVisible());

    // A second map on the same values shows them at once, inside its creation.
    MicMap* second = MicMap::create(false);
    EXPECT_EQ(4, second->measurementCount());
    EXPECT_EQ(2, second->micPosition());
    EXPECT_EQ(CCPoint(44, -173), second->part(MicMap::kCircle)->getPosition());
    stage.scene()->addChild(second);

    const std::uint64_t mark = sim.receivedCount();
    map->removeFromParent();
    second->removeFromParent();
    HeadlessStage::tick();
    ASSERT_TRUE(unitGets(protocolLine("unsub", kMicPosition + "\\*"), mark));
    ASSERT_TRUE(unitGets(protocolLine("unsub", kMeasurements + "\\*"), mark));
}

// The three kinds of bound label and numbers a unit should never send: NaN,
// the infinities and a double beyond float's range, each in the
// representation the label shows, leave the label with its last valid text,
// as a slider keeps its last valid position; the next valid value shows.
TEST_F(ControlsOnSim, EveryKindOfValueLabelKeepsItsLastValidTextThroughNumbersThatAreNotFinite)
{
    const std::string numFixedFilters = R"(\\Preset\Hwl\SV\NumFixedFilters)";
    struct Kind {
        const char* name;
        std::string svPath;
        std::function<CCNode*()> make;
        const char* forms; // the representation the label shows
        const char* valid;
        const char* validText;
        const char* next;
        const char* nextText;
    };
    const Kind kinds[] = {
        {"bitmap-font text label", kCompThreshold,
         [&] {
             return AC2LabelBMString::create("", "Fonts/HelNeue22.fnt", manager, path(kCompThreshold), -1.f,
                                             kCCTextAlignmentLeft, CCPointZero);
         },
         "text", "-30", "-30.0 dB", "-12", "-12.0 dB"},
        {"TrueType text label", kCompThreshold,
         [&] { return AC2LabelString::create("", "Arial", 20.f, manager, path(kCompThreshold)); }, "text", "-30",
         "-30.0 dB", "-12", "-12.0 dB"},
        {"filter caption", numFixedFilters,
         [&] {
             AC2HWLFilterModeBMFloat* caption = AC2HWLFilterModeBMFloat::create(
                 "", "Fonts/HelNeue22.fnt", manager, path(numFixedFilters), -1.f, kCCTextAlignmentLeft, CCPointZero);
             caption->setFilterNum(3);
             return caption;
         },
         "units", "4", "FIXED", "2", "LIVE"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        sim.setValue(kind.svPath, kind.valid);
        CCNode* label = kind.make();
        ASSERT_NE(nullptr, label);
        stage.scene()->addChild(label);
        auto* text = dynamic_cast<CCLabelProtocol*>(label);
        auto* bound = dynamic_cast<AC2GuiControl*>(label);
        ASSERT_TRUE(pollUntil([&] { return bound->hasValue(); }));
        EXPECT_STREQ(kind.validText, text->getString());
        Crossroads::GuiSV* handle = bound->getControlSV()->getSV();
        const bool textForm = std::string(kind.forms) == "text";
        for (const char* odd : {"nan", "inf", "-inf", "1e308"}) {
            sim.setOddValue(kind.svPath, odd, kind.forms);
            ASSERT_TRUE(pollUntil([&] {
                return textForm ? handle->getValue(Crossroads::SV_ASPECT_STRING).toText() == odd
                                : !UnitValue::toFloat(handle->getValue(Crossroads::SV_ASPECT_UNITS).asDouble());
            })) << odd;
            frames(2);
            EXPECT_STREQ(kind.validText, text->getString()) << odd;
        }
        sim.setValue(kind.svPath, kind.next);
        ASSERT_TRUE(pollUntil([&] { return std::string(text->getString()) == kind.nextText; }))
            << "the next valid value; shown: " << text->getString();
        label->removeFromParent();
    }
}

} // namespace
