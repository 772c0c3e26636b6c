#pragma once

#include <vector>

namespace fontgen {

struct PackedRect {
    int page = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Places rectangles on fixed-size pages in shelves, tallest first, so the
// output depends only on the input sizes and their order.
class GlyphPacker {
public:
    GlyphPacker(int pageWidth, int pageHeight, int spacing);

    // One result per input size, in input order. Empty rectangles get page 0
    // at (0, 0) and take no room. Throws std::runtime_error when a rectangle
    // is larger than a page.
    std::vector<PackedRect> pack(const std::vector<PackedRect>& sizes) const;

private:
    int pageWidth_;
    int pageHeight_;
    int spacing_;
};

}  // namespace fontgen
