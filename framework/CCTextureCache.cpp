/*
 * Maps each image file to one shared texture. addImage and textureForKey both resolve names
 * through CCFileUtils first, so two names with the same full path share an entry. The map owns one
 * reference per texture, given back on removal; callers get the pointer without a reference of
 * their own and must retain it to outlast a removal.
 */
#include "framework/CCTextureCache.h"

#include "framework/CCFileUtils.h"
#include "framework/CCTexture2D.h"

#include <cstdio>

NS_CC_BEGIN

namespace {
CCTextureCache* g_cache = nullptr;
}

CCTextureCache* CCTextureCache::sharedTextureCache()
{
    if (!g_cache)
        g_cache = new CCTextureCache();
    return g_cache;
}

void CCTextureCache::purgeSharedTextureCache()
{
    CC_SAFE_RELEASE_NULL(g_cache);
}

CCTextureCache::~CCTextureCache()
{
    removeAllTextures();
}

CCTexture2D* CCTextureCache::addImage(const char* path)
{
    if (!path || !*path)
        return nullptr;
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    const auto found = m_textures.find(fullPath);
    if (found != m_textures.end())
        return found->second;

    // The reference from new passes to the map on success. On failure it is released and nothing
    // is stored, so the next call for that path tries again.
    auto* texture = new CCTexture2D();
    std::string error;
    if (!texture->initWithImageFile(fullPath, error)) {
        std::fprintf(stderr, "CCTextureCache: cannot load image %s (%s)\n", path, error.c_str());
        texture->release();
        return nullptr;
    }
    m_textures[fullPath] = texture;
    return texture;
}

CCTexture2D* CCTextureCache::textureForKey(const char* key)
{
    if (!key)
        return nullptr;
    const auto it = m_textures.find(CCFileUtils::sharedFileUtils()->fullPathForFilename(key));
    return it == m_textures.end() ? nullptr : it->second;
}

void CCTextureCache::removeTexture(CCTexture2D* texture)
{
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second == texture) {
            // Erased before the release, so the map never holds a pointer to a destroyed texture.
            // A texture that is not in the map is not released.
            m_textures.erase(it);
            texture->release();
            return;
        }
    }
}

void CCTextureCache::removeTextureForKey(const char* key)
{
    if (CCTexture2D* texture = textureForKey(key))
        removeTexture(texture);
}

void CCTextureCache::removeAllTextures()
{
    // The member map is emptied first, so anything run by the releases sees an empty cache.
    auto textures = std::move(m_textures);
    m_textures.clear();
    for (auto& entry : textures)
        entry.second->release();
}

void CCTextureCache::removeUnusedTextures()
{
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A single reference is the cache's own, so nobody else retains the texture.
        if (it->second->isSingleReference()) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

NS_CC_END
