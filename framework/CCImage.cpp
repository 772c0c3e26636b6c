#include "framework/CCImage.h"

#include "framework/CCFileUtils.h"

#include <png.h>

#include <limits>
#include <memory>

NS_CC_BEGIN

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
    constexpr png_uint_32 kMaxSide = std::numeric_limits<unsigned short>::max();
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        m_error = "unsupported image size";
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        m_error = image.message;
        png_image_free(&image);
        return false;
    }
    // Premultiplied: sprites blend with (ONE, ONE_MINUS_SRC_ALPHA).
    for (std::size_t i = 0; premultiply && i + 3 < pixels.size(); i += 4) {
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
