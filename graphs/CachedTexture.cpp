/*
 * Swaps the held texture for the one the shared cache returns for a path, and lets go of it on
 * destruction.
 */
#include "graphs/CachedTexture.h"

#include "framework/CCTexture2D.h"
#include "framework/CCTextureCache.h"

CachedTexture::~CachedTexture()
{
    if (texture_ != nullptr)
        texture_->release();
}

void CachedTexture::resolve(const std::string& path)
{
    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    if (texture != nullptr)
        texture->retain();
    // Released after the retain above: both may be the same texture.
    if (texture_ != nullptr)
        texture_->release();
    texture_ = texture;
    resolved_ = true;
}
