// Numbers a unit should never send, through the simulated unit's control
// socket to the real screens: NaN, the infinities, doubles beyond float's
// range, -0, and numbers far beyond every control's range. Each screen's
// whole recorded frame, the menu bar with its mini meters included, is
// compared: after a number that is not finite every control shows its last
// valid state, -0 shows as 0, a number far out of range shows as the limit
// its control holds it to, and whatever a far number draws stays on the
// screen. Run under UndefinedBehaviorSanitizer (with float-to-int overflow
// checks), a conversion these numbers reach aborts.

#include "tests/graphs/GraphTestSupport.h"
#include "tests/screens/RecordedFrame.h"

#include "framework/CCRecordingBackend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace kx9test;

namespace {

const char* const kNotFinite[] = {"nan", "inf", "-inf", "1e308", "-1e308"};
// Far but finite: beyond every control's range, int's (3e9) and nearly float's (-3e38).
const char* const kFar[] = {"-3e38", "3e9", "1e30"};
const std::vector<const char*> kFarAbove = {"1e30", "3e9"};
const std::vector<const char*> kFarBelow = {"-1e30", "-3e38"};

// One value of the unit that a screen shows.
struct Feed {
    std::string path;
    std::string valid; // a value the unit may hold, set as the unit sets it
    // The number whose display the numbers of kFarAbove (kFarBelow) must
    // equal: the limit every control of the value holds it to. Empty: the
    // last valid value (every control ignores it); kUnchecked: no control
    // limits it alike (its far numbers are only held to the screen).
    std::string above;
    std::string below;
    std::string forms; // the representations the odd numbers go to (empty: the numbers)

    Feed(std::string path, std::string valid, std::string above, std::string below, std::string forms = "")
        : path(std::move(path)), valid(std::move(valid)), above(std::move(above)), below(std::move(below)),
          forms(std::move(forms))
    {
    }
};

const std::string kUnchecked = "-";

struct ScreenCase {
    const char* name;
    int menuState;
    int subState;
    std::vector<Feed> feeds;
};

std::string sv(const std::string& object, const std::string& stateVariable)
{
    return "\\\\Preset\\" + object + "\\SV\\" + stateVariable;
}

std::vector<ScreenCase> screens()
{
    const std::string limiter = "High Outputs Limiter";
    return {
        {"compressor",
         14,
         0,
         {
             {sv("Compressor", "Threshold"), "-30", "200", "-200"},  // slider, graph
             {sv("Compressor", "Ratio"), "2", "1000000", "0"},       // detent slider, graph
             {sv("Compressor", "Gain"), "6", "200", "-200"},
             {sv("Compressor", "Softlane"), "4", "200", "0"},        // int
             {sv("Compressor", "MaxInputLevel"), "-30", "100", "0"}, // percent
             {sv("Compressor", "Attack"), "20", "100", "0"},
             {sv("Compressor", "Compressor"), "On", "0", "0"},       // on/off button
             {sv("Compressor", "ThresholdMeter"), "1", "3", "0"},    // polled LEDs
         }},
        {"limiter",
         18,
         1,
         {
             {sv(limiter, "Threshold"), "-10", "200", "-200"},
             {sv(limiter, "Softlane"), "3", "200", "0"},
             {sv(limiter, "MaxInputLevel"), "-20", "100", "0"},
             {sv(limiter, "Limiter"), "On", "0", "0"},
             // The screen's LEDs hold it to 0..3, the menu bar's lamp shows none below 0.
             {sv(limiter, "ThresholdMeter"), "2", "3", "-5"},
         }},
        {"graphic EQ",
         9,
         1,
         {
             {sv("StereoGEQ", "1.0 kHz"), "6", "12", "-30"},
             {sv("StereoGEQ", "20 Hz"), "-9", "12", "-30"},
             {sv("StereoGEQ", "GraphicEQ"), "On", "0", "0"},
         }},
        {"output EQ",
         17,
         1,
         {
             // A band's design at a gain or frequency far out of range has no finite twin.
             {sv("High Outputs PEQ", "Band_1_Frequency"), "1000", kUnchecked, kUnchecked},
             {sv("High Outputs PEQ", "Band_1_Gain"), "6", kUnchecked, kUnchecked},
             {sv("High Outputs PEQ", "Band_1_Q"), "2", kUnchecked, kUnchecked},
             // A bell: the Q controls show Q's odd numbers (a shelf moves them to the slope).
             {sv("High Outputs PEQ", "Band_1_Type"), "Bell", kUnchecked, kUnchecked},
         }},
        {"Howl Guard",
         10,
         0,
         {
             {sv("Hwl", "Band_1_Gain"), "-6", kUnchecked, kUnchecked},
             {sv("Hwl", "Band_1_Frequency"), "1000", kUnchecked, kUnchecked},
             {sv("Hwl", "NumFixedFilters"), "3", "12", "0"}, // the twelve filter captions
         }},
        {"crossover",
         16,
         0,
         {
             {sv("Crossover", "Band_1_HPFrequency"), "100", kUnchecked, kUnchecked},
             {sv("Crossover", "Band_1_Gain"), "-6", kUnchecked, kUnchecked},
             {sv("Crossover", "Band_1_HPType"), "Butterworth 24", kUnchecked, kUnchecked},
         }},
        {"input delay",
         15,
         0,
         {
             // The three figures of the text, the marker and the slider.
             {sv("Back Line Delay", "Amount"), "20", kUnchecked, kUnchecked, "all"},
         }},
        {"analyser",
         11,
         0,
         {
             {sv("RTA", "AllMeters"), "-10 -20 -30", "100", "-100"},
         }},
        {"input and output meters",
         7,
         0,
         {
             // Percent bar on the screen, level bar in the menu bar: no limit alike above.
             {sv("InputMeters", "LeftInput"), "-20", kUnchecked, "-100"},
             {sv("InputMeters", "LeftInputClip"), "On", kUnchecked, "0"},
             {sv(limiter, "ThresholdMeter"), "1", "3", "-5"},
             {sv("OutputGains", "HighLeftOutputMute"), "Muted", "0", "0"},
             {sv("OutputMeters", "HighLeftOutput"), "-12", kUnchecked, "-100"},
         }},
        {"presets",
         6,
         0,
         {
             // No slot: nothing marked anew, and the menu bar shows no preset number.
             {"\\\\Storage\\Presets\\SV\\CurrentPreset", "5", "0", "0"},
         }},
    };
}

// The commands of the last frame that run over the screen's edge: drawn
// partly on the screen and partly beyond it (what lies wholly beyond it, as
// a handle parked out of sight, is no part of the picture). One line each.
std::vector<std::string> spillsOverTheScreen()
{
    using Command = cocos2d::CCRecordingBackend::Command;
    constexpr float kWidth = 1024.f;
    constexpr float kHeight = 768.f;
    constexpr float kSlack = 1.f; // smoothing and rounding at an edge
    cocos2d::CCRecordingBackend* backend = HeadlessStage::backend();
    std::vector<std::string> spills;
    std::size_t index = 0;
    for (const Command& command : backend->commands()) {
        ++index;
        if (command.vertexCount == 0 ||
            (command.type != Command::Type::Quad && command.type != Command::Type::Primitive))
            continue;
        const cocos2d::CCRect box = backend->bounds(command);
        const float x0 = box.getMinX(), y0 = box.getMinY(), x1 = box.getMaxX(), y1 = box.getMaxY();
        const bool touches = x1 > 0.f && x0 < kWidth && y1 > 0.f && y0 < kHeight;
        const bool inside = x0 >= -kSlack && x1 <= kWidth + kSlack && y0 >= -kSlack && y1 <= kHeight + kSlack;
        if (touches && !inside) {
            char text[160];
            std::snprintf(text, sizeof text, "command %zu: (%.1f %.1f) to (%.1f %.1f)", index, x0, y0, x1, y1);
            spills.push_back(text);
        }
    }
    return spills;
}

class OddValues : public ScreenFramesOnSim {
protected:
    // A far number must show the very pictures its limit shows (the preset
    // indicator's, among them), not only the same shapes.
    OddValues() { comparePictures = true; }
    // At rest, every frame on the way drawn with finite numbers only.
    std::vector<std::string> arrived()
    {
        return ScreenFramesOnSim::arrived([] { EXPECT_TRUE(frameIsFinite()); });
    }
    void setAll(const std::vector<Feed>& feeds, std::string Feed::*text)
    {
        for (const Feed& feed : feeds)
            sim.setValue(feed.path, feed.*text);
    }
    void oddAll(const std::vector<Feed>& feeds, const std::string& odd)
    {
        for (const Feed& feed : feeds)
            sim.setOddValue(feed.path, odd, feed.forms);
    }
    // Every feed at `odd`, or at its reference when it has one (empty: its valid value).
    void referenceAll(const std::vector<Feed>& feeds, std::string Feed::*reference)
    {
        for (const Feed& feed : feeds) {
            const std::string& number = feed.*reference;
            if (number.empty() || number == kUnchecked)
                sim.setValue(feed.path, feed.valid);
            else
                sim.setOddValue(feed.path, number, feed.forms);
        }
    }
    // Far out of range, on the feeds that have a limit alike for all their controls.
    void checkFarOutOfRange(const std::vector<Feed>& all, const std::vector<const char*>& fars,
                            std::string Feed::*reference)
    {
        std::vector<Feed> feeds;
        for (const Feed& feed : all) {
            if (feed.*reference != kUnchecked)
                feeds.push_back(feed);
        }
        if (feeds.empty())
            return;
        setAll(all, &Feed::valid);
        arrived();
        for (const char* far : fars) {
            oddAll(feeds, far);
            const std::vector<std::string> shown = arrived();
            referenceAll(feeds, reference);
            expectSameFrame(arrived(), shown, std::string(far) + " as the limit its controls hold it to");
        }
    }
    // Far but finite numbers on every feed, limited alike or not: whatever
    // the frame shows of them lies on the screen.
    void checkFarStaysOnTheScreen(const std::vector<Feed>& all)
    {
        for (const char* far : kFar) {
            oddAll(all, far);
            arrived();
            for (const std::string& spill : spillsOverTheScreen())
                ADD_FAILURE() << far << " runs over the screen's edge: " << spill;
        }
    }
};

TEST_F(OddValues, EveryControlKeepsItsLastValidStateAndHoldsNumbersFarOutOfRange)
{
    for (const ScreenCase& c : screens()) {
        SCOPED_TRACE(c.name);
        open(c.menuState, c.subState);
        ASSERT_NE(nullptr, scene->currentLayer());

        setAll(c.feeds, &Feed::valid);
        const std::vector<std::string> valid = arrived();
        for (const char* odd : kNotFinite) {
            oddAll(c.feeds, odd);
            expectSameFrame(valid, arrived(), std::string(odd) + " after the valid values");
        }

        oddAll(c.feeds, "0");
        const std::vector<std::string> zero = arrived();
        oddAll(c.feeds, "-0");
        expectSameFrame(zero, arrived(), "-0 as 0");

        checkFarStaysOnTheScreen(c.feeds);
        checkFarOutOfRange(c.feeds, kFarAbove, &Feed::above);
        checkFarOutOfRange(c.feeds, kFarBelow, &Feed::below);
        setAll(c.feeds, &Feed::valid);
    }
}

} // namespace
