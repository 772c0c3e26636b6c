#include "widgets/Utf8Text.h"

namespace Utf8Text {

namespace {

bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// The byte where character number `count` starts; the text's size when it has no more.
std::size_t characterStart(const std::string& text, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && continuationByte(text[i]))
            continue;
        if (characters == count)
            return i;
        ++characters;
    }
    return text.size();
}

} // namespace

std::size_t characterCount(const std::string& text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 0 || !continuationByte(text[i]))
            ++characters;
    }
    return characters;
}

std::string firstCharacters(const std::string& text, std::size_t count)
{
    return text.substr(0, characterStart(text, count));
}

std::string shortened(const std::string& text, std::size_t count)
{
    const std::size_t end = characterStart(text, count);
    return end < text.size() ? text.substr(0, end) + "..." : text;
}

std::string bounded(const std::string& text)
{
    // No character is shorter than a byte.
    if (text.size() <= kLongestShownText)
        return text;
    return firstCharacters(text, kLongestShownText);
}

} // namespace Utf8Text
