// Bar meters on the headless stage: the fill for linear and segmented
// scales, the fill geometry of every orientation, the range rules of the
// plain and the bound meters with their refusals, the bound meter's two
// representations (a far reading stops at the screen's edge), the peak
// meter's display levels and falling peak on the stage's clock, and the pace
// at which every polled meter asks the unit.

#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/WidgetStage.h"

#include "widgets/AC2GuiSVString.h"
#include "widgets/AC2GuiSVUnits.h"
#include "widgets/AC2Meter.h"
#include "widgets/KX9Meter.h"
#include "widgets/MakeControl.h"
#include "widgets/PeakMeter.h"

#include "device/GuiSVCallback.h"
#include "framework/CCRecordingBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

USING_NS_CC;
USING_NS_CC_EXT;
using namespace kx9test;

namespace {

class MetersOffline : public OfflineUnit {
protected:
    ~MetersOffline() override
    {
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
    }
    template <class Meter>
    Meter* place(Meter* meter, float width = 27.f, float height = 100.f)
    {
        EXPECT_NE(nullptr, meter);
        meter->setMeterSize(width, height);
        meter->setPosition(CCPoint(500, 300));
        stage.scene()->addChild(meter);
        return meter;
    }
    KX9Meter* plainMeter() { return place(KX9Meter::create("Common/MeterBG.png", "Common/MeterFill.png")); }
    AC2Meter* boundMeter(const std::string& svPath, float minimum, float maximum, int controlType = 2,
                         bool horizontal = false, bool inverted = false)
    {
        return place(AC2Meter::create("Common/MeterBG.png", "Common/MeterFill.png", &manager, path(svPath),
                                      controlType, horizontal, inverted, minimum, maximum));
    }
    PeakMeter* peakMeter(float minimum, float maximum, float floorLevel, float visibleLevel)
    {
        PeakMeter* meter = place(PeakMeter::create("Common/MeterBG.png", "Common/MeterFill.png",
                                                   "Common/levelTop.png", &manager, path(kLeftMeter)));
        // As the panel loader sets it up, with the minimum as its value.
        meter->setMinimumValue(minimum);
        meter->setMaximumValue(maximum);
        feed(meter, minimum);
        meter->setPeak(minimum);
        meter->setMinimumVisibleLevel(visibleLevel);
        meter->setFloorLevel(floorLevel);
        return meter;
    }
    // The fill's drawn length along the bar.
    static float drawnFill(KX9Meter* meter)
    {
        const CCRect box = meter->getFillSprite()->boundingBox();
        return meter->isHorizontal() ? box.size.width : box.size.height;
    }
    // The unit's value, as the binding delivers it.
    static void show(AC2Meter* meter, float value) { static_cast<AC2GuiControlT<float>*>(meter)->setValue(value); }
    // The meter's own setValue (a peak meter's display entry).
    static void feed(KX9Meter* meter, float value) { meter->setValue(value); }

    ProgramResources resources;
    HeadlessStage stage;
};

TEST_F(MetersOffline, FillFollowsTheLinearOrSegmentedScale)
{
    struct Case {
        float value;
        float fraction;
    };
    KX9Meter* linear = plainMeter();
    EXPECT_EQ(0.f, linear->getMinimumValue());
    EXPECT_EQ(1.f, linear->getMaximumValue());
    for (const Case c : {Case{0.25f, 0.25f}, Case{-1.f, 0.f}, Case{1.f, 1.f}, Case{2.f, 1.f}, Case{0.5f, 0.5f}}) {
        linear->setValue(c.value);
        EXPECT_FLOAT_EQ(c.fraction, linear->getFraction()) << c.value;
    }
    linear->setValue(2.f); // above the maximum: ignored, the fill stays at 0.5
    EXPECT_FLOAT_EQ(0.5f, linear->getFraction());
    EXPECT_FLOAT_EQ(0.5f, linear->getValue());

    KX9Meter* segmented = plainMeter();
    segmented->setMinimum(-60.f);
    segmented->setMaximum(0.f);
    for (float breakpoint : {-60.f, -40.f, -20.f, 0.f, -50.f})
        segmented->addBreakpoint(breakpoint);
    EXPECT_EQ((std::vector<float>{-40.f, -20.f, -50.f}), segmented->breakpoints()); // the ends are not taken
    KX9Meter* ordered = plainMeter();
    ordered->setMinimum(-60.f);
    ordered->setMaximum(0.f);
    ordered->addBreakpoint(-40.f);
    ordered->addBreakpoint(-20.f);
    for (const Case c : {Case{-50.f, 1.f / 6.f}, Case{-40.f, 1.f / 3.f}, Case{-30.f, 0.5f}, Case{-10.f, 5.f / 6.f},
                         Case{0.f, 1.f}, Case{-60.f, 0.f}, Case{-70.f, 0.f}}) {
        ordered->setValue(c.value);
        EXPECT_FLOAT_EQ(c.fraction, ordered->getFraction()) << c.value;
    }
}

TEST_F(MetersOffline, PlainEndsMoveEachOtherAndTheValueIsReapplied)
{
    KX9Meter* meter = plainMeter();
    feed(meter, 0.5f);
    meter->setMinimum(3.f);
    EXPECT_EQ(4.f, meter->getMaximumValue());
    EXPECT_EQ(3.f, meter->getValue());
    meter->setMaximum(-2.f);
    EXPECT_EQ(-3.f, meter->getMinimumValue());
    // Re-applied, 3 is above the new maximum and ignored: the value stays,
    // and the bar is full rather than overfilled.
    EXPECT_EQ(3.f, meter->getValue());
    EXPECT_FLOAT_EQ(1.f, meter->getFraction());
    meter->setValue(-2.5f);
    EXPECT_FLOAT_EQ(0.5f, meter->getFraction());
}

TEST_F(MetersOffline, FillGrowsFromTheBackgroundsOriginAndShortFillsAreScaled)
{
    KX9Meter* vertical = plainMeter();
    EXPECT_EQ(CCSize(27, 100), vertical->getContentSize());
    EXPECT_EQ(CCSize(27, 100), vertical->getBackgroundSprite()->getPreferredSize());
    EXPECT_EQ(CCPoint(13.5f, 0), vertical->getBackgroundSprite()->getPosition());
    EXPECT_EQ(CCPoint(0.5f, 0), vertical->getBackgroundSprite()->getAnchorPoint());
    vertical->setValue(0.5f);
    EXPECT_FLOAT_EQ(50.f, vertical->getFillSprite()->getContentSize().height);
    EXPECT_FLOAT_EQ(1.f, vertical->getFillSprite()->getScaleY());
    // 10 of 100: shorter than the fill image's 27, so drawn at 27 and scaled by 10 / 27.
    vertical->setValue(0.1f);
    EXPECT_FLOAT_EQ(10.f / 27.f, vertical->getFillSprite()->getScaleY());
    EXPECT_NEAR(10.f, drawnFill(vertical), 1e-4f);
    vertical->setValue(0.f);
    EXPECT_FLOAT_EQ(0.f, drawnFill(vertical));

    AC2Meter* horizontal = boundMeter(kLeftMeter, 0.f, 1.f, 2, true, false);
    horizontal->setMeterSize(200, 20);
    EXPECT_EQ(CCPoint(0, 0), horizontal->getBackgroundSprite()->getAnchorPoint());
    show(horizontal, 0.25f);
    EXPECT_FLOAT_EQ(50.f, drawnFill(horizontal));
    EXPECT_FLOAT_EQ(20.f, horizontal->getFillSprite()->getContentSize().height);

    // Inverted: the background turned over, the fill the rest of the bar.
    AC2Meter* invertedV = boundMeter(kRightMeter, 0.f, 1.f, 2, false, true);
    EXPECT_EQ(180.f, invertedV->getBackgroundSprite()->getRotation());
    EXPECT_EQ(CCPoint(13.5f, 100), invertedV->getBackgroundSprite()->getPosition());
    show(invertedV, 0.25f);
    EXPECT_FLOAT_EQ(75.f, drawnFill(invertedV));
    AC2Meter* invertedH = boundMeter(kGain, 0.f, 1.f, 2, true, true);
    EXPECT_EQ(CCPoint(1, 1), invertedH->getBackgroundSprite()->getAnchorPoint());
    EXPECT_EQ(CCPoint(0, 0), invertedH->getBackgroundSprite()->getPosition());
}

TEST_F(MetersOffline, BoundMeterRefusesCrossingBoundsAtCreationAndLater)
{
    // Created with the range 0 to 1: the maximum is set first.
    expectFailure("AC2Meter attempt to set max < min", [&] { boundMeter(kLeftMeter, -60.f, -1.f); });
    expectFailure("AC2Meter attempt to set min > max", [&] { boundMeter(kLeftMeter, 5.f, 3.f); });
    HeadlessStage::tick(); // the refused meters go with the pool
    EXPECT_TRUE(sent().empty()); // and were never bound

    AC2Meter* meter = boundMeter(kLeftMeter, -60.f, 0.f);
    expectFailure("AC2Meter attempt to set min > max", [&] { meter->setMinimumValue(1.f); });
    expectFailure("AC2Meter attempt to set max < min", [&] { meter->setMaximum(-61.f); });
    EXPECT_EQ(-60.f, meter->getMinimumValue());
    EXPECT_EQ(0.f, meter->getMaximumValue());
    // Moving a bound does not re-apply the value.
    show(meter, -30.f);
    meter->setMinimumValue(-40.f);
    EXPECT_FLOAT_EQ(0.5f, meter->getFraction());
}

TEST_F(MetersOffline, BoundMeterOfZeroToHundredShowsThePercentUnclamped)
{
    AC2Meter* percent = boundMeter(kGain, 0.f, 100.f);
    AC2Meter* units = boundMeter(kLeftMeter, -60.f, 0.f, 3);
    // Type 2 asks at once; type 3 waits for its screen.
    EXPECT_EQ(Lines{protocolLine("asyncget", kGain + "\\%")}, sent());
    answer(protocolLine("get", kGain + "\\%", {"120"}));
    EXPECT_FLOAT_EQ(1.2f, percent->getFraction());
    EXPECT_EQ(0.f, percent->getValue()); // the value is not the percent's
    EXPECT_EQ(Lines{protocolLine("asyncget", kGain + "\\%")}, sent()); // and asks again
    units->requestMeter(false);
    EXPECT_EQ(Lines{protocolLine("asyncget", kLeftMeter + "\\f")}, sent());
    answer(protocolLine("get", kLeftMeter + "\\f", {"-15"}));
    EXPECT_FLOAT_EQ(0.75f, units->getFraction());
    EXPECT_EQ(-15.f, units->getValue());
}

// A far reading overfills a bar only as far as the screen's edge, whichever
// way the bar grows; an ordinary overfill is as the reading says.
TEST_F(MetersOffline, AFarReadingOverfillsTheBarNoFurtherThanTheScreensEdge)
{
    // Where the frame drew: the box around every recorded quad's corners.
    const auto drawnBox = [] {
        HeadlessStage::tick();
        CCRecordingBackend* backend = HeadlessStage::backend();
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const auto& command : backend->commands()) {
            if (command.type != CCRecordingBackend::Command::Type::Quad || command.vertexCount == 0)
                continue;
            const CCRect box = backend->bounds(command);
            x0 = std::min(x0, box.getMinX());
            y0 = std::min(y0, box.getMinY());
            x1 = std::max(x1, box.getMaxX());
            y1 = std::max(y1, box.getMaxY());
        }
        return CCRect(x0, y0, x1 - x0, y1 - y0);
    };
    const std::string paths[] = {kLeftMeter, kRightMeter, kGain, kThreshold};
    int next = 0;
    for (const bool horizontal : {false, true}) {
        for (const bool inverted : {false, true}) {
            SCOPED_TRACE(std::string(horizontal ? "horizontal" : "vertical") + (inverted ? " inverted" : ""));
            AC2Meter* meter = boundMeter(paths[next++], 0.f, 100.f, 2, horizontal, inverted);
            if (horizontal)
                meter->setMeterSize(160.f, 27.f);
            show(meter, 120.f); // as the reading says: 1.2 bars, or none when inverted
            EXPECT_NEAR(inverted ? 0.f : 1.2f * (horizontal ? 160.f : 100.f), drawnFill(meter), 1e-3f);
            for (const float far : {1e30f, 3e9f, -3e38f, 150000.f, -150000.f}) {
                SCOPED_TRACE(far);
                show(meter, far);
                const bool grows = (far > 0.f) != inverted;
                if (!grows) {
                    EXPECT_EQ(0.f, drawnFill(meter));
                    continue;
                }
                EXPECT_GT(drawnFill(meter), 2.f * (horizontal ? 160.f : 100.f));
                const CCRect box = drawnBox();
                // On the screen, up to its edge in the direction the bar grows.
                EXPECT_GE(box.getMinX(), -1e-2f);
                EXPECT_GE(box.getMinY(), -1e-2f);
                EXPECT_LE(box.getMaxX(), 1024.f + 1e-2f);
                EXPECT_LE(box.getMaxY(), 768.f + 1e-2f);
                if (horizontal) {
                    EXPECT_NEAR(inverted ? 0.f : 1024.f, inverted ? box.getMinX() : box.getMaxX(), 1e-2f);
                } else {
                    EXPECT_NEAR(inverted ? 0.f : 768.f, inverted ? box.getMinY() : box.getMaxY(), 1e-2f);
                }
            }
        }
    }
}

TEST_F(MetersOffline, PeakHoldsThenFallsByItsStepEveryTickUntilItMeetsTheValue)
{
    PeakMeter* meter = peakMeter(-60.f, 0.f, -60.f, -60.f);
    feed(meter, -10.f);
    EXPECT_FLOAT_EQ(-10.f, meter->getPeakValue());
    feed(meter, -10.f); // held
    EXPECT_FLOAT_EQ(-10.f, meter->getPeakValue());
    EXPECT_FLOAT_EQ(100.f * 50.f / 60.f, meter->getPeakSprite()->getPositionY());

    feed(meter, -30.f);
    EXPECT_FLOAT_EQ(-10.6f, meter->getPeakValue()); // at once, by 0 - (-60 / 100)
    std::vector<float> peaks;
    for (int frame = 0; frame < 40; ++frame) {
        HeadlessStage::tick(0.02f);
        peaks.push_back(meter->getPeakValue());
    }
    EXPECT_NEAR(-11.2f, peaks[0], 1e-4f);
    EXPECT_NEAR(-11.8f, peaks[1], 1e-4f);
    EXPECT_FLOAT_EQ(-30.f, peaks.back());
    const int steps = static_cast<int>(std::find(peaks.begin(), peaks.end(), -30.f) - peaks.begin());
    EXPECT_EQ(32, steps); // -10.6 - 33 * 0.6 would pass -30: the 33rd step stops at the value
    EXPECT_FLOAT_EQ(100.f * 30.f / 60.f, meter->getPeakSprite()->getPositionY());
    // The timer has stopped: a later value jumps the peak up and no tick lowers it below the value.
    feed(meter, -5.f);
    HeadlessStage::tick(0.02f, 3);
    EXPECT_FLOAT_EQ(-5.f, meter->getPeakValue());
}

TEST_F(MetersOffline, PeakStepIsTheMaximumLessAHundredthOfTheMinimum)
{
    PeakMeter* meter = peakMeter(-40.f, 20.f, -40.f, -40.f);
    feed(meter, 15.f);
    feed(meter, -39.f);
    EXPECT_FLOAT_EQ(15.f - 20.4f, meter->getPeakValue());
    HeadlessStage::tick(0.02f);
    EXPECT_FLOAT_EQ(15.f - 2.f * 20.4f, meter->getPeakValue());
    HeadlessStage::tick(0.02f);
    EXPECT_FLOAT_EQ(-39.f, meter->getPeakValue());
    meter->setPeak(50.f); // never above the maximum
    EXPECT_FLOAT_EQ(20.f, meter->getPeakValue());
}

TEST_F(MetersOffline, QuietReadingsShowTheMinimumOrTheMinimumVisibleLevel)
{
    struct Case {
        float value;
        float shown;
    };
    PeakMeter* meter = peakMeter(-60.f, 0.f, -50.f, -45.f);
    for (const Case c : {Case{-52.f, -60.f}, Case{-50.f, -60.f}, Case{-48.f, -45.f}, Case{-45.f, -45.f},
                         Case{-40.f, -40.f}}) {
        feed(meter, c.value);
        EXPECT_FLOAT_EQ(c.shown, meter->getValue()) << c.value;
    }
    // The panel defaults (both levels 1) show every reading up to 1 as the minimum.
    PeakMeter* defaults = peakMeter(-60.f, 0.f, 1.f, 1.f);
    feed(defaults, -3.f);
    EXPECT_EQ(-60.f, defaults->getValue());
    EXPECT_EQ(-60.f, defaults->getPeakValue());
}

TEST_F(MetersOffline, PeakMeterPollsItsUnitsAndShowsWhatTheUnitReports)
{
    PeakMeter* meter = peakMeter(-60.f, 0.f, -60.f, -60.f);
    EXPECT_EQ(Lines{protocolLine("asyncget", kLeftMeter + "\\f")}, sent());
    answer(protocolLine("get", kLeftMeter + "\\f", {"-12"}));
    EXPECT_FLOAT_EQ(-12.f, meter->getValue());
    EXPECT_FLOAT_EQ(-12.f, meter->getPeakValue());
    EXPECT_EQ(CCPoint(13.5f, 80.f), meter->getPeakSprite()->getPosition());
    EXPECT_EQ(27.f, meter->getPeakSprite()->getPreferredSize().width);
}

// The unit answers every reading at once and sends a value of its own with
// each answer, so that the answer is back while the frame still dispatches
// (a fast link, a busy unit). Every kind of polled meter still asks at most
// once per frame of the manager's poll, and asks again in every frame.
TEST_F(MetersOffline, EveryPolledMeterAsksAtMostOncePerFrameHoweverFastTheUnitAnswers)
{
    struct Case {
        const char* name;
        std::string svPath;
        Crossroads::SV_ASPECT_TYPE aspect;
        const char* suffix;
        std::vector<std::string> readings; // answered in turn
        // Binds the meter; returns what lets it go.
        std::function<std::function<void()>()> bind;
    };
    const std::string limiter = R"(\\Preset\Low Outputs Limiter\SV\ThresholdMeter)";
    const std::string analyser = R"(\\Preset\RTA\SV\AllMeters)";
    const Case cases[] = {
        {"BarOfPercents", kLeftMeter, Crossroads::SV_ASPECT_PERCENT, "\\%", {"70", "71"},
         [this] {
             AC2Meter* bar = boundMeter(kLeftMeter, 0.f, 100.f);
             return std::function<void()>([bar] { bar->removeFromParent(); });
         }},
        {"PeakMeter", kRightMeter, Crossroads::SV_ASPECT_UNITS, "\\f", {"-12", "-13"},
         [this] {
             PeakMeter* peak = place(PeakMeter::create("Common/MeterBG.png", "Common/MeterFill.png",
                                                       "Common/levelTop.png", &manager, path(kRightMeter)));
             return std::function<void()>([peak] { peak->removeFromParent(); });
         }},
        {"AnalyserLevelText", analyser, Crossroads::SV_ASPECT_STRING, "\\$", {"-40 -30", "-41 -31"},
         [this, analyser] {
             std::shared_ptr<AC2GuiSVString> text = makeControl<AC2GuiSVString>(&manager, path(analyser), nullptr, 2);
             return std::function<void()>([text]() mutable { text.reset(); });
         }},
        {"ThresholdLeds", limiter, Crossroads::SV_ASPECT_UNITS, "\\f", {"1", "2"},
         [this, limiter] {
             std::shared_ptr<AC2GuiSVUnits<int>> leds =
                 makeControl<AC2GuiSVUnits<int>>(&manager, path(limiter), [](int) {}, 2);
             return std::function<void()>([leds]() mutable { leds.reset(); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void()> release = c.bind();
        EXPECT_EQ(Lines{protocolLine("asyncget", c.svPath + c.suffix)}, sent());
        const std::shared_ptr<kx9test::OfflineDevice> link = manager.device(kOfflineNode);
        std::vector<int> asked(1, 1); // readings asked for, by frame
        std::size_t answered = 0;
        const auto answerAtOnce = [&] {
            for (const std::string& line : link->takeQueuedCommands()) {
                if (line.rfind("asyncget ", 0) != 0)
                    continue;
                ++asked.back();
                link->receiveLine(protocolLine("get", c.svPath + c.suffix, {c.readings[answered++ % 2]}) + "\n");
                link->receiveLine(protocolLine("set", kThreshold + "\\f", {std::to_string(answered)}) + "\n");
            }
        };
        // The bind's reading, then every reading the frames ask for.
        asked.back() = 0;
        link->receiveLine(protocolLine("get", c.svPath + c.suffix, {c.readings[answered++ % 2]}) + "\n");
        manager.onProcess = [&](const std::string&) { answerAtOnce(); };
        Crossroads::GuiSVCallback unit; // hears each answer as it is dispatched
        unit.bind(manager.connectSV(path(c.svPath), 0, 129),
                  [&](const Crossroads::GuiSV&, Crossroads::SV_ASPECT_TYPE) { answerAtOnce(); },
                  Crossroads::SV_FLAG_POLL);
        unit.subscribe(c.aspect);
        for (int frame = 0; frame < 10; ++frame) {
            asked.push_back(0);
            manager.poll();
        }
        EXPECT_EQ(std::vector<int>(10, 1), std::vector<int>(asked.begin() + 1, asked.end()));

        unit.unsubscribeAll();
        manager.onProcess = nullptr;
        release();
        HeadlessStage::tick();
        link->takeQueuedCommands();
        manager.poll();
    }
}

} // namespace
