/*
 * Reads PNG data through libpng's simplified API, either just far enough to learn the size or
 * completely into RGBA bytes. initWithImageFile loads the file and passes its bytes to
 * initWithImageData, which decodes into a local buffer and moves it into the members only after
 * everything has succeeded. readSize needs no image object and applies the same size limits as
 * decoding.
 */
#include "framework/CCImage.h"

#include "framework/CCFileUtils.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

NS_CC_BEGIN

namespace {

// Width and height are kept as unsigned short, so a longer side would be cut by the casts in
// initWithImageData.
constexpr png_uint_32 kMaxSide = std::numeric_limits<unsigned short>::max();

bool supportedSize(const png_image& image)
{
    return image.width > 0 && image.height > 0 && image.width <= kMaxSide && image.height <= kMaxSide;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool CCImage::readSize(const std::string& path, unsigned int& width, unsigned int& height, std::string& error)
{
    std::error_code ec;
    // Only regular files are opened: fopen can succeed on a directory, and opening a named pipe
    // can block. The overload taking ec reports failure without throwing.
    const std::unique_ptr<std::FILE, FileCloser> file(
        std::filesystem::is_regular_file(path, ec) ? std::fopen(path.c_str(), "rb") : nullptr);
    if (!file) {
        error = "cannot read the file";
        return false;
    }
    png_image image{};
    // libpng refuses the structure unless the version is set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file.get())) {
        error = image.message;
        return false;
    }
    const bool supported = supportedSize(image);
    // Set even when the size is then refused, so callers must go by the return value.
    width = image.width;
    height = image.height;
    // No finish call follows here, so the read state that libpng allocated has to be released by
    // hand.
    png_image_free(&image);
    if (!supported) {
        error = "unsupported image size";
        return false;
    }
    return true;
}

bool CCImage::initWithImageFile(const char* path, bool premultiply)
{
    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> data(CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &size));
    if (!data) {
        m_error = "cannot read the file";
        return false;
    }
    return initWithImageData(data.get(), size, premultiply);
}

bool CCImage::initWithImageData(const void* data, std::size_t length, bool premultiply)
{
    m_pixels.clear();
    m_width = m_height = 0;
    if (!data || length == 0) {
        m_error = "no data";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length)) {
        m_error = image.message;
        return false;
    }
    if (!supportedSize(image)) {
        png_image_free(&image);
        m_error = "unsupported image size";
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which computes from it. Grey, palette and 16-bit files
    // are converted to four bytes a pixel, so a 2 by 3 image takes 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        m_error = image.message;
        png_image_free(&image);
        return false;
    }
    // Premultiplied: sprites blend with (ONE, ONE_MINUS_SRC_ALPHA).
    for (std::size_t i = 0; premultiply && i + 3 < pixels.size(); i += 4) {
        // Adding 127 before dividing by 255 rounds to nearest: 200 at alpha 128 gives (25600 +
        // 127) / 255 = 100. Alpha 255 leaves a colour unchanged and alpha 0 makes it 0.
        const unsigned alpha = pixels[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<unsigned char>((pixels[i + c] * alpha + 127) / 255);
    }
    m_pixels.swap(pixels);
    m_width = static_cast<unsigned short>(image.width);
    m_height = static_cast<unsigned short>(image.height);
    m_premultiplied = premultiply;
    m_error.clear();
    return true;
}

NS_CC_END
