/*
 * Stretches an image rectangle over the content size as up to nine textured quads. initWithTexture
 * fixes the source rectangle, blending and starting size; later changes of size or insets only set
 * a dirty flag, and slices() rebuilds the cached list when it is next asked for. updateSlices cuts
 * each axis with splitAxis and pairs the spans, flipping y between node and image. draw() then
 * moves the corners to world space through the backend's matrix and submits one quad per slice.
 */
#include "framework/CCScale9Sprite.h"

#include "framework/CCDirector.h"
#include "framework/CCRenderBackend.h"
#include "framework/CCTexture2D.h"
#include "framework/CCTextureCache.h"

#include <algorithm>
#include <typeinfo>

USING_NS_CC;

NS_CC_EXT_BEGIN

namespace {

CCTexture2D* loadTexture(const char* file)
{
    return file ? CCTextureCache::sharedTextureCache()->addImage(file) : nullptr;
}

float clampTo(float value, float low, float high)
{
    // Should low exceed high, low wins; the callers here pass the near edge as low, so a far edge
    // can't fall before it.
    return std::max(low, std::min(high, value));
}

// One axis of the grid: the three node spans and the three image spans.
struct Axis {
    // Four cut positions per axis; span i runs from entry i to entry i + 1.
    float node[4];
    float image[4];
};

// capStart/capEnd are the image caps; size is the drawn length.
Axis splitAxis(float imageLength, float capStart, float capEnd, float size)
{
    float start = capStart;
    float end = capEnd;
    if (start + end > size) {
        // Caps of 20 and 30 on a length of 25 scale by 0.5 to 10 and 15. The node cuts become 0,
        // 10, 10, 25, so the middle span is empty.
        const float scale = start + end > 0.f ? size / (start + end) : 0.f;
        start *= scale;
        end *= scale;
    }
    Axis axis{};
    axis.node[0] = 0.f;
    axis.node[1] = start;
    axis.node[2] = size - end;
    axis.node[3] = size;
    axis.image[0] = 0.f;
    // The image cuts keep the unscaled caps: a shrunken cap shows its whole picture squeezed, not
    // a cropped part of it.
    axis.image[1] = capStart;
    axis.image[2] = imageLength - capEnd;
    axis.image[3] = imageLength;
    return axis;
}

} // namespace

CCScale9Sprite* CCScale9Sprite::create()
{
    return ccCreate<CCScale9Sprite>([](CCScale9Sprite* sprite) { return sprite->init(); });
}

CCScale9Sprite* CCScale9Sprite::create(const char* file)
{
    return create(file, CCRectZero, CCRectZero);
}

CCScale9Sprite* CCScale9Sprite::create(const char* file, CCRect rect)
{
    return create(file, rect, CCRectZero);
}

CCScale9Sprite* CCScale9Sprite::create(const char* file, CCRect rect, CCRect capInsets)
{
    return ccCreate<CCScale9Sprite>(
        [&](CCScale9Sprite* sprite) { return sprite->initWithFile(file, rect, capInsets); });
}

CCScale9Sprite* CCScale9Sprite::create(CCRect capInsets, const char* file)
{
    return create(file, CCRectZero, capInsets);
}

CCScale9Sprite* CCScale9Sprite::createWithTexture(CCTexture2D* texture, CCRect rect, CCRect capInsets)
{
    return ccCreate<CCScale9Sprite>(
        [&](CCScale9Sprite* sprite) { return sprite->initWithTexture(texture, rect, capInsets); });
}

CCScale9Sprite::CCScale9Sprite()
{
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_cascadeColorEnabled = true;
    m_cascadeOpacityEnabled = true;
}

CCScale9Sprite::~CCScale9Sprite()
{
    CC_SAFE_RELEASE(m_pTexture);
}

bool CCScale9Sprite::init()
{
    // Leaves the sprite without a texture. It draws nothing until initWithTexture or initWithFile
    // succeeds.
    return CCNodeRGBA::init();
}

bool CCScale9Sprite::initWithFile(const char* file, CCRect rect, CCRect capInsets)
{
    CCTexture2D* texture = loadTexture(file);
    return texture && initWithTexture(texture, rect, capInsets);
}

bool CCScale9Sprite::initWithFile(const char* file, CCRect rect)
{
    return initWithFile(file, rect, CCRectZero);
}

bool CCScale9Sprite::initWithFile(const char* file)
{
    return initWithFile(file, CCRectZero, CCRectZero);
}

bool CCScale9Sprite::initWithTexture(CCTexture2D* texture, CCRect rect, CCRect capInsets)
{
    if (!texture || !CCNodeRGBA::init())
        return false;
    // Retain comes before release so that passing the texture already held can't destroy it in
    // between.
    texture->retain();
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
    const CCSize textureSize = texture->getContentSize();
    // One side of zero or less is enough to select the whole texture; the origin given is then
    // ignored too.
    if (rect.size.width <= 0.f || rect.size.height <= 0.f)
        rect = CCRect(0.f, 0.f, textureSize.width, textureSize.height);
    // The image rectangle itself stays inside the image.
    const float left = clampTo(rect.getMinX(), 0.f, textureSize.width);
    const float bottom = clampTo(rect.getMinY(), 0.f, textureSize.height);
    // On a texture 100 wide, a rectangle from 80 to 130 is cut to 80..100. One wholly outside ends
    // with size 0, never a negative size.
    const float right = clampTo(rect.getMaxX(), left, textureSize.width);
    const float top = clampTo(rect.getMaxY(), bottom, textureSize.height);
    m_spriteRect = CCRect(left, bottom, right - left, top - bottom);
    m_originalSize = m_spriteRect.size;
    m_capInsets = capInsets;
    // Blending and colour scaling follow the same texture flag, because draw() must multiply
    // colour by alpha exactly when the blend function expects it. A blend function set before this
    // call is replaced.
    m_blendFunc = texture->hasPremultipliedAlpha() ? kCCBlendFuncPremultiplied : kCCBlendFuncStraight;
    setOpacityModifyRGB(texture->hasPremultipliedAlpha());
    m_preferredSize = m_originalSize;
    // Also marks the slices dirty, which covers the rectangle and insets assigned directly above.
    setContentSize(m_originalSize);
    return true;
}

void CCScale9Sprite::setContentSize(const CCSize& size)
{
    // The preferred size is not touched, so after a direct call getPreferredSize may differ from
    // the size drawn.
    CCNodeRGBA::setContentSize(size);
    m_slicesDirty = true;
}

void CCScale9Sprite::setPreferredSize(const CCSize& size)
{
    m_preferredSize = size;
    setContentSize(size);
}

void CCScale9Sprite::setCapInsets(const CCRect& capInsets)
{
    m_capInsets = capInsets;
    m_slicesDirty = true;
}

const std::vector<CCScale9Sprite::Slice>& CCScale9Sprite::slices()
{
    // The returned list is the cache itself. A rebuild clears it, so references to single slices
    // don't outlast a change of size or insets followed by another call.
    if (m_slicesDirty)
        updateSlices();
    return m_slices;
}

void CCScale9Sprite::updateSlices()
{
    // Cleared before the early return as well, so an empty result is cached until the next change.
    m_slicesDirty = false;
    m_slices.clear();
    const float width = m_obContentSize.width;
    const float height = m_obContentSize.height;
    const float imageW = m_originalSize.width;
    const float imageH = m_originalSize.height;
    if (!m_pTexture || width <= 0.f || height <= 0.f || imageW <= 0.f || imageH <= 0.f)
        return;

    // The middle rectangle, in the image rectangle (y down), clamped to it.
    CCRect middle = m_capInsets;
    if (middle.equals(CCRectZero))
        middle = CCRect(imageW / 3.f, imageH / 3.f, imageW / 3.f, imageH / 3.f);
    // Insets from 10 to 60 on an image 30 wide become 10..30, which leaves no right cap.
    const float middleLeft = clampTo(middle.getMinX(), 0.f, imageW);
    const float middleRight = clampTo(middle.getMaxX(), middleLeft, imageW);
    const float middleTop = clampTo(middle.getMinY(), 0.f, imageH);
    const float middleBottom = clampTo(middle.getMaxY(), middleTop, imageH);

    // The end cap is what remains beyond the middle. An image 30 wide with its middle at 10..20,
    // drawn 100 wide, gets node cuts 0, 10, 90, 100 and image cuts 0, 10, 20, 30.
    const Axis x = splitAxis(imageW, middleLeft, imageW - middleRight, width);
    // Node y runs up from the bottom; image y runs down from the top, so the
    // bottom row of the node takes the bottom cap of the image.
    const Axis y = splitAxis(imageH, imageH - middleBottom, middleTop, height);
    for (int row = 0; row < 3; ++row) {
        const float nodeBottom = y.node[row];
        const float nodeTop = y.node[row + 1];
        if (nodeTop - nodeBottom <= 0.f)
            continue;
        // Image rows: the node's bottom row is the image's last rows.
        const float imageTop = imageH - y.image[row + 1];
        // y.image counts from the bottom of the image, so it is subtracted from the height. With
        // height 30 and a bottom cap of 10, row 0 covers image rows 20 to 30.
        const float imageBottom = imageH - y.image[row];
        for (int column = 0; column < 3; ++column) {
            const float nodeLeft = x.node[column];
            const float nodeRight = x.node[column + 1];
            // Only the node span is tested. A middle of zero width in the image still yields a
            // slice, stretched from a single line of it.
            if (nodeRight - nodeLeft <= 0.f)
                continue;
            Slice slice;
            slice.node = CCRect(nodeLeft, nodeBottom, nodeRight - nodeLeft, nodeTop - nodeBottom);
            // The cuts are relative to the image rectangle; adding its origin turns them into
            // positions in the whole texture.
            slice.image = CCRect(m_spriteRect.origin.x + x.image[column], m_spriteRect.origin.y + imageTop,
                                 x.image[column + 1] - x.image[column], imageBottom - imageTop);
            m_slices.push_back(slice);
        }
    }
}

void CCScale9Sprite::draw()
{
    const unsigned texture = m_pTexture && m_pTexture->isValid() ? m_pTexture->getName() : 0;
    // The backend takes texture 0 as plain vertex colour, so going on without a texture would
    // paint a solid panel.
    if (!texture)
        return;
    const std::vector<Slice>& pieces = slices();
    if (pieces.empty())
        return;
    CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
    // A reference into the matrix stack: it must not be used after a pushMatrix, which may move
    // the stack's storage.
    const CCAffineTransform& t = backend->modelView();
    ccColor4B color = {m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity};
    if (m_opacityModifyRGB) {
        // Colour 200 at alpha 128 becomes 200 * 128 / 255 = 100, rounded down. Alpha itself stays
        // as it is.
        color.r = static_cast<GLubyte>(color.r * color.a / 255);
        color.g = static_cast<GLubyte>(color.g * color.a / 255);
        color.b = static_cast<GLubyte>(color.b * color.a / 255);
    }
    const auto texW = static_cast<float>(m_pTexture->getPixelsWide());
    const auto texH = static_cast<float>(m_pTexture->getPixelsHigh());
    auto corner = [&t, &color](float x, float y, float u, float v) {
        const CCPoint p = CCPointApplyAffineTransform(CCPoint(x, y), t);
        return ccV2F_C4B_T2F{ccVertex2F{p.x, p.y}, color, ccTex2F{u, v}};
    };
    for (const Slice& slice : pieces) {
        const float u0 = slice.image.getMinX() / texW;
        const float u1 = slice.image.getMaxX() / texW;
        const float vTop = slice.image.getMinY() / texH;
        const float vBottom = slice.image.getMaxY() / texH;
        const CCRect& r = slice.node;
        // Corners go bottom left, bottom right, top left, top right. The node's lower edge takes
        // vBottom, the larger v, because image rows are stored top first.
        backend->drawQuad(texture, m_blendFunc,
                          ccV2F_C4B_T2F_Quad{corner(r.getMinX(), r.getMinY(), u0, vBottom),
                                             corner(r.getMaxX(), r.getMinY(), u1, vBottom),
                                             corner(r.getMinX(), r.getMaxY(), u0, vTop),
                                             corner(r.getMaxX(), r.getMaxY(), u1, vTop)});
    }
}

bool CCScale9Sprite::drawsThroughBackendOnly() const
{
    // An exact type match: a subclass may bring its own draw() code, so it gets false unless it
    // overrides this method.
    return typeid(*this) == typeid(CCScale9Sprite);
}

NS_CC_EXT_END
