#pragma once

// Texts cut by UTF-8 characters rather than by bytes, so that a shortened
// name never ends in part of a character. A continuation byte belongs to the
// character before it (a stray one at the start counts as a character).
//
// Threads: any; the functions keep no state.

#include <cstddef>
#include <string>

namespace Utf8Text {

// The number of characters of a text.
std::size_t characterCount(const std::string& text);

// The first `count` characters of a text (the whole text when it has no more).
std::string firstCharacters(const std::string& text, std::size_t count);

// The first `count` characters followed by "..." when the text has more;
// otherwise the text itself.
std::string shortened(const std::string& text, std::size_t count);

} // namespace Utf8Text
