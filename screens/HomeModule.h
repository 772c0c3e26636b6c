#pragma once

// One module of the home screen's signal flow whose state the unit reports:
// the object and state variable under the virtual device "Preset", and the
// panel nodes that show it on and off. Rows without a module state have
// four empty texts.
//
// Threads: main thread only (the states change inside ControllerManager::poll).

#include <array>
#include <string>

struct HomeModule {
    static constexpr std::size_t kCount = 21;

    std::string objectName;
    std::string stateVariable;
    std::string onNode;
    std::string offNode;
    bool isOn = false;

    // The process-wide table, one row per home screen block, in block order;
    // it outlives every home screen, so a late value never reaches a screen.
    static std::array<HomeModule, kCount>& table();
};
