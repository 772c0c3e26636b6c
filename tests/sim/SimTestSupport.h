#pragma once

// Shared by the simulated unit's own socket tests.

#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <utility>
#include <vector>

namespace kx9test {

inline const std::string kThresholdPath = "\\\\Preset\\Compressor\\SV\\Threshold";
inline const std::string kLoginAccepted = "connect logged in as administrator\n";

inline std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A unit on a free address with a free control-protocol port and no discovery.
inline SimOptions protocolOnlyOptions(std::vector<std::string> arguments = {})
{
    SimOptions options;
    options.port = 0;
    options.discoveryPort = -1;
    options.arguments = std::move(arguments);
    return options;
}

// One unit per test, fresh state every time.
class SimUnitTest : public ::testing::Test {
protected:
    std::unique_ptr<SimLineClient> loggedIn() { return sim.loggedInClient(); }

    SimUnit sim{protocolOnlyOptions()};
};

} // namespace kx9test
