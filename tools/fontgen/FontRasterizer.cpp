/*
 * Keeps one FreeType library and one face open, sized once in the constructor, and reads metrics,
 * bitmaps and kerning from them. FreeType gives these distances in 26.6 fixed point, 64 units to a
 * pixel, and the two helpers turn them into whole pixels before they leave. render() copies each
 * bitmap out of the face's single glyph slot, because the next load overwrites it. The glyph index
 * it returns is what kerning() takes, not the code point.
 */
#include "tools/fontgen/FontRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace fontgen {

namespace {

// Nearest pixel, halves going up: 96 units (1.5 pixels) give 128 >> 6 = 2, and -96 give -64 >> 6 =
// -1.
int roundedPixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }
// A started pixel counts as a whole one: 64 units give 1, 65 give 2.
int ceilPixels(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }

}  // namespace

struct FontRasterizer::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes before the library that owns it. The null checks matter when the constructor
    // throws part way: handles_ is already built by then, so this still runs and releases only
    // what was opened.
    ~Handles() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

FontRasterizer::FontRasterizer(const std::string& path, int pixelSize) : handles_(std::make_unique<Handles>()) {
    if (FT_Init_FreeType(&handles_->library) != 0) {
        throw std::runtime_error("FreeType failed to start");
    }
    if (FT_New_Face(handles_->library, path.c_str(), 0, &handles_->face) != 0) {
        throw std::runtime_error("cannot open font file " + path);
    }
    if (!FT_IS_SCALABLE(handles_->face)) {
        throw std::runtime_error("not a scalable font: " + path);
    }
    // A width of 0 tells FreeType to use the height for both. The size sets the em square, so
    // single glyphs may come out taller or shorter than pixelSize.
    if (FT_Set_Pixel_Sizes(handles_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        throw std::runtime_error("font refuses pixel size " + std::to_string(pixelSize));
    }
}

// Defaulted here because unique_ptr needs the complete Handles type to delete it, and the header
// only declares it.
FontRasterizer::~FontRasterizer() = default;

std::string FontRasterizer::familyName() const {
    return handles_->face->family_name ? handles_->face->family_name : "";
}

bool FontRasterizer::isBold() const { return (handles_->face->style_flags & FT_STYLE_FLAG_BOLD) != 0; }
bool FontRasterizer::isItalic() const { return (handles_->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0; }
bool FontRasterizer::hasKerning() const { return FT_HAS_KERNING(handles_->face); }
int FontRasterizer::lineHeight() const { return ceilPixels(handles_->face->size->metrics.height); }
int FontRasterizer::ascender() const { return ceilPixels(handles_->face->size->metrics.ascender); }

std::optional<RenderedGlyph> FontRasterizer::render(char32_t codepoint) {
    FT_Face face = handles_->face;
    const FT_UInt index = FT_Get_Char_Index(face, codepoint);
    // Index 0 is the font's missing-glyph box, so it is reported as no glyph instead of being
    // drawn.
    if (index == 0) {
        return std::nullopt;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
        throw std::runtime_error("cannot render character " + std::to_string(codepoint));
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    RenderedGlyph glyph;
    glyph.codepoint = codepoint;
    glyph.glyphIndex = index;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.advance = roundedPixels(slot->advance.x);
    // A space has an advance but no pixels. Both sides are set to 0, so a caller may test the
    // width alone.
    if (glyph.width == 0 || glyph.height == 0) {
        glyph.width = glyph.height = 0;
        return glyph;
    }
    // The renderer fills top-down 8-bit rows; anything else means an unexpected face format.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch <= 0) {
        throw std::runtime_error("unexpected bitmap format for character " + std::to_string(codepoint));
    }
    glyph.bearingX = slot->bitmap_left;
    glyph.bearingY = slot->bitmap_top;
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height));
    for (int row = 0; row < glyph.height; ++row) {
        // Source rows are pitch bytes apart, which can exceed the width, while coverage has no
        // gaps. With width 5 and pitch 8, row 2 is read from byte 16 and written at 10.
        const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        std::copy(source, source + glyph.width, glyph.coverage.begin() + static_cast<ptrdiff_t>(row) * glyph.width);
    }
    return glyph;
}

int FontRasterizer::kerning(unsigned leftGlyph, unsigned rightGlyph) const {
    FT_Vector delta{0, 0};
    // The default mode gives distances scaled to the current pixel size. A failed lookup counts as
    // no kerning, so it never stops a run.
    if (FT_Get_Kerning(handles_->face, leftGlyph, rightGlyph, FT_KERNING_DEFAULT, &delta) != 0) {
        return 0;
    }
    return roundedPixels(delta.x);
}

}  // namespace fontgen
