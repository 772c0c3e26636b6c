/*
 * Defines the one shared preset store and points it at kx9Versioner.
 */
#include "maintenance/PresetStore.h"

#include "maintenance/KX9Versioner.h"

PresetStore::PresetStore() : versioner(&AC2Temp::kx9Versioner) {}

const PresetStore presetStore;
