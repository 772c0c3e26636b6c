#pragma once

// Writes RGBA pixels (straight alpha, rows top first) as a PNG file, for
// test images and screenshots.

#include <png.h>

#include <string>
#include <vector>

namespace kx9test {

inline bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

} // namespace kx9test
