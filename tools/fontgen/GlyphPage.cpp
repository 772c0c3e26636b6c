/*
 * Holds a page as one alpha byte per pixel, rows from the top without gaps. blit() fills
 * rectangles of it, and writePng() expands the whole page to RGBA only when saving.
 */
#include "tools/fontgen/GlyphPage.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fontgen {

GlyphPage::GlyphPage(int width, int height)
    : width_(width), height_(height), alpha_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}

void GlyphPage::blit(int x, int y, int width, int height, const std::vector<uint8_t>& coverage) {
    // All checks come before the first copy, so a refused bitmap leaves the page unchanged.
    // Touching the right or bottom edge is allowed.
    if (x < 0 || y < 0 || x + width > width_ || y + height > height_ ||
        coverage.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        throw std::logic_error("glyph bitmap outside its page");
    }
    for (int row = 0; row < height; ++row) {
        const auto source = coverage.begin() + static_cast<ptrdiff_t>(row) * width;
        // Overwrites without blending. On a 256-wide page, row 2 of a bitmap at (10, 3) starts at
        // 5 * 256 + 10 = 1290.
        std::copy(source, source + width, alpha_.begin() + static_cast<ptrdiff_t>(y + row) * width_ + x);
    }
}

void GlyphPage::writePng(const std::string& path) const {
    // White everywhere, so a renderer that skips premultiplication shows no dark fringes.
    std::vector<uint8_t> rgba(alpha_.size() * 4, 255);
    for (size_t i = 0; i < alpha_.size(); ++i) {
        rgba[i * 4 + 3] = alpha_[i];
    }
    png_image image;
    // libpng's simplified API needs the struct zeroed, its opaque pointer included, before the
    // version is set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    // The zeros mean no conversion to 8 bits and rows packed without gaps; the null is the colour
    // map, which RGBA does not use.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
        throw std::runtime_error("cannot write " + path + ": " + image.message);
    }
}

}  // namespace fontgen
