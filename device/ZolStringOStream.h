/*
 * Builds text in memory with the standard string stream's behaviour unchanged.
 */
#pragma once

#include <sstream>

namespace AC2 {

class ZolStringOStream : public std::ostringstream {
public:
    ZolStringOStream() = default;
};

} // namespace AC2
