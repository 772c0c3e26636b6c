#pragma once

// What the tunings table reads of the equipment library: one row of the
// library manager's tuning map by its key (brand "." series). The manager
// lives in wizard/, above this layer, so it installs an implementation here
// instead of being included; until it does, the library has no rows.
//
// Threads: main thread only.

#include <optional>
#include <string>

class TuningLibrary {
public:
    struct Row {
        int action = 0; // 0 no change, 1 remove, 2 load or update
        int state = 0;  // 1 has an update, 2 loaded, 3 not loaded
        std::string brand;
        std::string series;
        bool amplifierData = true; // every file of the row is amplifier data
    };

    virtual ~TuningLibrary() = default;

    // The row of a key, or nothing when the map holds no such key. Looking
    // up never adds a row to the map.
    virtual std::optional<Row> row(const std::string& key) const
    {
        (void)key;
        return std::nullopt;
    }
};

// The library in force: the empty one above until the manager installs its own.
const TuningLibrary& tuningLibrary();
// Installs the manager's library (not owned; null restores the empty one).
void setTuningLibrary(const TuningLibrary* library);
