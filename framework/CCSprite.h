#pragma once

// Shows a rectangle of a texture (or, without a texture, a rectangle of its
// colour). Anchor point (0.5, 0.5); content size = texture rectangle size.
//
// A premultiplied texture (every image file) is drawn with
// (ONE, ONE_MINUS_SRC_ALPHA) and the colour scaled by the opacity; a texture
// of straight pixels and the untextured sprite use straight alpha. The quad
// goes through the render backend, which batches consecutive sprites.
//
// setTexture keeps the current texture rectangle. A rectangle larger than the
// texture repeats it when the texture's wrap mode is GL_REPEAT.
//
// Threads: main thread only.

#include "framework/CCNodeRGBA.h"
#include "framework/ccTypes.h"

NS_CC_BEGIN

class CCSpriteFrame;
class CCTexture2D;

class CCSprite : public CCNodeRGBA {
public:
    static CCSprite* create();
    // Null when the image cannot be loaded (one line on stderr).
    static CCSprite* create(const char* filename);
    static CCSprite* create(const char* filename, const CCRect& rect);
    static CCSprite* createWithTexture(CCTexture2D* texture);
    static CCSprite* createWithTexture(CCTexture2D* texture, const CCRect& rect);
    static CCSprite* createWithSpriteFrame(CCSpriteFrame* frame);

    CCSprite();
    ~CCSprite() override;
    bool init() override;
    virtual bool initWithTexture(CCTexture2D* texture);
    virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    virtual bool initWithFile(const char* filename);
    virtual bool initWithFile(const char* filename, const CCRect& rect);
    virtual bool initWithSpriteFrame(CCSpriteFrame* frame);

    virtual void setTexture(CCTexture2D* texture);
    virtual CCTexture2D* getTexture() const { return m_pobTexture; }
    virtual void setTextureRect(const CCRect& rect);
    const CCRect& getTextureRect() const { return m_obRect; }

    virtual void setDisplayFrame(CCSpriteFrame* frame);
    virtual bool isFrameDisplayed(CCSpriteFrame* frame) const;
    // A new autoreleased frame of the current texture and rectangle.
    virtual CCSpriteFrame* displayFrame();

    void setBlendFunc(const ccBlendFunc& blend) { m_sBlendFunc = blend; }
    const ccBlendFunc& getBlendFunc() const { return m_sBlendFunc; }

    // The quad as drawn under the current transform (world points).
    ccV2F_C4B_T2F_Quad makeQuad(const CCAffineTransform& transform) const;

    void draw() override;
    bool drawsThroughBackendOnly() const override;

protected:
    void updateBlendFunc();

    CCTexture2D* m_pobTexture = nullptr;
    CCRect m_obRect;
    ccBlendFunc m_sBlendFunc = kCCBlendFuncStraight;
};

NS_CC_END
