#pragma once

#include <cstdint>
#include <string>

namespace AC2 {

// Conversions used by string encoding 1 of the streams. Characters from
// U+D800 to U+FFFF do not survive them (they become "?"), as the unit's own
// software converts them.
std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const std::u16string& utf16);

} // namespace AC2
