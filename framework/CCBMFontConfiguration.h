#pragma once

// One parsed AngelCode bitmap font (.fnt, text format): line height, base
// line, page image files, glyphs and kerning pairs.
//
// Parsing is strict about the lines it needs (common, page, char, kerning)
// and ignores the others (info, chars, kernings, unknown keywords). A
// malformed needed line, a page id without a file, a glyph on a page that
// does not exist or the binary format fail the whole file with one line on
// stderr naming the file and the line.
//
// Configurations are cached by the full path of their file; the cache holds
// no textures and is emptied by purgeCache (and with the director).
//
// Threads: main thread only.

#include "framework/CCGeometry.h"
#include "framework/CCObject.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

NS_CC_BEGIN

class CCBMFontConfiguration : public CCObject {
public:
    struct Glyph {
        CCRect rect;  // in the page image, pixels, y down
        float xOffset = 0.f;
        float yOffset = 0.f;
        float xAdvance = 0.f;
        unsigned page = 0;
    };

    // The cached configuration of a file (found through the search paths),
    // or null with one line on stderr.
    static CCBMFontConfiguration* configurationForFile(const char* fntFile);
    static void purgeCache();

    // Parses .fnt text; page files are taken relative to folder (may be "").
    // On failure returns false and error() says why.
    bool initWithText(const std::string& text, const std::string& folder);
    const std::string& error() const { return m_error; }

    float getLineHeight() const { return m_lineHeight; }
    float getBase() const { return m_base; }
    // Full paths of the page images, by page id.
    const std::vector<std::string>& getPages() const { return m_pages; }
    // Null when the font has no glyph for c.
    const Glyph* glyph(char32_t c) const;
    // 0 when the pair has no kerning.
    float kerning(char32_t first, char32_t second) const;
    std::size_t glyphCount() const { return m_glyphs.size(); }
    std::size_t kerningCount() const { return m_kerning.size(); }

private:
    bool fail(int lineNumber, const std::string& why);

    float m_lineHeight = 0.f;
    float m_base = 0.f;
    std::vector<std::string> m_pages;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    std::unordered_map<unsigned long long, float> m_kerning;
    std::string m_error;
};

NS_CC_END
