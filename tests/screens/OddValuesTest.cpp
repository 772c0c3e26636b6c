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
#include "tests/screens/ModuleScreenOnSim.h"

#include "framework/CCLabelProtocol.h"
#include "framework/CCRecordingBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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

// The last frame as text: the texts of the screen's named labels (so that a
// difference is told by name), then one line per recorded command: what is
// drawn where, in which colours and with which part of which picture.
std::vector<std::string> recordedFrame()
{
    using Command = cocos2d::CCRecordingBackend::Command;
    cocos2d::CCRecordingBackend* backend = HeadlessStage::backend();
    std::vector<std::string> lines;
    for (const auto& [id, node] : ControlLayer::controlsByName()) {
        if (auto* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node))
            lines.push_back("label " + id + " \"" + label->getString() + "\"");
    }
    char text[160];
    for (const Command& command : backend->commands()) {
        std::string line = std::to_string(static_cast<int>(command.type));
        if (command.type == Command::Type::Scissor) {
            std::snprintf(text, sizeof text, " %d %.3f %.3f %.3f %.3f", command.scissorEnabled ? 1 : 0,
                          command.scissor.origin.x, command.scissor.origin.y, command.scissor.size.width,
                          command.scissor.size.height);
            line += text;
        }
        if (command.type == Command::Type::Primitive) {
            std::snprintf(text, sizeof text, " mode %d colour %.3f %.3f %.3f %.3f", static_cast<int>(command.mode),
                          command.color.r, command.color.g, command.color.b, command.color.a);
            line += text;
        }
        for (unsigned i = 0; i < command.vertexCount; ++i) {
            const cocos2d::ccV2F_C4B_T2F& v = backend->vertex(command.firstVertex + i);
            std::snprintf(text, sizeof text, " (%.3f %.3f #%02x%02x%02x%02x %.4f %.4f)", v.vertices.x, v.vertices.y,
                          v.colors.r, v.colors.g, v.colors.b, v.colors.a, v.texCoords.u, v.texCoords.v);
            line += text;
        }
        lines.push_back(line);
    }
    return lines;
}

// The last frame as recordedFrame tells it, in the numbers it prints at the
// precision it prints them: equal exactly when the texts are (but for a
// rounding tie or the sign of a zero), and cheap enough to take after every
// tick.
std::string frameNumbers()
{
    using Command = cocos2d::CCRecordingBackend::Command;
    cocos2d::CCRecordingBackend* backend = HeadlessStage::backend();
    std::string out;
    const auto put = [&out](long long number) { out.append(reinterpret_cast<const char*>(&number), sizeof number); };
    const auto at = [](float value, double scale) -> long long {
        const double scaled = static_cast<double>(value) * scale;
        if (std::fabs(scaled) < 1e15)
            return std::llround(scaled);
        long long bits = 0; // beyond what a long long holds, or no number: the float itself
        std::memcpy(&bits, &value, sizeof value);
        return bits | 1LL << 62;
    };
    for (const auto& [id, node] : ControlLayer::controlsByName()) {
        if (auto* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node)) {
            const std::string text = label->getString();
            put(static_cast<long long>(id.size()));
            out += id;
            put(static_cast<long long>(text.size()));
            out += text;
        }
    }
    for (const Command& command : backend->commands()) {
        put(static_cast<int>(command.type));
        if (command.type == Command::Type::Scissor) {
            put(command.scissorEnabled ? 1 : 0);
            for (float f : {command.scissor.origin.x, command.scissor.origin.y, command.scissor.size.width,
                            command.scissor.size.height})
                put(at(f, 1e3));
        }
        if (command.type == Command::Type::Primitive) {
            put(static_cast<int>(command.mode));
            for (float f : {command.color.r, command.color.g, command.color.b, command.color.a})
                put(at(f, 1e3));
        }
        put(static_cast<long long>(command.vertexCount));
        for (unsigned i = 0; i < command.vertexCount; ++i) {
            const cocos2d::ccV2F_C4B_T2F& v = backend->vertex(command.firstVertex + i);
            put(at(v.vertices.x, 1e3));
            put(at(v.vertices.y, 1e3));
            put(static_cast<long long>(v.colors.r) << 24 | static_cast<long long>(v.colors.g) << 16 |
                static_cast<long long>(v.colors.b) << 8 | static_cast<long long>(v.colors.a));
            put(at(v.texCoords.u, 1e4));
            put(at(v.texCoords.v, 1e4));
        }
    }
    return out;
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

class OddValues : public ModuleScreenOnSim {
protected:
    // Logged in as the program is: the menu bar's mini meters and preset
    // indicator follow the unit on every screen.
    OddValues()
    {
        scene->onDeviceConnected();
        EXPECT_TRUE(framesUntil([&] { return scene->menuState() == MainScene::kHomeScreen; }));
    }

    // The unit's numbers have arrived, those that are polled too and those
    // of controls a value moves to another state variable, and the frames
    // drawn with them have come to rest (an analyser's peak holds for half a
    // second, then falls): the frame then.
    std::vector<std::string> arrived()
    {
        std::vector<std::string> before;
        for (;;) {
            settle();
            std::vector<std::string> frame = restingFrame();
            if (frame == before)
                return frame;
            before = std::move(frame);
        }
    }
    // A frame that the next 20 frames all repeat (longer than a peak holds).
    static std::vector<std::string> restingFrame()
    {
        constexpr int kRestingFrames = 20;
        std::string last;
        int same = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (same < kRestingFrames && std::chrono::steady_clock::now() < deadline) {
            SceneStage::tick();
            EXPECT_TRUE(frameIsFinite());
            std::string frame = frameNumbers();
            same = frame == last ? same + 1 : 0;
            last = std::move(frame);
        }
        return recordedFrame();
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
    static void expectSameFrame(const std::vector<std::string>& expected, const std::vector<std::string>& shown,
                                const std::string& what)
    {
        if (expected == shown)
            return;
        std::size_t i = 0;
        while (i < expected.size() && i < shown.size() && expected[i] == shown[i])
            ++i;
        const auto line = [](const std::vector<std::string>& frame, std::size_t at) {
            return at < frame.size() ? frame[at].substr(0, 300) : std::string("(none)");
        };
        ADD_FAILURE() << what << ": the frame differs from command " << i << " of " << expected.size() << "/"
                      << shown.size() << "\n  expected: " << line(expected, i) << "\n  shown:    " << line(shown, i);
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
