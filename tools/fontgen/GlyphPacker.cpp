/*
 * Packs by walking the rectangles from tallest to shortest and laying them left to right on a
 * shelf, with a new shelf when the width runs out and a new page when the height does. Shelves and
 * pages already left are not revisited. The cursor lives in locals of pack(), so calls do not
 * affect each other.
 */
#include "tools/fontgen/GlyphPacker.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

namespace fontgen {

GlyphPacker::GlyphPacker(int pageWidth, int pageHeight, int spacing)
    : pageWidth_(pageWidth), pageHeight_(pageHeight), spacing_(spacing) {}

std::vector<PackedRect> GlyphPacker::pack(const std::vector<PackedRect>& sizes) const {
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorting indices leaves the input order available for the results. The stable sort keeps
    // equal heights in input order, so output is repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sizes[a].height > sizes[b].height; });

    std::vector<PackedRect> placed(sizes.size());
    int page = 0;
    int x = 0;
    int shelfY = 0;
    int shelfHeight = 0;
    for (const size_t i : order) {
        PackedRect rect = sizes[i];
        if (rect.width <= 0 || rect.height <= 0) {
            placed[i] = PackedRect{0, 0, 0, 0, 0};
            continue;
        }
        // Tested before wrapping, since even an empty page could not take such a rectangle.
        if (rect.width > pageWidth_ || rect.height > pageHeight_) {
            throw std::runtime_error("a glyph of " + std::to_string(rect.width) + "x" +
                                     std::to_string(rect.height) + " does not fit a page of " +
                                     std::to_string(pageWidth_) + "x" + std::to_string(pageHeight_));
        }
        // The gap after the last rectangle need not fit. On a 256 page with spacing 2, widths of
        // 100 go to x 0 and 102; a third at 204 would end at 304, so it opens a shelf.
        if (x + rect.width > pageWidth_) {
            shelfY += shelfHeight + spacing_;
            x = 0;
            shelfHeight = 0;
        }
        if (shelfY + rect.height > pageHeight_) {
            ++page;
            x = shelfY = shelfHeight = 0;
        }
        rect.page = page;
        rect.x = x;
        rect.y = shelfY;
        placed[i] = rect;
        x += rect.width + spacing_;
        shelfHeight = std::max(shelfHeight, rect.height);
    }
    return placed;
}

}  // namespace fontgen
