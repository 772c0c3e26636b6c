/*
 * Clears a scene whose preset version differs from the current one and reports whether it did.
 */
#include "maintenance/KX9Versioner.h"

#include "maintenance/Scene.h"

namespace AC2Temp {

const KX9Versioner kx9Versioner;

bool KX9Versioner::check(std::int32_t version, Scene& scene) const
{
    if (version == currentPresetVersion)
        return false;
    scene.clear();
    return true;
}

} // namespace AC2Temp
