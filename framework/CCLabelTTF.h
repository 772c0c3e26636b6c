#pragma once

// A label drawn with a TrueType font through FreeType (see CCFreeTypeFont
// for how names find files: "Arial" and other unknown names get DejaVu Sans).
// The size is in points. Text is UTF-8.
//
// With zero dimensions the label is as large as its text (widest line by
// lines × line height, lines broken at '\n'); a width wraps the text at
// blanks, and the text is aligned within the dimensions. The text is drawn
// white into its own texture and tinted by the colour; opacity and colour
// work as on any sprite. Empty text has size 0 × 0 and draws nothing.
//
// No usable font at all (no DejaVu Sans either): create returns null, with
// one line on stderr.
//
// Threads: main thread only.

#include "framework/CCLabelProtocol.h"
#include "framework/CCSprite.h"

#include <string>

NS_CC_BEGIN

class CCFreeTypeFont;

class CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    static CCLabelTTF* create();
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize);
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                              CCTextAlignment hAlignment);
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                              CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);

    CCLabelTTF();
    ~CCLabelTTF() override;
    bool init() override;
    virtual bool initWithString(const char* text, const char* fontName, float fontSize);
    virtual bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment);
    virtual bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);

    void setString(const char* text) override;
    const char* getString() const override { return m_string.c_str(); }

    // A name that finds no font keeps the current one.
    virtual void setFontName(const char* fontName);
    const char* getFontName() const { return m_fontName.c_str(); }
    virtual void setFontSize(float fontSize);
    float getFontSize() const { return m_fontSize; }
    virtual void setDimensions(const CCSize& dimensions);
    const CCSize& getDimensions() const { return m_dimensions; }
    virtual void setHorizontalAlignment(CCTextAlignment alignment);
    CCTextAlignment getHorizontalAlignment() const { return m_hAlignment; }
    virtual void setVerticalAlignment(CCVerticalTextAlignment alignment);
    CCVerticalTextAlignment getVerticalAlignment() const { return m_vAlignment; }

    // The font file in use.
    const std::string& getFontFile() const;

    void draw() override;
    bool drawsThroughBackendOnly() const override;

protected:
    virtual void updateTexture();

    std::string m_string;
    std::string m_fontName;
    float m_fontSize = 0.f;
    CCSize m_dimensions;
    CCTextAlignment m_hAlignment = kCCTextAlignmentCenter;
    CCVerticalTextAlignment m_vAlignment = kCCVerticalTextAlignmentTop;

private:
    CCFreeTypeFont* m_font = nullptr;  // owned by the font registry
};

NS_CC_END
