/*
 * Lays text out as a pool of child sprites, one for each glyph that has visible pixels. The
 * setters store a value and call updateLabel, which runs the text through lineBroken, sizes the
 * label from the lines and then places the sprites. measureString takes the same lineBroken path
 * but stops at the widest line, so a measured width agrees with the one a layout would give. Both
 * need a font from loadFont: without one, updateLabel returns at once and measureString gives 0.
 */
#include "framework/CCLabelBMFont.h"

#include "framework/CCSprite.h"
#include "framework/CCTextLayout.h"
#include "framework/CCTexture2D.h"
#include "framework/CCTextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>

NS_CC_BEGIN

namespace {

// Lets CCTextLayout ask this font for its measures. It holds only a reference, so it must not
// outlive the configuration; lineBroken makes one on the stack for each call.
class FontMetrics : public CCTextLayout::Metrics {
public:
    explicit FontMetrics(const CCBMFontConfiguration& font) : m_font(font) {}
    float advance(char32_t c) const override
    {
        const auto* glyph = m_font.glyph(c);
        return glyph ? glyph->xAdvance : 0.f;
    }
    float kerning(char32_t previous, char32_t c) const override { return m_font.kerning(previous, c); }
    // Where the glyph's pixels end, counted from the pen position. This can lie past the advance:
    // offset 2 and width 10 give 12 even if the advance is 9. Blank and unknown glyphs give 0.
    float inkRight(char32_t c) const override
    {
        const auto* glyph = m_font.glyph(c);
        return glyph && glyph->rect.size.width > 0.f ? glyph->xOffset + glyph->rect.size.width : 0.f;
    }

private:
    const CCBMFontConfiguration& m_font;
};

float widestLine(const std::vector<CCTextLayout::Line>& lines)
{
    float widest = 0.f;
    for (const auto& line : lines)
        widest = std::max(widest, line.width);
    return widest;
}

// The text as the font can show it: '\n' stays, a missing glyph becomes
// '?' when the font has one, otherwise it is dropped.
std::u32string showable(const std::u32string& text, const CCBMFontConfiguration& font)
{
    // Characters can be dropped here, so positions in the result need not match positions in the
    // input.
    std::u32string out;
    out.reserve(text.size());
    const bool hasQuestionMark = font.glyph(U'?') != nullptr;
    for (char32_t c : text) {
        if (c == U'\n' || font.glyph(c))
            out.push_back(c);
        else if (hasQuestionMark)
            out.push_back(U'?');
    }
    return out;
}

} // namespace

CCLabelBMFont* CCLabelBMFont::create()
{
    return ccCreate<CCLabelBMFont>([](CCLabelBMFont* label) { return label->init(); });
}

CCLabelBMFont* CCLabelBMFont::create(const char* text, const char* fntFile)
{
    return create(text, fntFile, kCCLabelAutomaticWidth, kCCTextAlignmentLeft, CCPointZero);
}

CCLabelBMFont* CCLabelBMFont::create(const char* text, const char* fntFile, float width, CCTextAlignment alignment,
                                     CCPoint imageOffset)
{
    return ccCreate<CCLabelBMFont>([&](CCLabelBMFont* label) {
        return label->initWithString(text, fntFile, width, alignment, imageOffset);
    });
}

void CCLabelBMFont::purgeCachedData()
{
    CCBMFontConfiguration::purgeCache();
}

CCLabelBMFont::CCLabelBMFont()
{
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_cascadeColorEnabled = true;
    m_cascadeOpacityEnabled = true;
}

CCLabelBMFont::~CCLabelBMFont()
{
    // Gives back the label's own references, taken in updateLabel for the glyphs and in loadFont
    // for the pages and the configuration.
    for (CCSprite* glyph : m_glyphs)
        glyph->release();
    for (CCTexture2D* page : m_pages)
        page->release();
    CC_SAFE_RELEASE(m_pConfiguration);
}

// Leaves the label without a font. Text, width and alignment set in this state are stored, and are
// laid out once setFntFile succeeds.
bool CCLabelBMFont::init()
{
    return CCNodeRGBA::init();
}

bool CCLabelBMFont::initWithString(const char* text, const char* fntFile, float width, CCTextAlignment alignment,
                                   CCPoint imageOffset)
{
    if (!CCNodeRGBA::init() || !loadFont(fntFile))
        return false;
    // The fields are written directly, not through the setters, so the whole setup costs a single
    // layout.
    m_fWidth = width;
    m_eAlignment = alignment;
    m_tImageOffset = imageOffset;
    m_sString = text ? text : "";
    updateLabel();
    return true;
}

// Gathers the new font in locals and touches the members only when every page has loaded, so a
// failure leaves the old font working. Glyph sprites keep their old page until updateLabel runs,
// which both callers do next.
bool CCLabelBMFont::loadFont(const char* fntFile)
{
    CCBMFontConfiguration* configuration = CCBMFontConfiguration::configurationForFile(fntFile);
    if (!configuration)
        return false;
    // Kept in the configuration's page order, because updateLabel uses glyph->page as an index
    // into it.
    std::vector<CCTexture2D*> pages;
    for (const std::string& file : configuration->getPages()) {
        CCTexture2D* page = CCTextureCache::sharedTextureCache()->addImage(file.c_str());
        if (!page) {
            for (CCTexture2D* loaded : pages)
                loaded->release();
            return false;
        }
        page->retain();
        pages.push_back(page);
    }
    // Retain comes before release: loading the same font again may yield the object already held,
    // and releasing it first could destroy it.
    configuration->retain();
    CC_SAFE_RELEASE(m_pConfiguration);
    m_pConfiguration = configuration;
    for (CCTexture2D* page : m_pages)
        page->release();
    m_pages = std::move(pages);
    m_sFntFile = fntFile ? fntFile : "";
    return true;
}

bool CCLabelBMFont::setFntFile(const char* fntFile)
{
    if (!loadFont(fntFile))
        return false;
    updateLabel();
    return true;
}

void CCLabelBMFont::setString(const char* text)
{
    const char* value = text ? text : "";
    if (m_sString == value)
        return;
    m_sString = value;
    updateLabel();
}

void CCLabelBMFont::setWidth(float width)
{
    if (m_fWidth == width)
        return;
    m_fWidth = width;
    updateLabel();
}

void CCLabelBMFont::setAlignment(CCTextAlignment alignment)
{
    if (m_eAlignment == alignment)
        return;
    m_eAlignment = alignment;
    updateLabel();
}

CCSprite* CCLabelBMFont::getGlyph(unsigned int index) const
{
    // The pool can be longer than the text in use; its hidden leftovers are not handed out.
    return index < m_usedGlyphs ? m_glyphs[index] : nullptr;
}

// The begin and end of each line are indices into the returned string, not into the argument, so
// callers must use the two together. Needs a configuration, which both callers check first.
std::u32string CCLabelBMFont::lineBroken(const std::string& text, std::vector<CCTextLayout::Line>& lines) const
{
    const CCBMFontConfiguration& font = *m_pConfiguration;
    const FontMetrics metrics(font);
    std::u32string shown = showable(CCTextLayout::decodeUtf8(text), font);
    lines = CCTextLayout::breakLines(shown, m_fWidth, metrics);
    ++m_textCost.passes;
    // Counted after substitution, so dropped characters are left out while '\n' is included.
    m_textCost.characters += shown.size();
    return shown;
}

float CCLabelBMFont::measureString(const std::string& text) const
{
    if (!m_pConfiguration)
        return 0.f;
    std::vector<CCTextLayout::Line> lines;
    lineBroken(text, lines);
    return widestLine(lines);
}

void CCLabelBMFont::updateLabel()
{
    if (!m_pConfiguration)
        return;
    const CCBMFontConfiguration& font = *m_pConfiguration;
    std::vector<CCTextLayout::Line> lines;
    const std::u32string text = lineBroken(m_sString, lines);
    const float widest = widestLine(lines);
    const float lineHeight = font.getLineHeight();
    const float height = lineHeight * static_cast<float>(lines.size());
    setContentSize(CCSize(widest, height));

    unsigned int used = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const CCTextLayout::Line& line = lines[l];
        // With a widest line of 101 and a line of 50, centring gives 25 (25.5 rounded down) and
        // right alignment gives 51.
        float x = 0.f;
        if (m_eAlignment == kCCTextAlignmentCenter)
            x = std::floor((widest - line.width) / 2.f);
        else if (m_eAlignment == kCCTextAlignmentRight)
            x = widest - line.width;
        // y grows upwards, so the first line starts at the full height: three lines of 20 have
        // their tops at 60, 40 and 20.
        const float top = height - lineHeight * static_cast<float>(l);
        char32_t previous = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const char32_t c = text[i];
            const CCBMFontConfiguration::Glyph* glyph = font.glyph(c);
            if (!glyph)
                continue;
            // The first character of a line has no neighbour on its left, so kerning never reaches
            // across a line break.
            if (i > line.begin)
                x += font.kerning(previous, c);
            previous = c;
            // A blank takes no sprite but still moves the pen by its advance below.
            if (glyph->rect.size.width > 0.f && glyph->rect.size.height > 0.f) {
                // The pool grows only when every sprite in it is taken. The extra retain keeps a
                // sprite usable even after it has been removed from the label's children; the
                // parent check below then adds it again.
                if (used == m_glyphs.size()) {
                    CCSprite* sprite = CCSprite::createWithTexture(m_pages[glyph->page], glyph->rect);
                    sprite->retain();
                    sprite->setAnchorPoint(CCPointZero);
                    m_glyphs.push_back(sprite);
                }
                CCSprite* sprite = m_glyphs[used++];
                // A reused sprite may still show another page or character, so texture, rectangle,
                // position and visibility are all set anew.
                sprite->setTexture(m_pages[glyph->page]);
                sprite->setTextureRect(glyph->rect);
                // The font measures yOffset down from the line's top, while the sprite is placed
                // by its lower-left corner: top 60, offset 4 and height 12 give y = 44 before the
                // image offset.
                sprite->setPosition(CCPoint(x + glyph->xOffset + m_tImageOffset.x,
                                            top - glyph->yOffset - glyph->rect.size.height + m_tImageOffset.y));
                sprite->setVisible(true);
                if (sprite->getParent() != this)
                    addChild(sprite, 0);
            }
            x += glyph->xAdvance;
        }
    }
    m_usedGlyphs = used;
    // Surplus sprites are hidden, not removed: going from ten glyphs to four hides six, ready for
    // a longer text.
    for (std::size_t i = used; i < m_glyphs.size(); ++i)
        m_glyphs[i]->setVisible(false);
}

// Compares the exact type, so a subclass, which may draw in its own way, answers false unless it
// overrides this.
bool CCLabelBMFont::drawsThroughBackendOnly() const
{
    return typeid(*this) == typeid(CCLabelBMFont);
}

NS_CC_END
