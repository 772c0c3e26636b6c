/*
 * Parses arbitrary bytes as a network path and checks component bounds, copying, comparison and
 * hashing.
 */
#include "device/NetPath.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The lowest bit of the first byte selects the mode and the rest is the path: 0x41 gives true,
    // 0x40 false.
    const bool withNode = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Crossroads::NetPath path;
    path.parse(text, withNode);
    for (const auto& c : path.components()) {
        // A component always lies inside the text, right after a separator.
        if (c.isSet() && (c.offset() < 2 || c.offset() + c.length() > text.size() || text[c.offset() - 1] != '\\'))
            std::abort();
    }
    const Crossroads::NetPath copy = path;
    // Equal paths must neither order before one another nor hash differently.
    if (!(copy == path) || copy < path || copy.hash() != path.hash())
        std::abort();
    std::string out;
    path.getObjects(out);
    path.getAttribute(out);
    (void)path.toString(false, withNode);
    (void)path.toString(true, true);
    return 0;
}
