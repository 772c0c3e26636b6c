#include "framework/CCTexture2D.h"

#include "framework/CCDirector.h"
#include "framework/CCImage.h"
#include "framework/CCRenderBackend.h"

NS_CC_BEGIN

namespace {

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
    CCRenderBackend* backend = currentBackend();
    if (m_name && backend && backend->serial() == m_backendSerial)
        backend->deleteTexture(m_name);
    m_name = 0;
}

bool CCTexture2D::isValid() const
{
    CCRenderBackend* backend = currentBackend();
    return m_name && backend && backend->serial() == m_backendSerial;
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
    if (!data || format != kCCTexture2DPixelFormat_RGBA8888 || pixelsWide == 0 || pixelsHigh == 0)
        return false;
    return upload(static_cast<const unsigned char*>(data), pixelsWide, pixelsHigh, contentSize, premultiplied);
}

bool CCTexture2D::upload(const unsigned char* rgba, unsigned int width, unsigned int height,
                         const CCSize& contentSize, bool premultiplied)
{
    CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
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
    if (isValid())
        currentBackend()->setTextureParameters(m_name, m_params);
}

void CCTexture2D::setAntiAliasTexParameters()
{
    ccTexParams params = {GL_LINEAR, GL_LINEAR, m_params.wrapS, m_params.wrapT};
    setTexParameters(&params);
}

void CCTexture2D::setAliasTexParameters()
{
    ccTexParams params = {GL_NEAREST, GL_NEAREST, m_params.wrapS, m_params.wrapT};
    setTexParameters(&params);
}

NS_CC_END
