/*
 * Draws a rectangle of a texture as a single quad. The init overloads lead to setTexture, which
 * holds the reference and selects the blending, and to setTextureRect, which also sizes the node.
 * When drawing, makeQuad combines that rectangle, the displayed colour and the backend's
 * model-view transform into four finished vertices.
 */
#include "framework/CCSprite.h"

#include "framework/CCDirector.h"
#include "framework/CCRenderBackend.h"
#include "framework/CCSpriteFrame.h"
#include "framework/CCTexture2D.h"
#include "framework/CCTextureCache.h"

#include <typeinfo>

NS_CC_BEGIN

namespace {

CCRect wholeTexture(const CCTexture2D* texture)
{
    if (!texture)
        return CCRect();
    const CCSize size = texture->getContentSize();
    return CCRect(0.f, 0.f, size.width, size.height);
}

} // namespace

CCSprite* CCSprite::create()
{
    return ccCreate<CCSprite>([](CCSprite* s) { return s->init(); });
}

CCSprite* CCSprite::create(const char* filename)
{
    return ccCreate<CCSprite>([filename](CCSprite* s) { return s->initWithFile(filename); });
}

CCSprite* CCSprite::create(const char* filename, const CCRect& rect)
{
    return ccCreate<CCSprite>([filename, &rect](CCSprite* s) { return s->initWithFile(filename, rect); });
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* texture)
{
    return ccCreate<CCSprite>([texture](CCSprite* s) { return s->initWithTexture(texture); });
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* texture, const CCRect& rect)
{
    return ccCreate<CCSprite>([texture, &rect](CCSprite* s) { return s->initWithTexture(texture, rect); });
}

CCSprite* CCSprite::createWithSpriteFrame(CCSpriteFrame* frame)
{
    return ccCreate<CCSprite>([frame](CCSprite* s) { return s->initWithSpriteFrame(frame); });
}

CCSprite::CCSprite()
{
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCSprite::~CCSprite()
{
    CC_SAFE_RELEASE(m_pobTexture);
}

bool CCSprite::init()
{
    // Starts without a texture and with an empty rectangle. The two-argument initWithTexture
    // accepts null for this, while the one-argument form refuses it.
    return initWithTexture(nullptr, CCRect());
}

bool CCSprite::initWithTexture(CCTexture2D* texture)
{
    return texture ? initWithTexture(texture, wholeTexture(texture)) : false;
}

bool CCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect)
{
    if (!CCNodeRGBA::init())
        return false;
    setTexture(texture);
    // Needed even after setTexture, which returns early when the texture is unchanged and then
    // leaves the blending as it was.
    updateBlendFunc();
    setTextureRect(rect);
    return true;
}

bool CCSprite::initWithFile(const char* filename)
{
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    return texture ? initWithTexture(texture, wholeTexture(texture)) : false;
}

bool CCSprite::initWithFile(const char* filename, const CCRect& rect)
{
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    return texture ? initWithTexture(texture, rect) : false;
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* frame)
{
    return frame && frame->getTexture() ? initWithTexture(frame->getTexture(), frame->getRect()) : false;
}

// The texture rectangle is not touched, so a caller switching to a texture of another size or
// layout must set it as well.
void CCSprite::setTexture(CCTexture2D* texture)
{
    if (texture == m_pobTexture)
        return;
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;
    updateBlendFunc();
}

void CCSprite::updateBlendFunc()
{
    // Blending and vertex colours have to agree: with premultiplied textures, makeQuad must also
    // multiply the colour by the opacity, and the flag set below makes it do so.
    const bool premultiplied = m_pobTexture && m_pobTexture->hasPremultipliedAlpha();
    m_sBlendFunc = premultiplied ? kCCBlendFuncPremultiplied : kCCBlendFuncStraight;
    setOpacityModifyRGB(premultiplied);
}

// The rectangle is in texture pixels, since makeQuad divides it by the pixel size, and the same
// numbers become the node's content size.
void CCSprite::setTextureRect(const CCRect& rect)
{
    m_obRect = rect;
    setContentSize(rect.size);
}

void CCSprite::setDisplayFrame(CCSpriteFrame* frame)
{
    if (!frame)
        return;
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect());
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) const
{
    // The texture must be the same object; another texture with identical pixels does not match.
    return frame && frame->getTexture() == m_pobTexture && frame->getRect().equals(m_obRect);
}

CCSpriteFrame* CCSprite::displayFrame()
{
    // Built from the current texture and rectangle, so it is not the frame object passed to
    // setDisplayFrame.
    return CCSpriteFrame::createWithTexture(m_pobTexture, m_obRect);
}

ccV2F_C4B_T2F_Quad CCSprite::makeQuad(const CCAffineTransform& t) const
{
    ccColor4B color = {m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity};
    if (m_opacityModifyRGB) {
        // Integer arithmetic that rounds down: red 200 at opacity 128 becomes 25600 / 255 = 100.
        color.r = static_cast<GLubyte>(color.r * color.a / 255);
        color.g = static_cast<GLubyte>(color.g * color.a / 255);
        color.b = static_cast<GLubyte>(color.b * color.a / 255);
    }
    float left = 0.f, right = 0.f, top = 0.f, bottom = 0.f;
    // Without a texture, or with one of zero size, the coordinates stay 0 and the division is
    // avoided.
    if (m_pobTexture && m_pobTexture->getPixelsWide() > 0 && m_pobTexture->getPixelsHigh() > 0) {
        const auto texW = static_cast<float>(m_pobTexture->getPixelsWide());
        const auto texH = static_cast<float>(m_pobTexture->getPixelsHigh());
        // In a texture 256 pixels wide, a rectangle at x 32 with width 64 runs from 0.125 to
        // 0.375.
        left = m_obRect.getMinX() / texW;
        right = m_obRect.getMaxX() / texW;
        top = m_obRect.getMinY() / texH;  // texture rows run top down
        bottom = m_obRect.getMaxY() / texH;
    }
    const float w = m_obRect.size.width;
    const float h = m_obRect.size.height;
    // Node coordinates grow upwards while texture rows run down, so corners at y 0 take the bottom
    // coordinate. The quad's order is bottom left, bottom right, top left, top right.
    auto corner = [&t, &color](float x, float y, float u, float v) {
        const CCPoint p = CCPointApplyAffineTransform(CCPoint(x, y), t);
        return ccV2F_C4B_T2F{ccVertex2F{p.x, p.y}, color, ccTex2F{u, v}};
    };
    return ccV2F_C4B_T2F_Quad{corner(0.f, 0.f, left, bottom), corner(w, 0.f, right, bottom),
                              corner(0.f, h, left, top), corner(w, h, right, top)};
}

void CCSprite::draw()
{
    CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
    // A sprite with no texture is still drawn, under name 0; one whose texture is not valid also
    // gets 0 here but is skipped below.
    const unsigned texture = m_pobTexture && m_pobTexture->isValid() ? m_pobTexture->getName() : 0;
    if (m_pobTexture && !texture)
        return;  // made for another backend: nothing sensible to show
    // The vertices are already transformed when they reach the backend.
    backend->drawQuad(texture, m_sBlendFunc, makeQuad(backend->modelView()));
}

bool CCSprite::drawsThroughBackendOnly() const
{
    // A subclass may override draw, so only a plain sprite answers true here.
    return typeid(*this) == typeid(CCSprite);
}

NS_CC_END
