#pragma once

// A layer filled with one colour, drawn with straight alpha
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA): opacity 0 shows nothing.
//
// Threads: main thread only.

#include "framework/CCLayerRGBA.h"

NS_CC_BEGIN

class CCLayerColor : public CCLayerRGBA {
public:
    static CCLayerColor* create();
    // Covers the design size.
    static CCLayerColor* create(const ccColor4B& color);
    static CCLayerColor* create(const ccColor4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const ccColor4B& color);
    virtual bool initWithColor(const ccColor4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void setBlendFunc(const ccBlendFunc& blend) { m_blendFunc = blend; }
    const ccBlendFunc& getBlendFunc() const { return m_blendFunc; }

    void draw() override;
    bool drawsThroughBackendOnly() const override;

protected:
    ccBlendFunc m_blendFunc = kCCBlendFuncStraight;
};

NS_CC_END
