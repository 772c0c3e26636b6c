/*
 * Keeps a texture in one of two working states: an image file waiting for upload (m_imageFile set,
 * m_name 0) or pixels uploaded under m_name. Initialising from a file enters the first state and
 * getName moves it to the second, while the in-memory initialisers go straight to upload.
 * m_backendSerial ties both states to the backend that was current at initialisation, and it is
 * compared with the current one before an id is deleted or its parameters are changed.
 */
#include "framework/CCTexture2D.h"

#include "framework/CCDirector.h"
#include "framework/CCImage.h"
#include "framework/CCImagePrefetch.h"
#include "framework/CCRenderBackend.h"

#include <cstdio>
#include <cstring>
#include <memory>

NS_CC_BEGIN

namespace {

// Null when there is no current director, so a texture can still be destroyed or queried then;
// callers check the result.
CCRenderBackend* currentBackend()
{
    CCDirector* director = CCDirector::currentDirector();
    return director ? director->getRenderBackend() : nullptr;
}

} // namespace

CCTexture2D::~CCTexture2D()
{
    releaseName();
}

void CCTexture2D::releaseName()
{
    // This also cancels a waiting upload, so a later getName returns 0 instead of loading the old
    // file.
    m_imageFile.clear();
    CCRenderBackend* backend = currentBackend();
    // An id means something only to the backend that issued it. If id 5 came from serial 1 and
    // serial 2 is current, deleting 5 could hit an unrelated texture, so the id is just dropped.
    if (m_name && backend && backend->serial() == m_backendSerial)
        backend->deleteTexture(m_name);
    m_name = 0;
}

bool CCTexture2D::isValid() const
{
    CCRenderBackend* backend = currentBackend();
    // A waiting file counts as valid although m_name is still 0; asking does not trigger the
    // upload.
    return (m_name || !m_imageFile.empty()) && backend && backend->serial() == m_backendSerial;
}

unsigned int CCTexture2D::getName() const
{
    // Uploading on first use changes no observable state but the name: the
    // object itself was made non-const (textures are always created by new).
    if (!m_imageFile.empty())
        const_cast<CCTexture2D*>(this)->uploadImageFile();
    return m_name;
}

bool CCTexture2D::initWithImageFile(const std::string& path, std::string& error)
{
    unsigned int width = 0;
    unsigned int height = 0;
    // A failure here leaves the texture as it was, with its earlier image and size.
    if (!CCImage::readSize(path, width, height, error))
        return false;
    CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
    // Must come before the assignments below: it clears m_imageFile and needs the old
    // m_backendSerial to decide whether the old id may be deleted.
    releaseName();
    m_imageFile = path;
    m_backendSerial = backend->serial();
    m_pixelsWide = width;
    m_pixelsHigh = height;
    m_contentSize = CCSize(static_cast<float>(width), static_cast<float>(height));
    m_premultiplied = true;
    m_params = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    return true;
}

void CCTexture2D::uploadImageFile()
{
    // Taking the path out first ends the waiting state, so a failure below is not retried: later
    // getName calls return 0 without reading the file again.
    const std::string path = std::move(m_imageFile);
    m_imageFile.clear();
    CCRenderBackend* backend = currentBackend();
    if (!backend || backend->serial() != m_backendSerial)
        return;  // made for an earlier backend
    // Pixels decoded ahead on the prefetch's thread, when they are there and
    // still the file's; else decoded here.
    CCImagePrefetch* prefetch = CCDirector::currentDirector()->getImagePrefetch();
    std::unique_ptr<CCImage> prefetched = prefetch ? prefetch->take(path) : nullptr;
    CCImage decoded;
    if (!prefetched && !decoded.initWithImageFile(path.c_str())) {
        std::fprintf(stderr, "CCTexture2D: cannot load image %s (%s)\n", path.c_str(), decoded.lastError().c_str());
        return;
    }
    const CCImage& image = prefetched ? *prefetched : decoded;
    // Callers may already have used the size from the header, so pixels of another size are
    // refused: 64x64 announced and 128x64 decoded leaves the name at 0.
    if (image.getWidth() != m_pixelsWide || image.getHeight() != m_pixelsHigh) {
        std::fprintf(stderr, "CCTexture2D: image %s changed its size\n", path.c_str());
        return;
    }
    // Parameters set while the image waited apply to the uploaded texture.
    ccTexParams params = m_params;
    // upload resets m_params to linear filtering and clamping, hence the copy taken before it. The
    // backend is called again only if the copy differs, for example when nearest filtering was set
    // while the file waited.
    if (upload(image.pixels().data(), m_pixelsWide, m_pixelsHigh, m_contentSize, true) &&
        std::memcmp(&params, &m_params, sizeof params) != 0)
        setTexParameters(&params);
}

bool CCTexture2D::initWithImage(CCImage* image)
{
    if (!image || image->pixels().empty())
        return false;
    const unsigned int w = image->getWidth();
    const unsigned int h = image->getHeight();
    return upload(image->pixels().data(), w, h, CCSize(static_cast<float>(w), static_cast<float>(h)), true);
}

bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat format, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const CCSize& contentSize, bool premultiplied)
{
    // Other formats and empty sizes are rejected before upload, so the previous texture survives
    // them.
    if (!data || format != kCCTexture2DPixelFormat_RGBA8888 || pixelsWide == 0 || pixelsHigh == 0)
        return false;
    return upload(static_cast<const unsigned char*>(data), pixelsWide, pixelsHigh, contentSize, premultiplied);
}

bool CCTexture2D::upload(const unsigned char* rgba, unsigned int width, unsigned int height,
                         const CCSize& contentSize, bool premultiplied)
{
    CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
    // The old texture goes before the new one is created; if creation then yields 0, the old image
    // is already gone.
    releaseName();
    m_name = backend->createTexture(static_cast<int>(width), static_cast<int>(height), rgba);
    m_backendSerial = backend->serial();
    m_pixelsWide = width;
    m_pixelsHigh = height;
    m_contentSize = contentSize;
    m_premultiplied = premultiplied;
    m_params = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    return m_name != 0;
}

void CCTexture2D::setTexParameters(ccTexParams* params)
{
    if (!params)
        return;
    m_params = *params;
    // Without an id, or with one from an earlier backend, the parameters are only stored;
    // uploadImageFile applies those of a waiting file. isValid also guarantees that currentBackend
    // is not null here.
    if (m_name && isValid())
        currentBackend()->setTextureParameters(m_name, m_params);
}

void CCTexture2D::setAntiAliasTexParameters()
{
    // Only the filters change; the wrap modes set earlier are carried over.
    ccTexParams params = {GL_LINEAR, GL_LINEAR, m_params.wrapS, m_params.wrapT};
    setTexParameters(&params);
}

void CCTexture2D::setAliasTexParameters()
{
    ccTexParams params = {GL_NEAREST, GL_NEAREST, m_params.wrapS, m_params.wrapT};
    setTexParameters(&params);
}

NS_CC_END
