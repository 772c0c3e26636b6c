#pragma once

// A TrueType face opened with FreeType, and the text images CCLabelTTF shows.
//
// Font names: a name that ends in ".ttf" or ".otf" and is found through the
// resource search paths is that file; otherwise name + ".ttf" through the
// search paths; anything else ("Arial", a .fnt file) is the default face,
// DejaVu Sans: "Fonts/DejaVuSans.ttf" through the search paths (a build that
// ships its own copy), then /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
// from Debian's fonts-dejavu-core.
//
// Sizes are in points, and a point is a pixel (content scale 1).
// Faces stay open, one per file, until the process ends.
//
// Threads: main thread only.

#include "framework/CCGeometry.h"
#include "framework/CCTextLayout.h"
#include "framework/ccTypes.h"

#include <memory>
#include <string>
#include <vector>

NS_CC_BEGIN

class CCFreeTypeFont {
public:
    // White text with premultiplied alpha: RGBA, rows top first.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgba;
    };

    // The face for a font name (see above); null, with one line on stderr,
    // when no file can be opened.
    static CCFreeTypeFont* fontForName(const std::string& fontName);
    // The file a font name resolves to ("" when none exists).
    static std::string resolveFontFile(const std::string& fontName);

    ~CCFreeTypeFont();
    CCFreeTypeFont(const CCFreeTypeFont&) = delete;
    CCFreeTypeFont& operator=(const CCFreeTypeFont&) = delete;

    const std::string& path() const { return m_path; }
    // Line height of one line of text at a size.
    float lineHeight(float size);

    // Lays out UTF-8 text at a size: wrapped at the box width when that is
    // above 0, aligned within the box (a zero side takes the text's own
    // size), and draws it. Text outside the box is cut off.
    Image render(const std::string& utf8, float size, const CCSize& box, CCTextAlignment hAlignment,
                 CCVerticalTextAlignment vAlignment);

private:
    struct Face;
    CCFreeTypeFont(std::string path, std::unique_ptr<Face> face);
    bool setSize(float size);

    std::string m_path;
    std::unique_ptr<Face> m_face;
};

NS_CC_END
