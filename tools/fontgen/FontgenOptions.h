#pragma once

#include <string>
#include <vector>

namespace fontgen {

// Command line of the bitmap-font generator.
struct FontgenOptions {
    std::string fontPath;
    int pixelSize = 0;
    std::string outPrefix;          // writes <prefix>.fnt and <prefix>_<page>.png
    std::vector<char32_t> codepoints;
    int padding = 0;                // transparent border inside each glyph rectangle
    int spacing = 2;                // gap between glyph rectangles on a page
    int pageWidth = 256;
    int pageHeight = 256;
    std::string faceName;           // empty: the font's family name

    // Throws std::invalid_argument with a message fit for the user.
    static FontgenOptions parse(const std::vector<std::string>& args);
    // "32-126,160-255" -> the code points in order, duplicates dropped.
    static std::vector<char32_t> parseRanges(const std::string& text);
    static const char* usage();
};

}  // namespace fontgen
