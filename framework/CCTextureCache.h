#pragma once

// Textures by the full path of their image file, loaded once.
//
// Threads: main thread only.

#include "framework/CCObject.h"

#include <map>
#include <string>

NS_CC_BEGIN

class CCTexture2D;

class CCTextureCache : public CCObject {
public:
    static CCTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();
    ~CCTextureCache() override;

    // Null, with one line on stderr, when the file is missing or not an image.
    CCTexture2D* addImage(const char* path);
    // A texture already loaded for this name (or its full path), else null.
    CCTexture2D* textureForKey(const char* key);
    void removeTexture(CCTexture2D* texture);
    void removeTextureForKey(const char* key);
    void removeAllTextures();
    // Drops textures that nothing else holds.
    void removeUnusedTextures();
    unsigned int count() const { return static_cast<unsigned int>(m_textures.size()); }

private:
    CCTextureCache() = default;

    std::map<std::string, CCTexture2D*> m_textures;  // retained
};

NS_CC_END
