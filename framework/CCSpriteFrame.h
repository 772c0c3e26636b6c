#pragma once

// A rectangle of a texture (in texture pixels, origin top left), as a sprite shows it.
//
// Threads: main thread only.

#include "framework/CCGeometry.h"
#include "framework/CCObject.h"

NS_CC_BEGIN

class CCTexture2D;

class CCSpriteFrame : public CCObject {
public:
    // Null when the image cannot be loaded.
    static CCSpriteFrame* create(const char* filename, const CCRect& rect);
    static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect);
    ~CCSpriteFrame() override;

    CCTexture2D* getTexture() const { return m_pTexture; }
    void setTexture(CCTexture2D* texture);
    const CCRect& getRect() const { return m_obRect; }
    void setRect(const CCRect& rect);
    const CCSize& getOriginalSize() const { return m_obOriginalSize; }
    const CCPoint& getOffset() const { return m_obOffset; }
    bool isRotated() const { return false; }

private:
    CCTexture2D* m_pTexture = nullptr;
    CCRect m_obRect;
    CCSize m_obOriginalSize;
    CCPoint m_obOffset;
};

NS_CC_END
