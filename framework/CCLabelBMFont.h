#pragma once

// A label drawn from a bitmap font (.fnt, AngelCode text format, one or more
// page images, kerning). Text is UTF-8.
//
// Size: width = the widest line, height = lines × the font's line height
// (empty text: 0 × 0). With a width above 0 lines wrap at blanks (see
// CCTextLayout); the width -1 (kCCLabelAutomaticWidth) wraps only at '\n'.
// Lines are aligned left, centred or right within the widest line. The image
// offset shifts every glyph. A character the font lacks shows as '?' when the
// font has that, else it is left out.
//
// Each glyph is a sprite child of the label (they are the label's only
// children unless the caller adds more); colour and opacity cascade to them,
// and to anything added. Anchor point (0.5, 0.5).
//
// Missing or broken font file or page image: create returns null, with one
// line on stderr.
//
// Threads: main thread only.

#include "framework/CCBMFontConfiguration.h"
#include "framework/CCLabelProtocol.h"
#include "framework/CCNodeRGBA.h"
#include "framework/CCTextLayout.h"

#include <string>
#include <vector>

NS_CC_BEGIN

class CCSprite;
class CCTexture2D;

enum { kCCLabelAutomaticWidth = -1 };

class CCLabelBMFont : public CCNodeRGBA, public CCLabelProtocol {
public:
    static CCLabelBMFont* create();
    static CCLabelBMFont* create(const char* text, const char* fntFile);
    static CCLabelBMFont* create(const char* text, const char* fntFile, float width,
                                 CCTextAlignment alignment = kCCTextAlignmentLeft,
                                 CCPoint imageOffset = CCPointZero);
    // Empties the cache of parsed font files.
    static void purgeCachedData();

    CCLabelBMFont();
    ~CCLabelBMFont() override;
    bool init() override;
    virtual bool initWithString(const char* text, const char* fntFile, float width = kCCLabelAutomaticWidth,
                                CCTextAlignment alignment = kCCTextAlignmentLeft,
                                CCPoint imageOffset = CCPointZero);

    void setString(const char* text) override;
    const char* getString() const override { return m_sString.c_str(); }

    virtual void setWidth(float width);
    float getWidth() const { return m_fWidth; }
    virtual void setAlignment(CCTextAlignment alignment);
    CCTextAlignment getAlignment() const { return m_eAlignment; }
    // Another font for the same text; false (nothing changes) when it cannot be loaded.
    virtual bool setFntFile(const char* fntFile);
    const char* getFntFile() const { return m_sFntFile.c_str(); }
    CCBMFontConfiguration* getConfiguration() const { return m_pConfiguration; }

    // Glyph sprites in use, in text order (blanks have none).
    unsigned int getGlyphCount() const { return m_usedGlyphs; }
    CCSprite* getGlyph(unsigned int index) const;

    // The content width the label would take with `text` in its font, width
    // and wrapping as they are, found without laying out a glyph: a caller
    // that fits a text tries candidates here and shows only the one it keeps.
    float measureString(const std::string& text) const;

    // What the label's texts have cost so far: each layout (setString and
    // the other setters) and each measurement counts once, and every
    // character it went through counts too. Read by tests and benchmarks.
    struct TextCost {
        unsigned long long passes = 0;
        unsigned long long characters = 0;
    };
    const TextCost& getTextCost() const { return m_textCost; }

    bool drawsThroughBackendOnly() const override;

protected:
    virtual void updateLabel();

    std::string m_sString;
    std::string m_sFntFile;
    float m_fWidth = kCCLabelAutomaticWidth;
    CCTextAlignment m_eAlignment = kCCTextAlignmentLeft;
    CCPoint m_tImageOffset;
    CCBMFontConfiguration* m_pConfiguration = nullptr;  // retained

private:
    bool loadFont(const char* fntFile);
    // The text as the font shows it, broken into lines at the label's width; counted in m_textCost.
    std::u32string lineBroken(const std::string& text, std::vector<CCTextLayout::Line>& lines) const;

    std::vector<CCTexture2D*> m_pages;  // retained
    std::vector<CCSprite*> m_glyphs;    // children, reused across updates
    unsigned int m_usedGlyphs = 0;
    mutable TextCost m_textCost;
};

NS_CC_END
