// Sliders on the headless stage through real touches: the thumb-only touch
// area, the held look, the range rules of the plain and the bound slider, a
// bound slider that sends at every move and moves only with the unit, the
// disabled look (the knob back at the unit's value once enabled again), and
// the compressor-ratio detents.

#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/WidgetStage.h"

#include "widgets/AC2CompRatioSlider.h"
#include "widgets/AC2Slider.h"
#include "widgets/KX9Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

USING_NS_CC;
USING_NS_CC_EXT;
using namespace kx9test;

namespace {

constexpr float kTrackWidth = 200.f;
const ccColor3B kHeld = {166, 166, 166};

class SlidersOffline : public OfflineUnit {
protected:
    ~SlidersOffline() override
    {
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
    }

    template <class Slider>
    Slider* place(Slider* slider)
    {
        EXPECT_NE(nullptr, slider);
        slider->setSliderSize(CCSize(kTrackWidth, 24));
        slider->setAnchorPoint(CCPoint(0.5f, 0.5f));
        slider->setPosition(CCPoint(400, 300));
        stage.scene()->addChild(slider);
        return slider;
    }
    KX9Slider* plainSlider()
    {
        return place(KX9Slider::create("Common/SliderBG.png", "Common/SliderProgress.png", "Common/SliderKnob.png"));
    }
    AC2Slider* boundSlider(const std::string& svPath, float minimum = 0.f, float maximum = 100.f)
    {
        return place(AC2Slider::create("Common/SliderBG.png", "Common/SliderProgress.png", "Common/SliderKnob.png",
                                       nullptr, &manager, path(svPath), minimum, maximum));
    }

    // The design point at x along the track, level with the thumb.
    static CCPoint trackPoint(KX9Slider* slider, float x)
    {
        return slider->convertToWorldSpace(CCPoint(x, slider->getThumbSprite()->getPositionY()));
    }
    static void press(KX9Slider* slider, float x)
    {
        const CCPoint p = trackPoint(slider, x);
        pressAt(p.x, p.y);
    }
    static void drag(KX9Slider* slider, float x)
    {
        const CCPoint p = trackPoint(slider, x);
        dragTo(p.x, p.y);
    }
    static void release(KX9Slider* slider, float x)
    {
        const CCPoint p = trackPoint(slider, x);
        releaseAt(p.x, p.y);
    }
    static float thumbX(KX9Slider* slider) { return slider->getThumbSprite()->getPositionX(); }

    ProgramResources resources;
    HeadlessStage stage;
};

TEST_F(SlidersOffline, OnlyATouchOnTheThumbMovesThePlainSliderWhichGreysWhileHeld)
{
    KX9Slider* slider = plainSlider();
    EventLog log;
    log.listenTo(slider, CCControlEventValueChanged);
    EXPECT_EQ(0.f, slider->getValue());
    EXPECT_EQ(1.f, slider->getMaximumValue());
    EXPECT_EQ(CCSize(kTrackWidth, 24), slider->getBackgroundSprite()->getContentSize());
    // The content takes in the thumb's height; the track runs from 0 to its width.
    const CCSize thumb = slider->getThumbSprite()->getContentSize();
    EXPECT_EQ(CCSize(kTrackWidth, thumb.height), slider->getContentSize());
    EXPECT_EQ(0.f, slider->getBackgroundSprite()->boundingBox().getMinX());
    EXPECT_EQ(0.f, thumbX(slider));

    press(slider, 100); // the bare track: not taken
    release(slider, 100);
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(slider->isSelected());

    // Within the thumb's box grown by a quarter of its width.
    press(slider, thumb.width * 0.7f);
    EXPECT_TRUE(slider->isSelected());
    EXPECT_EQ(kHeld, slider->getThumbSprite()->getColor());
    EXPECT_FLOAT_EQ(thumb.width * 0.7f / kTrackWidth, slider->getValue());
    drag(slider, 150);
    EXPECT_FLOAT_EQ(0.75f, slider->getValue());
    EXPECT_FLOAT_EQ(150.f, thumbX(slider));
    EXPECT_FLOAT_EQ(150.f, slider->getProgressSprite()->getPreferredSize().width);
    drag(slider, 400); // held to the track's end
    EXPECT_FLOAT_EQ(1.f, slider->getValue());
    release(slider, 400);
    EXPECT_FALSE(slider->isSelected());
    EXPECT_EQ(ccWHITE, slider->getThumbSprite()->getColor());
    EXPECT_FLOAT_EQ(1.f, slider->getValue());
    EXPECT_EQ(4u, log.events.size()); // press, two moves, and the value under the thumb on release
}

TEST_F(SlidersOffline, PlainSliderEndsNeverCrossAndDisablingGreysTheThumb)
{
    KX9Slider* slider = plainSlider();
    slider->setValue(0.5f);
    slider->setMinimumValue(5.f); // at or above the maximum: the maximum follows
    EXPECT_EQ(5.f, slider->getMinimumValue());
    EXPECT_EQ(6.f, slider->getMaximumValue());
    EXPECT_EQ(5.f, slider->getValue()); // re-clamped
    slider->setMaximum(-3.f);
    EXPECT_EQ(-4.f, slider->getMinimumValue());
    EXPECT_EQ(-3.f, slider->getMaximumValue());
    EXPECT_EQ(-3.f, slider->getValue());
    EXPECT_EQ(-3.f, slider->getMaximumAllowedValue());

    slider->setEnabled(false);
    EXPECT_EQ(128, slider->getThumbSprite()->getOpacity());
    press(slider, thumbX(slider));
    EXPECT_FALSE(slider->isSelected());
    releaseAt(0, 0);
    slider->setEnabled(true);
    EXPECT_EQ(255, slider->getThumbSprite()->getOpacity());
}

TEST_F(SlidersOffline, CancelledTouchLeavesTheSliderHeldUntilATouchEnds)
{
    KX9Slider* slider = plainSlider();
    press(slider, 0);
    HeadlessStage::send(HeadlessStage::windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(slider->isSelected());
    EXPECT_EQ(kHeld, slider->getThumbSprite()->getColor());
    press(slider, thumbX(slider));
    release(slider, thumbX(slider));
    EXPECT_FALSE(slider->isSelected());
    EXPECT_EQ(ccWHITE, slider->getThumbSprite()->getColor());
}

TEST_F(SlidersOffline, BoundSliderSendsEveryMoveAndItsKnobFollowsOnlyTheUnit)
{
    AC2Slider* slider = boundSlider(kThreshold);
    EventLog log;
    log.listenTo(slider, CCControlEventValueChanged);
    EXPECT_EQ(Lines{protocolLine("sub", kThreshold + "\\*")}, sent()); // 0 to 100: the percent representation
    answerThreshold();
    EXPECT_FLOAT_EQ(66.666667f, slider->getValue());
    EXPECT_FLOAT_EQ(133.33334f, thumbX(slider));
    const std::size_t shown = log.events.size();

    press(slider, 120);
    EXPECT_EQ(Lines{protocolLine("set", kThreshold + "\\%", {"60"})}, sent());
    EXPECT_FLOAT_EQ(133.33334f, thumbX(slider)); // the knob waits for the unit
    drag(slider, 150);
    drag(slider, 50);
    EXPECT_TRUE(sent().empty()); // held back while the first set is answered; only the newest stays
    release(slider, 50);
    EXPECT_TRUE(sent().empty()); // nothing on release
    EXPECT_FLOAT_EQ(66.666667f, slider->getValue());
    EXPECT_EQ(shown, log.events.size());

    answer(protocolLine("setr", kThreshold + "\\%", {"60"}));
    EXPECT_FLOAT_EQ(60.f, slider->getValue());
    EXPECT_FLOAT_EQ(120.f, thumbX(slider)); // the knob jumps to the unit's value
    EXPECT_EQ(shown + 1, log.events.size());
    EXPECT_EQ(Lines{protocolLine("set", kThreshold + "\\%", {"25"})}, sent());
    answer(protocolLine("setr", kThreshold + "\\%", {"25"}));
    EXPECT_FLOAT_EQ(50.f, thumbX(slider));
}

TEST_F(SlidersOffline, BoundSliderOfAnotherRangeSendsUnits)
{
    AC2Slider* slider = boundSlider(kThreshold, -60.f, 0.f);
    EXPECT_EQ(Lines{protocolLine("sub", kThreshold + "\\*")}, sent());
    answerThreshold();
    EXPECT_FLOAT_EQ(-20.f, slider->getValue());
    press(slider, 150.f);
    EXPECT_EQ(Lines{protocolLine("set", kThreshold + "\\f", {"-15"})}, sent());
    release(slider, 0);
}

TEST_F(SlidersOffline, SliderTheUnitDisablesDropsItsKnobDimsAndTakesNoTouch)
{
    AC2Slider* slider = boundSlider(kThreshold);
    answerThreshold();
    sent();
    answer(protocolLine("set", kThreshold + "\\Enabled", {"false"}));
    EXPECT_EQ(0.f, slider->getValue());
    EXPECT_EQ(0.f, thumbX(slider));
    EXPECT_EQ(100, slider->getThumbSprite()->getOpacity());
    EXPECT_EQ(0, slider->getProgressSprite()->getOpacity());
    EXPECT_FALSE(slider->isTouchEnabled());
    press(slider, 0);
    EXPECT_FALSE(slider->isSelected());
    release(slider, 0);
    EXPECT_TRUE(sent().empty());

    // Enabled again, the knob is back at the unit's value, which the unit
    // does not report anew while it is unchanged.
    answer(protocolLine("set", kThreshold + "\\Enabled", {"true"}));
    EXPECT_EQ(255, slider->getThumbSprite()->getOpacity());
    EXPECT_EQ(255, slider->getProgressSprite()->getOpacity());
    EXPECT_TRUE(slider->isTouchEnabled());
    EXPECT_FLOAT_EQ(66.666667f, slider->getValue());
    EXPECT_FLOAT_EQ(133.33334f, thumbX(slider));
}

TEST_F(SlidersOffline, BoundRangeRefusesToCrossAndKeepsItsBounds)
{
    AC2Slider* slider = boundSlider(kThreshold);
    expectFailure("AC2Meter attempt to set min > max", [&] { slider->setMinimumValue(120.f); });
    expectFailure("AC2Meter attempt to set max < min", [&] { slider->setMaximumValue(-5.f); });
    EXPECT_EQ(0.f, slider->getMinimumValue());
    EXPECT_EQ(100.f, slider->getMaximumValue());
    slider->setMinimumValue(100.f); // meeting is allowed, and the value is left alone
    EXPECT_EQ(100.f, slider->getMinimumValue());
    EXPECT_EQ(100.f, slider->getMaximumValue());
    // The factory sets the minimum first, on a range of 0 to 0.
    expectFailure("AC2Meter attempt to set min > max", [&] {
        AC2Slider::create("Common/SliderBG.png", "Common/SliderProgress.png", "Common/SliderKnob.png", nullptr,
                          &manager, path(kRatio), 1.f, 20.f);
    });
    HeadlessStage::tick(); // the refused slider goes with the pool
}

TEST_F(SlidersOffline, HeldBoundSliderShowsItsSelectedThumbOnceTheUnitHasSpoken)
{
    AC2Slider* slider = place(AC2Slider::create("Common/SliderBG.png", "Common/SliderProgress.png",
                                                "Common/SliderKnob.png", "Common/SliderKnob_mobile.png", &manager,
                                                path(kThreshold), 0.f, 100.f));
    CCTexture2D* knob = CCTextureCache::sharedTextureCache()->addImage("Common/SliderKnob.png");
    CCTexture2D* held = CCTextureCache::sharedTextureCache()->addImage("Common/SliderKnob_mobile.png");
    press(slider, 0); // before the unit's first value: neither sent nor swapped
    EXPECT_EQ(knob, slider->getThumbSprite()->getTexture());
    release(slider, 0);
    answerThreshold();
    press(slider, thumbX(slider));
    EXPECT_EQ(held, slider->getThumbSprite()->getTexture());
    release(slider, thumbX(slider));
    EXPECT_EQ(knob, slider->getThumbSprite()->getTexture());
}

TEST_F(SlidersOffline, RatioValuesFindTheirDetent)
{
    const auto& table = AC2CompRatioSlider::ratioTable();
    EXPECT_EQ(0.f, table[0]);
    EXPECT_FLOAT_EQ(0.1010101f, table[1]);
    EXPECT_FLOAT_EQ(2.020202f, table[15]);
    EXPECT_FLOAT_EQ(2.828283f, table[19]);
    EXPECT_FLOAT_EQ(39.39394f, table[36]);
    EXPECT_EQ(100.f, table[37]);
    struct Case {
        float value;
        int detent;
    };
    for (const Case c : {Case{0.f, 0}, Case{2.020202f, 15}, Case{2.f, 15}, Case{2.021f, 16}, Case{100.f, 37},
                         Case{150.f, 38}, Case{-5.f, 0}})
        EXPECT_EQ(c.detent, AC2CompRatioSlider::detentForValue(c.value)) << c.value;
}

TEST_F(SlidersOffline, RatioSliderSendsOnlyTableValuesAndRestsOnDetents)
{
    AC2CompRatioSlider* slider = place(AC2CompRatioSlider::create("Common/SliderBG.png", "Common/SliderProgress.png",
                                                                  "Common/SliderKnob.png", nullptr, &manager,
                                                                  path(kRatio), 0.f, 100.f));
    answerSubscribed(kRatio, "3.0:1", "3", "2.020202");
    EXPECT_NEAR(40.54f, slider->getValue(), 0.01f);
    EXPECT_NEAR(0.4054f * kTrackWidth, thumbX(slider), 0.01f);
    answer(protocolLine("set", kRatio + "\\%", {"150"}));
    EXPECT_EQ(100.f, slider->getValue()); // beyond the last entry: the end of the track
    answer(protocolLine("set", kRatio + "\\%", {"2.021"}));
    EXPECT_NEAR(16.f / 37.f * 100.f, slider->getValue(), 0.001f);
    sent();

    // Half way along the track: 18.5 + 0.5 gives detent 19.
    press(slider, thumbX(slider));
    drag(slider, kTrackWidth / 2.f);
    EXPECT_TRUE(slider->isSelected());
    const Lines lines = sent();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(protocolLine("set", kRatio + "\\%", {"2.222222"}), lines.front()); // detent 16 under the thumb
    answer(protocolLine("setr", kRatio + "\\%", {"2.222222"}));
    EXPECT_EQ(Lines{protocolLine("set", kRatio + "\\%", {"2.828283"})}, sent());
    answer(protocolLine("setr", kRatio + "\\%", {"2.828283"}));
    EXPECT_NEAR(19.f / 37.f * kTrackWidth, thumbX(slider), 0.01f);
    // Lifting sends the detent under the thumb once more.
    release(slider, kTrackWidth / 2.f);
    EXPECT_EQ(Lines{protocolLine("set", kRatio + "\\%", {"2.828283"})}, sent());
    EXPECT_FALSE(slider->isSelected());
}

} // namespace
