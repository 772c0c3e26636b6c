#pragma once

// The lenient readings of panel-file texts: numbers are whatever leads the
// text (anything after it is ignored, a text without one reads as 0), and
// lists are split the way the C library's strtok splits, so that separators
// in a row never make an empty piece.

#include <array>
#include <string_view>
#include <vector>

class PanelText {
public:
    // Position and colour texts are read up to this many characters.
    static constexpr std::size_t kMaxShortText = 63;

    // Blanks, an optional sign, digits; 0 when the text starts otherwise.
    // Beyond int's range the nearest end of it.
    static int leadingInteger(std::string_view text);
    // Blanks, an optional sign, digits with an optional fraction and exponent;
    // 0.0 when the text starts otherwise.
    static double leadingNumber(std::string_view text);
    // The pieces between separators, empty pieces skipped.
    static std::vector<std::string_view> split(std::string_view text, char separator);
    // A position text x,y;w,h: x up to the first ",", y up to the next ";", w up
    // to the next ",", h up to a "?" or the end; each part skips the leading
    // separators of its own kind. False when the text gives fewer than four parts.
    static bool splitPosition(std::string_view text, std::array<std::string_view, 4>& parts);
    // At most the first kMaxShortText characters.
    static std::string_view shortText(std::string_view text) { return text.substr(0, kMaxShortText); }
    static bool contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }
};
