#pragma once

#include "tests/sim/StateVariable.h"

#include <istream>
#include <map>
#include <string>

namespace kx9sim {

// The simulated unit's state variables, keyed by their path without node and
// without representation suffix, such as \\Preset\Compressor\SV\Threshold.
//
// Data file: one state variable per line, the path (quoted when it holds
// blanks) followed by key=value fields; values may be quoted with " or '.
// Blank lines and lines starting with # are ignored. Keys:
//   type     float | int | enum | string            (default float)
//   min, max range of the units value                 (default 0 and 100)
//   step     units per bump step                      (default 1)
//   format   printf form of the text, e.g. "%.1f dB", or delay (ms/ft/m)
//   enabled  true | false                              (default true)
//   entries  enumeration entries separated by |
//   value    initial value as its text form
class SvTable {
public:
    // Reads a data file; a broken file throws SimError naming the file and line.
    void load(const std::string& fileName);
    void read(std::istream& in, const std::string& sourceName);

    StateVariable* find(const std::string& path);
    const StateVariable* find(const std::string& path) const;
    StateVariable& add(const std::string& path, const StateVariable& variable);
    const std::map<std::string, StateVariable>& variables() const { return variables_; }

    // Splits a protocol path into the state variable's path and the suffix
    // after it (without its backslash; empty when there is none). False when
    // the text names no state variable or attribute.
    static bool splitPath(const std::string& text, std::string& path, std::string& suffix);

private:
    void readLine(const std::string& line, const std::string& where);

    std::map<std::string, StateVariable> variables_;
};

} // namespace kx9sim
