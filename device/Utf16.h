#pragma once

#include <cstdint>
#include <string>

namespace AC2 {

// Conversions used by string encoding 1 of the streams. Every character
// survives a round trip, those from U+E000 up (private use, full-width forms,
// U+FFFD) included, except what carries no text or is no character: a
// byte-order mark (U+FEFF, U+FFFE) in UTF-16 is dropped, and a surrogate
// without its partner becomes "?" (one encoded in UTF-8 as well).
std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const std::u16string& utf16);

} // namespace AC2
