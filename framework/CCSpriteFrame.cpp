/*
 * Builds autoreleased frames from an image file or a texture; each frame keeps its own reference
 * to its texture until it is replaced or the frame dies.
 */
#include "framework/CCSpriteFrame.h"

#include "framework/CCTexture2D.h"
#include "framework/CCTextureCache.h"

NS_CC_BEGIN

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect)
{
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    return texture ? createWithTexture(texture, rect) : nullptr;
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect)
{
    auto* frame = new CCSpriteFrame();
    frame->setTexture(texture);
    frame->setRect(rect);
    frame->autorelease();
    return frame;
}

CCSpriteFrame::~CCSpriteFrame()
{
    CC_SAFE_RELEASE(m_pTexture);
}

void CCSpriteFrame::setTexture(CCTexture2D* texture)
{
    // Retaining first lets the texture already held be set again without losing its last
    // reference.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
}

void CCSpriteFrame::setRect(const CCRect& rect)
{
    m_obRect = rect;
    // Keeps the original size in step with the rectangle.
    m_obOriginalSize = rect.size;
}

NS_CC_END
