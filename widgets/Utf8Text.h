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

// The most characters that a text from a unit keeps on its way to the
// screen: several times what the widest label shows, so that a name is only
// ever cut for its width, while a name of tens of thousands of characters
// costs no more to show than a long one.
constexpr std::size_t kLongestShownText = 1024;

// The text's first kLongestShownText characters (the whole text when it has
// no more).
std::string bounded(const std::string& text);

} // namespace Utf8Text
