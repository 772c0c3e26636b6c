#pragma once

// A texture of the shared cache looked up by file name once and kept
// (retained), so that drawing code that swaps a sprite's picture every frame
// asks neither the cache nor the file system each time. A file that cannot
// be loaded is looked up once too and stays null.
//
// Threads: main thread only.

#include <string>

namespace cocos2d {
class CCTexture2D;
}

class CachedTexture {
public:
    CachedTexture() = default;
    CachedTexture(const CachedTexture&) = delete;
    CachedTexture& operator=(const CachedTexture&) = delete;
    ~CachedTexture();

    bool resolved() const { return resolved_; }
    // Looks the texture up through the shared texture cache.
    void resolve(const std::string& path);
    // The texture, or null when it could not be loaded (or before resolve).
    cocos2d::CCTexture2D* texture() const { return texture_; }

private:
    bool resolved_ = false;
    cocos2d::CCTexture2D* texture_ = nullptr;  // retained
};
