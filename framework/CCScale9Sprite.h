#pragma once

// A nine-slice sprite: a rectangle of an image cut into a 3×3 grid whose
// corners keep their size, whose edges stretch along one axis and whose
// middle stretches along both, so one small image draws panels of any size.
//
// Cap insets give the middle rectangle in the image rectangle's own pixels
// (origin top left, as the image is stored). Without insets (a zero
// rectangle) the middle is the middle third on each axis. A middle that
// reaches outside the image rectangle is clamped to it. When the size is
// smaller than the two caps of an axis, both caps shrink in proportion and
// the middle vanishes; a size of 0 on either axis draws nothing.
//
// The content size is the drawn size; setPreferredSize sets it too. Anchor
// point (0.5, 0.5). Colour and opacity apply to the slices (premultiplied
// images, like sprites) and cascade to children. Children draw above the
// slices (below for negative z).
//
// A missing image: create returns null, with one line on stderr.
//
// Threads: main thread only.

#include "framework/CCNodeRGBA.h"
#include "framework/ccTypes.h"

#include <vector>

NS_CC_BEGIN
class CCTexture2D;
NS_CC_END

NS_CC_EXT_BEGIN

class CCScale9Sprite : public cocos2d::CCNodeRGBA {
public:
    static CCScale9Sprite* create();
    static CCScale9Sprite* create(const char* file);
    // A zero rect means the whole image.
    static CCScale9Sprite* create(const char* file, cocos2d::CCRect rect);
    static CCScale9Sprite* create(const char* file, cocos2d::CCRect rect, cocos2d::CCRect capInsets);
    static CCScale9Sprite* create(cocos2d::CCRect capInsets, const char* file);
    static CCScale9Sprite* createWithTexture(cocos2d::CCTexture2D* texture, cocos2d::CCRect rect,
                                             cocos2d::CCRect capInsets);

    CCScale9Sprite();
    ~CCScale9Sprite() override;
    bool init() override;
    virtual bool initWithFile(const char* file, cocos2d::CCRect rect, cocos2d::CCRect capInsets);
    virtual bool initWithFile(const char* file, cocos2d::CCRect rect);
    virtual bool initWithFile(const char* file);
    virtual bool initWithTexture(cocos2d::CCTexture2D* texture, cocos2d::CCRect rect, cocos2d::CCRect capInsets);

    void setContentSize(const cocos2d::CCSize& size) override;
    virtual void setPreferredSize(const cocos2d::CCSize& size);
    const cocos2d::CCSize& getPreferredSize() const { return m_preferredSize; }
    virtual void setCapInsets(const cocos2d::CCRect& capInsets);
    const cocos2d::CCRect& getCapInsets() const { return m_capInsets; }
    // The image rectangle's size.
    const cocos2d::CCSize& getOriginalSize() const { return m_originalSize; }
    cocos2d::CCTexture2D* getTexture() const { return m_pTexture; }

    void setBlendFunc(const cocos2d::ccBlendFunc& blend) { m_blendFunc = blend; }
    const cocos2d::ccBlendFunc& getBlendFunc() const { return m_blendFunc; }

    // One slice as drawn: a rectangle in node space and its image rectangle
    // in texture pixels (y down). Empty slices are left out.
    struct Slice {
        cocos2d::CCRect node;
        cocos2d::CCRect image;
    };
    // The slices for the current size, bottom row first, left to right.
    const std::vector<Slice>& slices();

    void draw() override;
    bool drawsThroughBackendOnly() const override;

private:
    void updateSlices();

    cocos2d::CCTexture2D* m_pTexture = nullptr;  // retained
    cocos2d::CCRect m_spriteRect;
    cocos2d::CCRect m_capInsets;
    cocos2d::CCSize m_originalSize;
    cocos2d::CCSize m_preferredSize;
    cocos2d::ccBlendFunc m_blendFunc = cocos2d::kCCBlendFuncPremultiplied;
    std::vector<Slice> m_slices;
    bool m_slicesDirty = true;
};

NS_CC_EXT_END
