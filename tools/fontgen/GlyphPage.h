#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontgen {

// One texture page: white glyphs whose coverage is the alpha channel.
class GlyphPage {
public:
    GlyphPage(int width, int height);

    // Copies a coverage bitmap (rows top down) with its top-left corner at (x, y).
    void blit(int x, int y, int width, int height, const std::vector<uint8_t>& coverage);
    // RGBA with straight alpha; throws std::runtime_error when the file cannot be written.
    void writePng(const std::string& path) const;

private:
    int width_;
    int height_;
    std::vector<uint8_t> alpha_;
};

}  // namespace fontgen
