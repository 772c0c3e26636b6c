#pragma once

#include <cstdint>

namespace AC2Temp {

class Scene;

// The preset version this program writes into every preset file.
inline constexpr std::int32_t currentPresetVersion = 2;

// Checks a scene read from a file of the given preset version. The base
// accepts every version and changes nothing.
class PresetVersioner {
public:
    virtual ~PresetVersioner();
    // True when the scene had to be changed.
    virtual bool check(std::int32_t version, Scene& scene) const;
};

} // namespace AC2Temp
