#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fontgen {

// One glyph rendered to 8-bit coverage, in FreeType's orientation (rows top down).
struct RenderedGlyph {
    char32_t codepoint = 0;
    unsigned glyphIndex = 0;
    int width = 0;
    int height = 0;
    int bearingX = 0;  // pen position to the left edge of the bitmap
    int bearingY = 0;  // baseline to the top row of the bitmap, up positive
    int advance = 0;
    std::vector<uint8_t> coverage;  // width * height
};

// A TrueType face at one pixel size, with hinted anti-aliased rendering.
class FontRasterizer {
public:
    // Throws std::runtime_error when the file is missing or not a scalable font.
    FontRasterizer(const std::string& path, int pixelSize);
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    std::string familyName() const;
    bool isBold() const;
    bool isItalic() const;
    bool hasKerning() const;
    int lineHeight() const;
    int ascender() const;

    // Empty when the face has no glyph for the code point.
    std::optional<RenderedGlyph> render(char32_t codepoint);
    // Whole-pixel kerning between two glyph indices (0 when none).
    int kerning(unsigned leftGlyph, unsigned rightGlyph) const;

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

}  // namespace fontgen
