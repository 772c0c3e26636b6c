/*
 * Supplies the base versioner, whose check leaves the scene untouched.
 */
#include "maintenance/PresetVersioner.h"

namespace AC2Temp {

PresetVersioner::~PresetVersioner() = default;

bool PresetVersioner::check(std::int32_t, Scene&) const { return false; }

} // namespace AC2Temp
