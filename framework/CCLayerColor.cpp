/*
 * Fills a rectangle with a single quad whose vertices carry the colour. All ways of creating the
 * layer lead to the three-argument initWithColor, which splits the colour into RGB and opacity.
 * draw works from the displayed colour and the content size on each call, so changes to either
 * show in the next frame without any rebuilding.
 */
#include "framework/CCLayerColor.h"

#include "framework/CCDirector.h"
#include "framework/CCRenderBackend.h"

#include <typeinfo>

NS_CC_BEGIN

CCLayerColor* CCLayerColor::create()
{
    return ccCreate<CCLayerColor>([](CCLayerColor* layer) { return layer->init(); });
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color)
{
    return ccCreate<CCLayerColor>([&color](CCLayerColor* layer) { return layer->initWithColor(color); });
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color, float width, float height)
{
    return ccCreate<CCLayerColor>(
        [&](CCLayerColor* layer) { return layer->initWithColor(color, width, height); });
}

// Black with opacity 0: the layer has the full size but stays invisible until it is given an
// opacity.
bool CCLayerColor::init()
{
    return initWithColor(ccc4(0, 0, 0, 0));
}

bool CCLayerColor::initWithColor(const ccColor4B& color)
{
    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool CCLayerColor::initWithColor(const ccColor4B& color, float width, float height)
{
    // Must come before setContentSize, since CCLayer::init sets the size to that of the window.
    if (!CCLayer::init())
        return false;
    // Real and displayed values start out equal, so the first draw already has the right colour:
    // (255, 0, 0, 128) becomes red at opacity 128.
    m_realColor = m_displayedColor = ccc3(color.r, color.g, color.b);
    m_realOpacity = m_displayedOpacity = color.a;
    setContentSize(CCSize(width, height));
    return true;
}

void CCLayerColor::changeWidth(float width)
{
    setContentSize(CCSize(width, m_obContentSize.height));
}

void CCLayerColor::changeHeight(float height)
{
    setContentSize(CCSize(m_obContentSize.width, height));
}

void CCLayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(CCSize(width, height));
}

void CCLayerColor::draw()
{
    CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
    const CCAffineTransform& t = backend->modelView();
    const ccColor4B color = {m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity};
    // Corners are transformed here, before they reach the backend: a 100 × 50 layer moved by (10,
    // 20) runs from (10, 20) to (110, 70).
    auto corner = [&t, &color](float x, float y) {
        const CCPoint p = CCPointApplyAffineTransform(CCPoint(x, y), t);
        return ccV2F_C4B_T2F{ccVertex2F{p.x, p.y}, color, ccTex2F{0.f, 0.f}};
    };
    const float w = m_obContentSize.width;
    const float h = m_obContentSize.height;
    // Corner order is lower left, lower right, upper left, upper right; swapping two would twist
    // the quad.
    backend->drawQuad(0, m_blendFunc, ccV2F_C4B_T2F_Quad{corner(0, 0), corner(w, 0), corner(0, h), corner(w, h)});
}

bool CCLayerColor::drawsThroughBackendOnly() const
{
    return typeid(*this) == typeid(CCLayerColor);
}

NS_CC_END
