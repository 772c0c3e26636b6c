#pragma once

// A unit without a socket for the binding tests: the controller manager's
// link to node 10.0.0.7 is offline, the test plays the unit by feeding answer
// lines (dispatched by the next poll, as in the frame loop) and reads the
// commands the bindings queued.

#include "tests/device/OfflineLink.h"

#include "device/AC2Exception.h"
#include "widgets/AC2GuiControl.h"
#include "widgets/ControlRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx9test {

using Lines = std::vector<std::string>;

const std::string kOfflineNode = "10.0.0.7";
const std::string kThreshold = R"(\\Preset\Compressor\SV\Threshold)";
const std::string kRatio = R"(\\Preset\Compressor\SV\Ratio)";
const std::string kGain = R"(\\Preset\Compressor\SV\Gain)";
const std::string kSoftlane = R"(\\Preset\Compressor\SV\Softlane)";
const std::string kOnOff = R"(\\Preset\Compressor\SV\Compressor)";
const std::string kPresetName = R"(\\Storage\Presets\SV\Name_1)";
const std::string kVersion = R"(\\Node\AT\Software_Version)";
const std::string kLeftMeter = R"(\\Preset\InputMeters\SV\LeftInput)";
const std::string kRightMeter = R"(\\Preset\InputMeters\SV\RightInput)";

inline std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A protocol line: word, quoted path with suffix, quoted values.
inline std::string protocolLine(const std::string& word, const std::string& pathWithSuffix,
                                const std::vector<std::string>& values = {})
{
    std::string line = word + " " + quoted(pathWithSuffix);
    for (const std::string& value : values)
        line += " " + quoted(value);
    return line;
}

// The call must throw AC2Exception with exactly this message.
template <class Call>
void expectFailure(const std::string& message, Call&& call)
{
    try {
        call();
        ADD_FAILURE() << "no exception; expected \"" << message << "\"";
    } catch (const AC2::AC2Exception& e) {
        EXPECT_EQ(message, e.what());
    }
}

class OfflineUnit : public ::testing::Test {
protected:
    // Every test leaves the process-wide registry as it found it: empty.
    ~OfflineUnit() override { EXPECT_TRUE(AC2GuiControl::controlRegistry().empty()); }

    static Crossroads::NetPath path(const std::string& protocolPath) { return onNode(kOfflineNode, protocolPath); }

    // The commands queued since the last call, without their line feeds.
    Lines sent()
    {
        Lines lines;
        if (const auto link = manager.device(kOfflineNode)) {
            for (std::string line : link->takeQueuedCommands()) {
                if (!line.empty() && line.back() == '\n')
                    line.pop_back();
                lines.push_back(line);
            }
        }
        return lines;
    }

    // The unit answers; the next frame's poll dispatches it.
    void answer(const std::string& line)
    {
        manager.device(kOfflineNode)->receiveLine(line + "\n");
        manager.poll();
    }
    // The subscription answer of a number state variable: text, units, percent, raw.
    void answerSubscribed(const std::string& svPath, const std::string& text, const std::string& units,
                          const std::string& percent)
    {
        answer(protocolLine("subr", svPath + "\\*", {text, units, percent, units}));
    }
    // The threshold as the unit first reports it: -20 dB.
    void answerThreshold() { answerSubscribed(kThreshold, "-20.0 dB", "-20", "66.666667"); }

    OfflineManager manager;
};

} // namespace kx9test
