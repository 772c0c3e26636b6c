#pragma once

// An image uploaded to the render backend. Texture pixel = point.
//
// A texture belongs to the backend that was current when it was made; it
// never hands its id to a later backend.
//
// A texture of an image file knows its size from the file's header at once
// and decodes and uploads the pixels when its name is first asked for, i.e.
// when it is first drawn: images of nodes that are made but not yet shown
// (a hidden menu bar, a later page) cost neither memory nor start-up time.
// Pixels the director's image prefetch decoded ahead for the file are taken
// instead of decoding (see CCImagePrefetch).
//
// Threads: main thread only.

#include "framework/CCGeometry.h"
#include "framework/CCObject.h"
#include "framework/ccTypes.h"

#include <string>

NS_CC_BEGIN

class CCImage;

enum CCTexture2DPixelFormat {
    kCCTexture2DPixelFormat_RGBA8888,
};

class CCTexture2D : public CCObject {
public:
    CCTexture2D() = default;
    ~CCTexture2D() override;

    // Premultiplied, as CCImage decodes.
    bool initWithImage(CCImage* image);
    // A PNG file at an absolute path, premultiplied; the pixels are read when
    // the name is first asked for. False when the file is missing or its
    // header is not a PNG's of a supported size (reason in `error`).
    bool initWithImageFile(const std::string& path, std::string& error);
    // Raw RGBA 8888 pixels, rows top first; straight alpha unless the
    // caller says they are premultiplied (rendered text).
    bool initWithData(const void* data, CCTexture2DPixelFormat format, unsigned int pixelsWide,
                      unsigned int pixelsHigh, const CCSize& contentSize, bool premultiplied = false);

    void setTexParameters(ccTexParams* params);
    // Linear filtering.
    void setAntiAliasTexParameters();
    // Nearest filtering.
    void setAliasTexParameters();
    const ccTexParams& getTexParameters() const { return m_params; }

    // Uploads a waiting image file first; 0 when that fails (one stderr line).
    unsigned int getName() const;
    unsigned int getPixelsWide() const { return m_pixelsWide; }
    unsigned int getPixelsHigh() const { return m_pixelsHigh; }
    const CCSize& getContentSize() const { return m_contentSize; }
    bool hasPremultipliedAlpha() const { return m_premultiplied; }
    // Whether the id still belongs to the current backend.
    bool isValid() const;

private:
    bool upload(const unsigned char* rgba, unsigned int width, unsigned int height, const CCSize& contentSize,
                bool premultiplied);
    void releaseName();
    void uploadImageFile();

    unsigned int m_name = 0;
    // An image file whose pixels are not uploaded yet.
    std::string m_imageFile;
    unsigned int m_backendSerial = 0;
    unsigned int m_pixelsWide = 0;
    unsigned int m_pixelsHigh = 0;
    CCSize m_contentSize;
    bool m_premultiplied = false;
    ccTexParams m_params = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
};

NS_CC_END
