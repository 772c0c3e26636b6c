#pragma once

// An image uploaded to the render backend. Texture pixel = point.
//
// A texture belongs to the backend that was current when it was made; it
// never hands its id to a later backend.
//
// Threads: main thread only.

#include "framework/CCGeometry.h"
#include "framework/CCObject.h"
#include "framework/ccTypes.h"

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

    unsigned int getName() const { return m_name; }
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

    unsigned int m_name = 0;
    unsigned int m_backendSerial = 0;
    unsigned int m_pixelsWide = 0;
    unsigned int m_pixelsHigh = 0;
    CCSize m_contentSize;
    bool m_premultiplied = false;
    ccTexParams m_params = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
};

NS_CC_END
