// The program's controls in a real window (Xvfb with Mesa's software OpenGL
// under tools/run-tests.sh), bound to the simulated unit where they are bound
// controls: buttons in each state, plain, disabled and bound sliders, meters
// of every orientation with a peak meter, bound labels, the mini meters on
// the menu bar's image, the knob and the microphone map. Known pixels are
// checked and the screenshot is kept as controls-render.png among the test
// artifacts.

#include "tests/framework/WindowTest.h"
#include "tests/device/FramePoll.h"
#include "tests/sim/SimUnit.h"
#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/WidgetStage.h"

#include "widgets/AC2Button.h"
#include "widgets/AC2HWLFilterModeBMFloat.h"
#include "widgets/AC2LabelBMString.h"
#include "widgets/AC2Meter.h"
#include "widgets/AC2Slider.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Meter.h"
#include "widgets/KX9Slider.h"
#include "widgets/KnobAdjust.h"
#include "widgets/MakeButton.h"
#include "widgets/MicMap.h"
#include "widgets/MiniMeters.h"
#include "widgets/PeakMeter.h"

#include "device/ControllerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

// Builds one page of controls, waits until the simulated unit's answers show in them, draws it
// once and compares pixels of that frame with pixels read from the same image files the controls
// use. The fixture owns the unit and makes it the current device; the bound controls reach it
// through the shared manager under paths made by path(). The order matters: values are set and
// awaited first, one slider is disabled after that, and only then is the frame drawn, saved and
// sampled. Pixel checks turn control coordinates into window coordinates with atWorld(), so they
// follow the layout.
USING_NS_CC;
USING_NS_CC_EXT;
using kx9test::Rgb;

namespace {

// Opaque, because the disabled button's expected colour is computed by blending its face over
// exactly this colour.
const ccColor4B kBackdrop = {10, 10, 12, 255};
const std::string kOnOff = R"(\\Preset\Compressor\SV\Compressor)";
const std::string kThreshold = R"(\\Preset\Compressor\SV\Threshold)";
const std::string kGain = R"(\\Preset\Compressor\SV\Gain)";
const std::string kLeftInput = R"(\\Preset\InputMeters\SV\LeftInput)";
// Meters bound with control type 3 that nothing asks for: they show what the test gives them.
const std::string kUnaskedMeter = R"(\\Preset\Compressor\SV\ThresholdMeter)";
// A path apart from the one above, since the two meters are given different values, 0.75 and 0.25.
const std::string kOtherUnaskedMeter = R"(\\Preset\Compressor\SV\MaxInputLevel)";
const std::string kPresetName = R"(\\Storage\Presets\SV\Name_1)";
const std::string kFixedFilters = R"(\\Preset\Compressor\SV\Softlane)";

// Members are constructed in the order resources, sim, manager and destroyed in reverse, so the
// unit is still there throughout TearDown.
class ControlsRenderTest : public kx9test::WindowTest {
protected:
    ControlsRenderTest() : sim(options()) {}
    // Static, because it runs in the constructor's initialiser list before sim exists. SetUp names
    // the unit by its address, so no test step waits for discovery.
    static kx9test::SimOptions options()
    {
        kx9test::SimOptions o;
        o.discoveryPort = -1;
        return o;
    }
    void SetUp() override
    {
        kx9test::WindowTest::SetUp();
        // A fatal failure in the base class only leaves the base's SetUp, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        // Changes are noticed by polling in pollUntil, so the callback has nothing to do.
        manager->setChangeCallback([] {});
        setCurrentDevice(DeviceDefinition(DeviceDefinition::kDiscovered, "KX9 Sim", sim.address(),
                                          DeviceDefinition::kNoMac, "2.1.4"));
    }
    // Takes the controls down while the manager they are bound to still runs. The manager is a
    // shared instance that outlives the fixture, so it is stopped and the current device reset
    // before the next test.
    void TearDown() override
    {
        // The scene can be null when SetUp failed early.
        if (scene != nullptr)
            scene->removeAllChildren();
        // One more frame lets go of objects that were held beyond their removal from the scene,
        // before the manager stops.
        cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
        manager->stopAll();
        setCurrentDevice(DeviceDefinition());
        kx9test::WindowTest::TearDown();
    }

    // Puts the unit's address in front, so that the path constants can stay without a node.
    Crossroads::NetPath path(const std::string& svPath) const { return kx9test::onNode(sim.address(), svPath); }
    // Gives up after four seconds and then returns false; callers either assert the result or
    // check the state again afterwards.
    bool pollUntil(const std::function<bool()>& done)
    {
        return kx9test::pollUntil(*manager, done, std::chrono::milliseconds(4000));
    }

    // A pixel of an image file, premultiplied as drawn (rows top first).
    static Rgb imagePixel(const char* file, int x, int yFromTop)
    {
        CCImage image;
        EXPECT_TRUE(image.initWithImageFile(file)) << file;
        // Four bytes a pixel, rows packed without gaps: in an image 50 pixels wide, (24, 24)
        // starts at byte (24 * 50 + 24) * 4 = 4896. The alpha byte is not returned, so the chosen
        // points should be opaque ones.
        const std::size_t i = (static_cast<std::size_t>(yFromTop) * image.getWidth() + static_cast<std::size_t>(x)) * 4;
        const auto& p = image.pixels();
        return Rgb{p[i], p[i + 1], p[i + 2]};
    }
    // Blends with an opacity of 0 to 255 in whole numbers, rounding down: 200 at opacity 100 over
    // 10 gives (20000 + 1550) / 255 = 84. The callers' tolerances absorb the difference from
    // OpenGL's rounding.
    static Rgb over(Rgb top, int opacity, Rgb under)
    {
        const auto mix = [opacity](int a, int b) { return (a * opacity + b * (255 - opacity)) / 255; };
        return Rgb{mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b)};
    }
    // Uses EXPECT, so one wrong colour does not keep the remaining controls from being checked.
    void expectNear(Rgb actual, Rgb expected, int tolerance, const std::string& what) const
    {
        EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
        EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
        EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
    }
    // Takes a point in the node's own coordinates, y upwards, so position, anchor and scale are
    // accounted for. The rounded result is used as a pixel position, which needs one world unit to
    // be one window pixel.
    Rgb atWorld(CCNode* node, float x, float y) const
    {
        const CCPoint p = node->convertToWorldSpace(CCPoint(x, y));
        return at(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }

    kx9test::ProgramResources resources;
    kx9test::SimUnit sim;
    Crossroads::ControllerManager* const manager = Crossroads::ControllerManager::instance();
};

TEST_F(ControlsRenderTest, ControlsInTheirStates)
{
    // Drawn behind the page because of its lower z order.
    scene->addChild(CCLayerColor::create(kBackdrop), -10);
    CCLayer* page = CCLayer::create();
    scene->addChild(page);

    // Buttons: normal, selected, disabled, lit by the unit, pressed.
    KX9ControlButton* normal = makeControlButton(page, "Normal", 100, 700, nullptr, nullptr, 1, 150, 0, false);
    KX9ControlButton* selected = makeControlButton(page, "Selected", 270, 700, nullptr, nullptr, 2, 150, 0, false);
    // The factory's button already shows ButtonOn.png in its normal state. Giving the normal state
    // Button.png here means that ButtonOn.png in the picture can only come from the selected
    // state.
    selected->setBackgroundSpriteForState(CCScale9Sprite::create("Common/ButtonOn.png"), CCControlStateSelected);
    selected->setBackgroundSpriteForState(CCScale9Sprite::create("Common/Button.png"), CCControlStateNormal);
    selected->setSelected(true);
    KX9ControlButton* disabled = makeControlButton(page, "Disabled", 440, 700, nullptr, nullptr, 3, 150, 0, false);
    disabled->setEnabled(false);
    // Nothing in the test highlights this button; it must light up from the unit's own value, with
    // 0 as off and 1 as on.
    AC2Button* lit = AC2Button::create(CCLabelBMFont::create("Comp", "Fonts/HelNeue22.fnt"),
                                       CCScale9Sprite::create("Common/Button.png"), manager, path(kOnOff), 0.0, 1.0);
    lit->setBackgroundSpriteForState(CCScale9Sprite::create("Common/ButtonHighlighted.png"), CCControlStateHighlighted);
    lit->setPreferredSize(CCSize(150, 40));
    lit->setPosition(CCPoint(610, 700));
    page->addChild(lit);
    KX9ControlButton* pressed = KX9ControlButton::create(CCLabelBMFont::create("Pressed", "Fonts/HelNeue22.fnt"),
                                                         CCScale9Sprite::create("Common/Button.png"));
    pressed->setBackgroundSpriteForState(CCScale9Sprite::create("Common/ButtonHighlighted.png"),
                                         CCControlStateHighlighted);
    pressed->setPreferredSize(CCSize(150, 40));
    pressed->setPosition(CCPoint(780, 700));
    pressed->setHighlighted(true);
    page->addChild(pressed);

    // Sliders: plain at a quarter, plain disabled at three quarters, bound
    // (-20 dB of -60 to 0) with a tinted bar, bound and disabled by the unit.
    const auto slider = [&](KX9Slider* s, float x, float y) {
        s->setSliderSize(CCSize(200, 24));
        s->setAnchorPoint(CCPoint(0.5f, 0.5f));
        s->setPosition(CCPoint(x, y));
        page->addChild(s);
        return s;
    };
    KX9Slider* quarter = slider(
        KX9Slider::create("Common/SliderBG.png", "Common/SliderProgress.png", "Common/SliderKnob.png"), 150, 600);
    quarter->setValue(0.25f);
    KX9Slider* greyed = slider(
        KX9Slider::create("Common/SliderBG.png", "Common/SliderProgress.png", "Common/SliderKnob.png"), 400, 600);
    greyed->setValue(0.75f);
    greyed->setEnabled(false);
    // Its range is in percent: -20 dB is two thirds of the way from -60 to 0, so the thumb belongs
    // at x = 133.3.
    AC2Slider* bound = static_cast<AC2Slider*>(slider(
        AC2Slider::create("Common/SliderBG.png", "Common/SliderProgress.png", "Common/SliderKnob.png", nullptr,
                          manager, path(kThreshold), 0.f, 100.f),
        650, 600));
    bound->getProgressSprite()->setColor(ccc3(40, 140, 255));
    // Starts like the slider before it; the unit disables it only after its value has arrived.
    AC2Slider* refused = static_cast<AC2Slider*>(slider(
        AC2Slider::create("Common/SliderBG.png", "Common/SliderProgress.png", "Common/SliderKnob.png", nullptr,
                          manager, path(kGain), 0.f, 100.f),
        900, 600));

    // Meters: vertical at half, segmented, horizontal, inverted, and a peak meter.
    const auto meter = [&](KX9Meter* m, float x, float y, float w, float h) {
        m->setMeterSize(w, h);
        m->setAnchorPoint(CCPoint(0.5f, 0.5f));
        m->setPosition(CCPoint(x, y));
        page->addChild(m);
        return m;
    };
    KX9Meter* half = meter(KX9Meter::create("Common/MeterBG.png", "Common/MeterFill.png"), 60, 420, 27, 160);
    half->setValue(0.5f);
    KX9Meter* segments = meter(KX9Meter::create("Common/MeterBG.png", "Common/MeterFill.png"), 110, 420, 27, 160);
    segments->setMinimum(-60.f);
    segments->setMaximum(0.f);
    // The breakpoints cut the range into equal thirds, so -30, the middle of the second third, is
    // at 1/3 + 1/6 = 1/2, or 80 of the 160 units.
    segments->addBreakpoint(-40.f);
    segments->addBreakpoint(-20.f);
    segments->setValue(-30.f); // half the bar
    AC2Meter* horizontal = static_cast<AC2Meter*>(meter(
        AC2Meter::create("Common/MeterBG.png", "Common/MeterFill.png", manager, path(kUnaskedMeter), 3, true,
                         false, 0.f, 1.f),
        360, 480, 200, 27));
    // The cast picks the binding's setValue, the way a reading from the unit would come in, rather
    // than the plain meter's. 0.75 of 200 units ends the fill at x = 150.
    static_cast<AC2GuiControlT<float>*>(horizontal)->setValue(0.75f);
    AC2Meter* inverted = static_cast<AC2Meter*>(meter(
        AC2Meter::create("Common/MeterBG.png", "Common/MeterFill.png", manager, path(kOtherUnaskedMeter), 3, false,
                         true, 0.f, 1.f),
        160, 420, 27, 160));
    // A quarter of 160 is 40, so the fill covers y = 120 to 160.
    static_cast<AC2GuiControlT<float>*>(inverted)->setValue(0.25f); // the fill hangs from the top
    PeakMeter* peak = PeakMeter::create("Common/MeterBG.png", "Common/MeterFill.png", "Common/levelTop.png", manager,
                                        path(kLeftInput));
    meter(peak, 210, 420, 27, 160);
    peak->setMinimumValue(-60.f);
    peak->setMaximumValue(0.f);
    peak->setFloorLevel(-60.f);
    peak->setMinimumVisibleLevel(-60.f);
    // It polls the unit's -18 dB; its peak starts at the top and falls towards it.

    // Bound labels.
    AC2LabelBMString* name = AC2LabelBMString::create("name", "Fonts/HelNeue22.fnt", manager, path(kPresetName),
                                                      -1.f, kCCTextAlignmentLeft, CCPointZero);
    name->setAnchorPoint(CCPoint(0, 0.5f));
    name->setPosition(CCPoint(420, 420));
    page->addChild(name);
    AC2HWLFilterModeBMFloat* mode = AC2HWLFilterModeBMFloat::create("LIVE", "Fonts/HelNeue22.fnt", manager,
                                                                    path(kFixedFilters), -1.f, kCCTextAlignmentLeft,
                                                                    CCPointZero);
    // The caption also starts with other text than the awaited "FIXED".
    mode->setFilterNum(2);
    mode->setAnchorPoint(CCPoint(0, 0.5f));
    mode->setPosition(CCPoint(420, 380));
    page->addChild(mode);

    // The mini meters on the menu bar's meters image, the knob and the map.
    CCSprite* metersImage = CCSprite::create("MenuBar/Meters.png");
    ASSERT_NE(nullptr, metersImage);
    metersImage->setPosition(CCPoint(100, 100));
    page->addChild(metersImage);
    MiniMeters* strip = MiniMeters::create();
    // As a child of the image the strip shares its coordinates, which the checks at the end rely
    // on.
    metersImage->addChild(strip);
    // Set before bindMeters(), so that the strip's first requests already find these values.
    sim.setValue(R"(\\Preset\InputMeters\SV\RightInput)", "0");
    sim.setValue(R"(\\Preset\OutputGains\SV\LowLeftOutputMute)", "Muted");
    sim.setValue(R"(\\Preset\Low Outputs Limiter\SV\ThresholdMeter)", "2");
    sim.setValue(R"(\\Preset\InputMeters\SV\LeftInputClip)", "On");
    strip->bindMeters();
    KnobAdjust* knob = KnobAdjust::create();
    knob->setPosition(CCPoint(420, 150));
    knob->setPercent(30.f);
    page->addChild(knob);
    MicMap* map = MicMap::create(false);
    map->setScale(0.6f);
    map->setPosition(CCPoint(820, 250));
    page->addChild(map);
    // The unit names positions from "One" while micPosition() counts from 0, so "Two" is awaited
    // as 1.
    sim.setValue(R"(\\Node\Wizard\SV\CurrentMicPosition)", "Two");

    // The unit's answers arrive, frame by frame.
    const auto arrived = [&] {
        return std::vector<bool>{lit->isOn(),
                                 bound->hasValue(),
                                 refused->hasValue(),
                                 std::string(name->getString()) == "Main Hall",
                                 std::string(mode->getString()) == "FIXED",
                                 strip->levels()[1] == 0.f && strip->levels()[10] == 2.f && strip->levels()[8] == 1.f,
                                 strip->mutes()[0] == 1,
                                 map->micPosition() == 1,
                                 peak->getValue() == -18.f};
    };
    pollUntil([&] {
        // The tick belongs inside the condition: the strip and the peak meter send their requests
        // as frames pass, so without it their readings would never come.
        cocos2d::CCDirector::sharedDirector()->tick(1.f / 30.f);
        const std::vector<bool> all = arrived();
        return std::all_of(all.begin(), all.end(), [](bool b) { return b; });
    });
    // Repeats the check because the result of the wait was dropped, and stops here, since pixels
    // of controls without values would tell nothing.
    ASSERT_EQ(std::vector<bool>(9, true), arrived());
    // The unit then takes the gain away from the second bound slider.
    sim.control({"enable", kGain, "false"});
    // The qualified call reads the binding's flag, which follows the unit, not the control's own.
    // No tick runs in this wait, so the peak marker is not moved on.
    ASSERT_TRUE(pollUntil([&] { return !refused->AC2GuiControl::isEnabled(); }));
    render();
    // Saved before the first check, so the picture is there to look at when one fails.
    saveScreenshot("controls-render.png");

    // Buttons: the stretched face left of the title.
    const Rgb backdrop{kBackdrop.r, kBackdrop.g, kBackdrop.b};
    // Local (8, 20) is half way up the 40-unit button, in the part of the nine-part sprite that is
    // stretched, so it has the colour of the image's inner pixel (24, 24).
    expectNear(atWorld(normal, 8, 20), imagePixel("Common/ButtonOn.png", 24, 24), 3, "factory button");
    expectNear(atWorld(selected, 8, 20), imagePixel("Common/ButtonOn.png", 24, 24), 3, "selected button");
    expectNear(atWorld(disabled, 8, 20), over(imagePixel("Common/Button.png", 24, 24), 100, backdrop), 4,
               "disabled button at opacity 100");
    expectNear(atWorld(lit, 8, 20), imagePixel("Common/ButtonHighlighted.png", 24, 24), 3, "lit bound button");
    expectNear(atWorld(pressed, 8, 20), imagePixel("Common/ButtonHighlighted.png", 24, 24), 3, "pressed button");

    // Sliders: the thumb's face right of its stripe, over the bare track.
    const Rgb track = imagePixel("Common/SliderBG.png", 24, 12);
    const Rgb knobFace = imagePixel("Common/SliderKnob.png", 25, 26);
    // One height serves all four sliders, as they share size and thumb image. Adding the 4 back
    // further down returns to the thumb's centre line, where the bar runs.
    const float thumbY = quarter->getThumbSprite()->getPositionY() - 4.f;
    expectNear(atWorld(quarter, 50.f + 10.f, thumbY), knobFace, 3, "thumb");
    // Sampled 10 units right of the thumb's centre, where the progress bar has ended and a
    // translucent thumb shows only the track beneath it.
    expectNear(atWorld(greyed, 150.f + 10.f, thumbY), over(knobFace, 128, track), 5, "disabled thumb at 128");
    expectNear(atWorld(bound, 2.f / 3.f * 200.f + 10.f, thumbY), knobFace, 3, "bound thumb at the unit's value");
    // x = 60 is well left of the thumb at 133. The tint multiplies the image's colours and its
    // blue is 255, so blue passes unchanged and is the channel to test.
    EXPECT_GT(atWorld(bound, 60.f, thumbY + 4.f).b, 200) << "the tinted progress bar";
    // Refused by the unit: the knob at the start, dimmed to 100, no progress bar.
    expectNear(atWorld(refused, 10.f, thumbY), over(knobFace, 100, track), 5, "refused slider's thumb");
    expectNear(atWorld(refused, 100.f, thumbY + 4.f), track, 3, "refused slider's track without progress");

    // Meters: fill below the value, background above it.
    const Rgb fill = imagePixel("Common/MeterFill.png", 13, 13);
    const Rgb meterFace = imagePixel("Common/MeterBG.png", 13, 13);
    // The points lie 40 units on either side of the edge at 80.
    expectNear(atWorld(half, 13, 40), fill, 3, "half meter, low");
    expectNear(atWorld(half, 13, 120), meterFace, 3, "half meter, high");
    expectNear(atWorld(segments, 13, 70), fill, 3, "segmented meter below -30");
    expectNear(atWorld(segments, 13, 90), meterFace, 3, "segmented meter above -30");
    expectNear(atWorld(horizontal, 140, 13), fill, 3, "horizontal meter inside");
    expectNear(atWorld(horizontal, 160, 13), meterFace, 3, "horizontal meter beyond");
    expectNear(atWorld(inverted, 13, 150), fill, 3, "inverted meter at the top");
    expectNear(atWorld(inverted, 13, 20), meterFace, 3, "inverted meter at the bottom");
    // -18 is 42 / 60 of the range, so the bar ends at y = 112, between the two points.
    expectNear(atWorld(peak, 13, 100), fill, 3, "peak meter's bar below -18");
    expectNear(atWorld(peak, 13, 120), meterFace, 3, "peak meter's bar above -18");
    // Computed from the marker's present value because it depends on how many frames the wait
    // took; a peak of -6, for example, would be at 160 * 54 / 60 = 144.
    const float peakY = 160.f * (peak->getPeakValue() + 60.f) / 60.f; // as drawn: no tick since
    expectNear(atWorld(peak, 13, peakY + 3.f), imagePixel("Common/levelTop.png", 13, 3), 4, "peak marker");

    // Mini meters, in the image's coordinates.
    expectNear(atWorld(strip, 25, 40), Rgb{255, 51, 0}, 2, "right input at 0 dB");
    // The bar's scale runs from y = 16 at -30 dB to 56 at 0, so the unit's -24 dB would reach only
    // 24. Grey at 40 therefore shows that muting fills the whole bar.
    expectNear(atWorld(strip, 51, 40), Rgb{117, 117, 117}, 2, "muted low left output");
    expectNear(atWorld(strip, 51, 64), Rgb{255, 51, 0}, 2, "low limiter lamp");
    expectNear(atWorld(strip, 15, 64), Rgb{255, 51, 0}, 2, "left clip lamp");
    // Just above the bar's base at 16; at -18 dB the fill reaches 16 + 40 * 12 / 30 = 32.
    expectNear(atWorld(strip, 15, 17), Rgb{0, 255, 18}, 2, "left input at -18 dB");

    // The knob's pointer at 30 %: 153 degrees, up and left.
    const float a = KnobAdjust::pointerAngle(30.f);
    // 30 units out from the knob's origin, at about (-26.7, 13.6). The angle is in radians, as
    // std::cos and std::sin need.
    const Rgb pointer = atWorld(knob, 30.f * std::cos(a), 30.f * std::sin(a));
    EXPECT_GT(pointer.r, 180);
    EXPECT_GT(pointer.g, 180);
    EXPECT_EQ("30%", std::string(knob->label()->getString()));
}

} // namespace
