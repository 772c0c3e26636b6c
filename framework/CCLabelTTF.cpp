/*
 * Renders the whole text into one RGBA image and shows it as the sprite's texture. Each setter
 * compares first and, on a real change, stores the value and calls updateTexture, which builds a
 * new texture from all the current settings. The font pointer is borrowed from the registry and is
 * set by initWithString or setFontName; while it is null, updateTexture does nothing. draw also
 * calls updateTexture when the texture is no longer valid.
 */
#include "framework/CCLabelTTF.h"

#include "framework/CCFreeTypeFont.h"
#include "framework/CCTexture2D.h"

#include <typeinfo>

NS_CC_BEGIN

namespace {
// getFontFile returns a reference, so the result for a label without a font needs storage that
// outlives the call.
const std::string kNoFile;
}

CCLabelTTF* CCLabelTTF::create()
{
    return ccCreate<CCLabelTTF>([](CCLabelTTF* label) { return label->init(); });
}

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize)
{
    return create(text, fontName, fontSize, CCSizeZero, kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                               CCTextAlignment hAlignment)
{
    return create(text, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                               CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment)
{
    return ccCreate<CCLabelTTF>([&](CCLabelTTF* label) {
        return label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    });
}

CCLabelTTF::CCLabelTTF() = default;
CCLabelTTF::~CCLabelTTF() = default;

// Goes through the full setup even for an empty label, so that a later setString has a font to
// render with.
bool CCLabelTTF::init()
{
    return initWithString("", "Arial", 12.f);
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize)
{
    return initWithString(text, fontName, fontSize, CCSizeZero, kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment)
{
    return initWithString(text, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

// The shorter overloads end here, with centred and top alignment as defaults. The font is looked
// up before the remaining settings are stored, and the fields are set directly so that the text is
// rendered once.
bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment)
{
    if (!CCSprite::init())
        return false;
    m_fontName = fontName ? fontName : "";
    m_font = CCFreeTypeFont::fontForName(m_fontName);
    if (!m_font)
        return false;
    m_string = text ? text : "";
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    updateTexture();
    return true;
}

void CCLabelTTF::setString(const char* text)
{
    const char* value = text ? text : "";
    if (m_string == value)
        return;
    m_string = value;
    updateTexture();
}

void CCLabelTTF::setFontName(const char* fontName)
{
    const std::string name = fontName ? fontName : "";
    if (name == m_fontName)
        return;
    // Looked up before anything is changed, so the stored name and the font in use stay a pair
    // when the lookup fails.
    CCFreeTypeFont* font = CCFreeTypeFont::fontForName(name);
    if (!font)
        return;
    m_fontName = name;
    m_font = font;
    updateTexture();
}

void CCLabelTTF::setFontSize(float fontSize)
{
    if (fontSize == m_fontSize)
        return;
    m_fontSize = fontSize;
    updateTexture();
}

void CCLabelTTF::setDimensions(const CCSize& dimensions)
{
    if (dimensions.equals(m_dimensions))
        return;
    m_dimensions = dimensions;
    updateTexture();
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment)
{
    if (alignment == m_hAlignment)
        return;
    m_hAlignment = alignment;
    updateTexture();
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment alignment)
{
    if (alignment == m_vAlignment)
        return;
    m_vAlignment = alignment;
    updateTexture();
}

const std::string& CCLabelTTF::getFontFile() const
{
    return m_font ? m_font->path() : kNoFile;
}

void CCLabelTTF::updateTexture()
{
    if (!m_font)
        return;
    const CCFreeTypeFont::Image image = m_font->render(m_string, m_fontSize, m_dimensions, m_hAlignment, m_vAlignment);
    // Zero width means there is nothing to show. The texture goes, but the rectangle takes the
    // requested dimensions: a 200 × 50 box stays 200 × 50, and zero dimensions give 0 × 0.
    if (image.width == 0) {
        setTexture(nullptr);
        setTextureRect(CCRect(0.f, 0.f, m_dimensions.width, m_dimensions.height));
        return;
    }
    // Starts with one reference held here. setTexture takes the sprite's own, so the release below
    // leaves the sprite as holder, or destroys the texture when the upload failed.
    auto* texture = new CCTexture2D();
    const CCSize size(static_cast<float>(image.width), static_cast<float>(image.height));
    if (texture->initWithData(image.rgba.data(), kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned>(image.width),
                              static_cast<unsigned>(image.height), size, true))
        setTexture(texture);
    else
        setTexture(nullptr);
    texture->release();
    // Set on every rebuild because the image size follows the text. After a failed upload the
    // label still keeps the size of the rendered image.
    setTextureRect(CCRect(0.f, 0.f, size.width, size.height));
}

void CCLabelTTF::draw()
{
    // There is no texture after an empty render or a failed upload, and checking this first also
    // guards the isValid call.
    if (!m_pobTexture)
        return;
    // A texture of an earlier render backend is drawn again for this one.
    if (!m_pobTexture->isValid())
        updateTexture();
    CCSprite::draw();
}

// True for exactly this class; a subclass with its own draw has to answer for itself.
bool CCLabelTTF::drawsThroughBackendOnly() const
{
    return typeid(*this) == typeid(CCLabelTTF);
}

NS_CC_END
