#pragma once

// Line breaking shared by the bitmap-font and the TrueType label.
//
// Text arrives as UTF-8 and is laid out as code points. Lines break at every
// '\n'. With a width above 0 they also break at blanks (space, tab) so that
// no line is wider than that width; a single word wider than the width stays
// whole on a line of its own. The blanks at a break belong to no line.
//
// A line's width is where the pen stands after its last glyph, or the right
// edge of the ink when a glyph reaches further (an overhanging last letter).
//
// Threads: no shared state.

#include "framework/CCPlatformMacros.h"

#include <cstddef>
#include <string>
#include <vector>

NS_CC_BEGIN

class CCTextLayout {
public:
    // The measures of one font at one size, in points.
    class Metrics {
    public:
        virtual ~Metrics() = default;
        // How far the pen moves after drawing c.
        virtual float advance(char32_t c) const = 0;
        // Added to the pen between previous and c (usually negative or 0).
        virtual float kerning(char32_t previous, char32_t c) const = 0;
        // Right edge of c's ink, measured from the pen position where c is drawn.
        virtual float inkRight(char32_t c) const = 0;
    };

    struct Line {
        std::size_t begin = 0;  // code point index, inclusive
        std::size_t end = 0;    // exclusive
        float width = 0.f;
    };

    // Bytes that are not UTF-8 become U+FFFD, one per bad byte.
    static std::u32string decodeUtf8(const char* text);
    static std::u32string decodeUtf8(const std::string& text);

    // Empty text has no line; "a\n" has two.
    static std::vector<Line> breakLines(const std::u32string& text, float maxWidth, const Metrics& metrics);

    // Width of text[begin, end) on one line.
    static float measure(const std::u32string& text, std::size_t begin, std::size_t end, const Metrics& metrics);
};

NS_CC_END
