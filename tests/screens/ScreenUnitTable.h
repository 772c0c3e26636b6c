#pragma once

// The simulated unit's table for the module screens: the shared table with
// the compressor's "ThresholdMeter" as the four-lamp level (0 green, 1
// yellow, 2 red, 3 off) that the compressor screen shows, like the output
// limiters' meters. The shared table describes that meter as a level in dB,
// which other tests read. The file lives beside the test's own folder for as
// long as the object.

#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kx9test {

class ScreenUnitTable {
public:
    ScreenUnitTable()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path folder = std::filesystem::path(KX9_BINARY_DIR) / "test-tmp";
        std::filesystem::create_directories(folder);
        file_ = (folder / (std::string(info->test_suite_name()) + "." + info->name() + ".svtable")).string();

        std::ifstream in(SimUnit::defaultDataFile());
        std::stringstream table;
        table << in.rdbuf();
        std::string text = table.str();
        const std::string meter = R"(\\Preset\Compressor\SV\ThresholdMeter )";
        const std::size_t at = text.find(meter);
        if (at == std::string::npos)
            throw std::runtime_error("the unit's table has no compressor threshold meter");
        const std::size_t end = text.find('\n', at);
        text.replace(at, end == std::string::npos ? std::string::npos : end - at,
                     meter + "type=int min=0 max=3 step=1 value=3");
        std::ofstream(file_) << text;
    }
    ~ScreenUnitTable()
    {
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }
    ScreenUnitTable(const ScreenUnitTable&) = delete;
    ScreenUnitTable& operator=(const ScreenUnitTable&) = delete;

    // The simulated unit's options with this table.
    SimOptions options(SimOptions base) const
    {
        base.dataFile = file_;
        return base;
    }

private:
    std::string file_;
};

} // namespace kx9test
