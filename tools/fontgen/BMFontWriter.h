#pragma once

#include <string>
#include <vector>

#include "tools/fontgen/GlyphPacker.h"

namespace fontgen {

struct BMFontChar {
    char32_t id = 0;
    PackedRect rect;
    int xoffset = 0;
    int yoffset = 0;
    int xadvance = 0;
};

struct BMFontKerning {
    char32_t first = 0;
    char32_t second = 0;
    int amount = 0;
};

struct BMFontDescription {
    std::string face;
    int size = 0;
    bool bold = false;
    bool italic = false;
    int padding = 0;
    int spacing = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0;
    int scaleH = 0;
    std::vector<std::string> pageFiles;  // relative to the .fnt file
    std::vector<BMFontChar> chars;
    std::vector<BMFontKerning> kernings;
};

// AngelCode BMFont text format: info, common, page, chars/char, kernings/kerning lines.
class BMFontWriter {
public:
    static std::string format(const BMFontDescription& font);
    // Throws std::runtime_error when the file cannot be written.
    static void write(const BMFontDescription& font, const std::string& path);
};

}  // namespace fontgen
