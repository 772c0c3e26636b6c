/*
 * Decodes a PNG once, in the constructor, into a byte buffer from which single pixels are taken as
 * integer triples, compared channel by channel and printed for failure messages. A failed read
 * throws nothing and leaves the buffer empty, so loaded() must be checked before at(), which tests
 * no bounds.
 */
#pragma once

// What the start-up tests compare a window's pixels with: the program's own
// images, read from Resources/ (rows top first).

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

namespace kx9test {

struct Rgb8 {
    int r, g, b;
};

class ReferenceImage {
public:
    explicit ReferenceImage(const std::string& relativePath)
    {
        const std::string path = std::string(KX9_SOURCE_DIR) + "/Resources/" + relativePath;
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return;
        // libpng converts the file's own format to four 8-bit channels, which the factor 4 in at()
        // relies on.
        image.format = PNG_FORMAT_RGBA;
        width_ = static_cast<int>(image.width);
        pixels_.resize(PNG_IMAGE_SIZE(image));
        // The buffer already has its full size here, so without the clear a failed decode would
        // pass as loaded.
        if (!png_image_finish_read(&image, nullptr, pixels_.data(), 0, nullptr))
            pixels_.clear();
    }
    bool loaded() const { return !pixels_.empty(); }
    // (x, y) from the top left.
    Rgb8 at(int x, int y) const
    {
        // At width 1024, (5, 5) is pixel 5125, starting at byte 20500; alpha is left out.
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                               static_cast<std::size_t>(x)) * 4;
        return Rgb8{pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

private:
    int width_ = 0;
    std::vector<unsigned char> pixels_;
};

// The limit is inclusive for each channel: by default 214 matches 218 but not 219.
inline bool near(const Rgb8& a, const Rgb8& b, int tolerance = 4)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string describe(const Rgb8& c)
{
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

} // namespace kx9test
