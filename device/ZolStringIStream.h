#pragma once

#include <sstream>
#include <string>

namespace AC2 {

// Every text-to-value conversion reads through this stream, so that numbers
// follow the standard extraction rules (leading blanks skipped, the longest
// numeric prefix taken, out-of-range values rejected).
class ZolStringIStream : public std::istringstream {
public:
    explicit ZolStringIStream(const std::string& text) : std::istringstream(text) {}
};

} // namespace AC2
