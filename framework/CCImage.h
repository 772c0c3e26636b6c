#pragma once

// A decoded image: RGBA 8-bit pixels, rows top first. PNG files (any colour
// type) are decoded with libpng and, by default, premultiplied by their alpha.
//
// Threads: the decoding itself touches no shared state (files are read
// through CCFileUtils, which any thread may use). The framework uses an image
// on the main thread, or decodes it on an image prefetch's thread and hands
// it to the main thread whole (see CCImagePrefetch).

#include "framework/CCObject.h"

#include <string>
#include <vector>

NS_CC_BEGIN

class CCImage : public CCObject {
public:
    // A path relative to the resource search paths, or absolute.
    bool initWithImageFile(const char* path, bool premultiply = true);
    // PNG bytes in memory. On failure the image stays empty and lastError()
    // says why. premultiply false keeps straight alpha (window icons).
    bool initWithImageData(const void* data, std::size_t length, bool premultiply = true);
    // The size of the PNG file at an absolute path, without decoding its
    // pixels: the signature and the chunks before the pixels are read and
    // checked. False with the reason in `error` when that fails.
    static bool readSize(const std::string& path, unsigned int& width, unsigned int& height, std::string& error);

    unsigned char* getData() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    const std::vector<unsigned char>& pixels() const { return m_pixels; }
    int getDataLen() const { return static_cast<int>(m_pixels.size()); }
    unsigned short getWidth() const { return m_width; }
    unsigned short getHeight() const { return m_height; }
    bool hasAlpha() const { return true; }
    bool isPremultipliedAlpha() const { return m_premultiplied; }
    const std::string& lastError() const { return m_error; }

private:
    std::vector<unsigned char> m_pixels;
    unsigned short m_width = 0;
    unsigned short m_height = 0;
    std::string m_error;
    bool m_premultiplied = true;
};

NS_CC_END
