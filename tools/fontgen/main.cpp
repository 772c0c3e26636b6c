// kx9_fontgen: renders a TrueType font with FreeType into an AngelCode BMFont
// (.fnt text file plus PNG pages) for the program's bitmap-font labels.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/fontgen/BMFontWriter.h"
#include "tools/fontgen/FontRasterizer.h"
#include "tools/fontgen/FontgenOptions.h"
#include "tools/fontgen/GlyphPacker.h"
#include "tools/fontgen/GlyphPage.h"

namespace {

using namespace fontgen;

// The .fnt file and its pages share the prefix's directory, so the bare name is the path relative
// to the .fnt: "out/ui_0.png" becomes "ui_0.png".
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Adds the transparent padding border around a coverage bitmap.
std::vector<uint8_t> padded(const RenderedGlyph& glyph, int padding) {
    const int width = glyph.width + 2 * padding;
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(glyph.height + 2 * padding), 0);
    for (int row = 0; row < glyph.height; ++row) {
        for (int col = 0; col < glyph.width; ++col) {
            // A 5x7 glyph with padding 2 becomes 9x11, and its first pixel lands at 2 * 9 + 2 =
            // 20.
            out[static_cast<size_t>((row + padding) * width + col + padding)] =
                glyph.coverage[static_cast<size_t>(row * glyph.width + col)];
        }
    }
    return out;
}

// Runs the whole job: render, pack, draw, collect kerning, then save. glyphs, sizes, placed and
// font.chars run in parallel, so index i means the same glyph in each; nothing may be dropped or
// reordered in between. The .fnt is written last, after its pages have been saved. A failure
// leaves as an exception, and files written before it stay on disk.
void generate(const FontgenOptions& options) {
    FontRasterizer rasterizer(options.fontPath, options.pixelSize);

    std::vector<RenderedGlyph> glyphs;
    for (const char32_t cp : options.codepoints) {
        if (auto glyph = rasterizer.render(cp)) {
            glyphs.push_back(std::move(*glyph));
        } else {
            // A missing character is only reported; the rest of the font is still made.
            std::fprintf(stderr, "kx9_fontgen: %s has no glyph for U+%04X, skipped\n", options.fontPath.c_str(),
                         static_cast<unsigned>(cp));
        }
    }

    const int pad = options.padding;
    std::vector<PackedRect> sizes;
    for (const RenderedGlyph& g : glyphs) {
        const bool empty = g.width == 0;
        // Padding is added only to glyphs with pixels: 8x10 with padding 1 asks for 10x12, while a
        // space stays 0x0 and takes no room on a page.
        sizes.push_back(PackedRect{0, 0, 0, empty ? 0 : g.width + 2 * pad, empty ? 0 : g.height + 2 * pad});
    }
    const std::vector<PackedRect> placed =
        GlyphPacker(options.pageWidth, options.pageHeight, options.spacing).pack(sizes);

    BMFontDescription font;
    font.face = options.faceName.empty() ? rasterizer.familyName() : options.faceName;
    font.size = options.pixelSize;
    font.bold = rasterizer.isBold();
    font.italic = rasterizer.isItalic();
    font.padding = pad;
    font.spacing = options.spacing;
    font.lineHeight = rasterizer.lineHeight();
    font.base = rasterizer.ascender();
    font.scaleW = options.pageWidth;
    font.scaleH = options.pageHeight;

    // Starts at 1, so a font with nothing to draw still gets one transparent page.
    int pageCount = 1;
    for (const PackedRect& rect : placed) {
        pageCount = std::max(pageCount, rect.page + 1);
    }
    std::vector<GlyphPage> pages(static_cast<size_t>(pageCount), GlyphPage(options.pageWidth, options.pageHeight));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const RenderedGlyph& g = glyphs[i];
        const PackedRect& rect = placed[i];
        BMFontChar c;
        c.id = g.codepoint;
        c.rect = rect;
        c.xadvance = g.advance;
        // A glyph without pixels keeps zero offsets and is not drawn, but its character entry
        // still carries the advance.
        if (rect.width > 0) {
            // Both offsets step back by the padding, because the rectangle starts that far outside
            // the ink. The vertical one counts down from the top of the line: base 20, bearing 14
            // and padding 2 give 4, which puts the ink 6 pixels down.
            c.xoffset = g.bearingX - pad;
            c.yoffset = font.base - g.bearingY - pad;
            pages[static_cast<size_t>(rect.page)].blit(rect.x, rect.y, rect.width, rect.height, padded(g, pad));
        }
        font.chars.push_back(c);
    }

    // Tries each ordered pair, a glyph with itself included, since "AV" and "VA" can differ. The
    // default 191 characters, if all are present, take 36481 lookups; only non-zero amounts are
    // kept.
    for (const RenderedGlyph& left : glyphs) {
        for (const RenderedGlyph& right : glyphs) {
            if (const int amount = rasterizer.kerning(left.glyphIndex, right.glyphIndex); amount != 0) {
                font.kernings.push_back(BMFontKerning{left.codepoint, right.codepoint, amount});
            }
        }
    }
    // The list can be empty even when the face has kerning, for example when the amounts round to
    // 0 pixels, so the message tells the two cases apart.
    if (font.kernings.empty()) {
        std::fprintf(stderr, "kx9_fontgen: %s gives no kerning pairs%s\n", options.fontPath.c_str(),
                     rasterizer.hasKerning() ? "" : " (no kern table)");
    }

    // Page names are added in page order, so a character's rect.page is also the index of its file
    // name.
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string file = options.outPrefix + "_" + std::to_string(i) + ".png";
        pages[i].writePng(file);
        font.pageFiles.push_back(baseName(file));
    }
    BMFontWriter::write(font, options.outPrefix + ".fnt");
}

}  // namespace

// Returns 0 on success, 2 for bad arguments and 1 for other failures. The std::invalid_argument
// handler must stay first, because the std::exception one would catch it as well.
int main(int argc, char** argv) {
    try {
        const fontgen::FontgenOptions options =
            fontgen::FontgenOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
        generate(options);
        return 0;
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "kx9_fontgen: %s\n%s", e.what(), fontgen::FontgenOptions::usage());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kx9_fontgen: %s\n", e.what());
        return 1;
    }
}
