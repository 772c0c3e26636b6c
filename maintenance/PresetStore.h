#pragma once

#include "maintenance/PresetVersioner.h"

#include <cstdint>
#include <string>
#include <vector>

// The process-wide description of the unit's preset storage. Only the preset
// version is read: every preset file the program writes carries it.
class PresetStore {
public:
    std::string currentPresetFolder = "./currentpreset/";
    std::string userPresetFolder = "./presets/";
    std::string factoryPresetFolder = "./factorypresets/";
    std::vector<std::uint8_t> groups{0, 1, 2};
    std::uint16_t slotCount = 100;
    std::int32_t presetVersion = AC2Temp::currentPresetVersion;
    const AC2Temp::PresetVersioner* versioner;

    PresetStore();
};

extern const PresetStore presetStore;
