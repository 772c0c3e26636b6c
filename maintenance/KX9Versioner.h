#pragma once

#include "maintenance/PresetVersioner.h"

namespace AC2Temp {

// Drops the values of a scene from any other preset version (name and number
// stay). Nothing calls it yet: files of every version are read as they are.
class KX9Versioner : public PresetVersioner {
public:
    bool check(std::int32_t version, Scene& scene) const override;
};

// The process-wide versioner of the preset store.
extern const KX9Versioner kx9Versioner;

} // namespace AC2Temp
