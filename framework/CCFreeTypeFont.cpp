/*
 * Opens one FreeType face per font file and draws wrapped, aligned UTF-8 text into an RGBA image.
 * fontForName resolves the name to a path, then takes the face from the registry or opens and
 * stores it there. render sets the size, loads each distinct character once, lets CCTextLayout
 * break the lines from those metrics, and copies the saved coverage into place. A face has one
 * current size shared by its users, so metrics are read only after setSize has succeeded.
 */
#include "framework/CCFreeTypeFont.h"

#include "framework/CCFileUtils.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

NS_CC_BEGIN

namespace {

const char* const kDefaultFontResource = "Fonts/DejaVuSans.ttf";
const char* const kDefaultFontSystem = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

int roundedPixels(FT_Pos value26_6)
{
    // FreeType's 26.6 values count 64ths of a pixel; adding 32 rounds to nearest, so 95 gives 1
    // and 96 gives 2.
    return static_cast<int>((value26_6 + 32) >> 6);
}

bool endsWithFontExtension(const std::string& name)
{
    // Shorter names would make size() - 4 wrap around.
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".ttf" || tail == ".otf";
}

// The FreeType library and every face opened, closed in that order at exit.
class Registry {
public:
    static Registry& instance()
    {
        static Registry registry;
        return registry;
    }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry()
    {
        // Faces must go first: FT_Done_FreeType destroys the faces still open, and closing them
        // afterwards would touch freed memory.
        fonts.clear();
        if (library)
            FT_Done_FreeType(library);
    }

    FT_Library library = nullptr;
    std::map<std::string, std::unique_ptr<CCFreeTypeFont>> fonts;

private:
    Registry()
    {
        if (FT_Init_FreeType(&library) != 0) {
            std::fprintf(stderr, "CCLabelTTF: FreeType could not start\n");
            library = nullptr;
        }
    }
};

// One rendered glyph at the current size.
struct Glyph {
    float advance = 0.f;
    // Offsets from the pen position: left runs rightwards to the bitmap's first column, top runs
    // upwards from the baseline to its first row.
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    unsigned index = 0;
    // One byte per pixel, width × rows without padding; empty when the glyph has nothing to draw.
    std::vector<unsigned char> coverage;
};

} // namespace

struct CCFreeTypeFont::Face {
    FT_Face face = nullptr;
    // The size last set on the face; 0 means none yet, which setSize never accepts as a request.
    float size = 0.f;
    ~Face()
    {
        // Null when opening the file failed.
        if (face)
            FT_Done_Face(face);
    }
};

CCFreeTypeFont::CCFreeTypeFont(std::string path, std::unique_ptr<Face> face)
    : m_path(std::move(path)), m_face(std::move(face))
{
}

// Defined here because unique_ptr needs the complete Face type to delete it.
CCFreeTypeFont::~CCFreeTypeFont() = default;

std::string CCFreeTypeFont::resolveFontFile(const std::string& fontName)
{
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    auto found = [files](const std::string& name) {
        const std::string path = files->fullPathForFilename(name.c_str());
        return files->isFileExist(path) ? path : std::string();
    };
    if (!fontName.empty()) {
        // A name like "title.fnt" is looked up as "title.fnt.ttf" and falls through to the default
        // face when that is absent.
        const std::string path = found(endsWithFontExtension(fontName) ? fontName : fontName + ".ttf");
        if (!path.empty())
            return path;
    }
    std::string path = found(kDefaultFontResource);
    // The system copy is an absolute path, so it is checked directly, without the search folders.
    if (path.empty() && files->isFileExist(kDefaultFontSystem))
        path = kDefaultFontSystem;
    return path;
}

CCFreeTypeFont* CCFreeTypeFont::fontForName(const std::string& fontName)
{
    const std::string path = resolveFontFile(fontName);
    if (path.empty()) {
        std::fprintf(stderr, "CCLabelTTF: no font for \"%s\" and no DejaVu Sans (install fonts-dejavu-core)\n",
                     fontName.c_str());
        return nullptr;
    }
    Registry& registry = Registry::instance();
    // The key is the resolved file, so different names that end at the default face share one
    // object. The registry keeps ownership; callers get a plain pointer.
    if (const auto it = registry.fonts.find(path); it != registry.fonts.end())
        return it->second.get();
    if (!registry.library)
        return nullptr;
    auto face = std::make_unique<Face>();
    // Bitmap-only fonts are refused because setSize asks for arbitrary sizes. On either failure
    // the Face destructor closes what was opened.
    if (FT_New_Face(registry.library, path.c_str(), 0, &face->face) != 0 || !FT_IS_SCALABLE(face->face)) {
        std::fprintf(stderr, "CCLabelTTF: %s is not a usable TrueType font\n", path.c_str());
        return nullptr;
    }
    // render looks glyphs up by Unicode code point, so this map has to be the active one.
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    // The constructor is private, so make_unique cannot call it.
    auto font = std::unique_ptr<CCFreeTypeFont>(new CCFreeTypeFont(path, std::move(face)));
    CCFreeTypeFont* result = font.get();
    registry.fonts[path] = std::move(font);
    return result;
}

bool CCFreeTypeFont::setSize(float size)
{
    if (size <= 0.f)
        return false;
    if (m_face->size == size)
        return true;
    // Size in 64ths of a point: 12.5 becomes 800. At 72 dpi a point is exactly one pixel, and
    // width 0 means the same as the height.
    const auto scaled = static_cast<FT_F26Dot6>(std::lround(size * 64.f));
    if (FT_Set_Char_Size(m_face->face, 0, scaled, 72, 72) != 0)
        return false;
    m_face->size = size;
    return true;
}

float CCFreeTypeFont::lineHeight(float size)
{
    if (!setSize(size))
        return 0.f;
    return static_cast<float>(roundedPixels(m_face->face->size->metrics.height));
}

CCFreeTypeFont::Image CCFreeTypeFont::render(const std::string& utf8, float size, const CCSize& box,
                                             CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment)
{
    Image image;
    // An unusable size gives an empty image, 0 by 0.
    if (!setSize(size))
        return image;
    FT_Face face = m_face->face;

    // Every distinct character once: its metrics and its coverage bitmap.
    std::unordered_map<char32_t, Glyph> glyphs;
    const std::u32string text = CCTextLayout::decodeUtf8(utf8);
    for (char32_t c : text) {
        if (c == U'\n' || glyphs.count(c))
            continue;
        Glyph glyph;
        // A character the font lacks gets index 0, the font's missing-glyph shape.
        glyph.index = FT_Get_Char_Index(face, c);
        // If loading fails, the glyph is still stored with zero advance and no coverage, so it
        // takes no room and is not tried again.
        if (FT_Load_Glyph(face, glyph.index, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            glyph.advance = static_cast<float>(roundedPixels(slot->advance.x));
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                glyph.width = static_cast<int>(slot->bitmap.width);
                glyph.rows = static_cast<int>(slot->bitmap.rows);
                glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows));
                // The slot's bitmap is overwritten by the next load, so it is copied now. Going
                // row by row with pitch drops any padding between rows.
                for (int y = 0; y < glyph.rows; ++y)
                    std::copy_n(slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch,
                                glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
            }
        }
        glyphs.emplace(c, std::move(glyph));
    }

    // Hands the cached glyphs to the line breaker. It holds a reference to the map, which must
    // outlive it; characters not in the map, such as newlines, measure 0.
    class Metrics : public CCTextLayout::Metrics {
    public:
        Metrics(FT_Face face, const std::unordered_map<char32_t, Glyph>& glyphs) : m_face(face), m_glyphs(glyphs) {}
        float advance(char32_t c) const override { return find(c) ? find(c)->advance : 0.f; }
        float kerning(char32_t previous, char32_t c) const override
        {
            const Glyph* a = find(previous);
            const Glyph* b = find(c);
            if (!a || !b || !FT_HAS_KERNING(m_face))
                return 0.f;
            FT_Vector delta{0, 0};
            if (FT_Get_Kerning(m_face, a->index, b->index, FT_KERNING_DEFAULT, &delta) != 0)
                return 0.f;
            return static_cast<float>(roundedPixels(delta.x));
        }
        float inkRight(char32_t c) const override
        {
            const Glyph* glyph = find(c);
            return glyph && glyph->width > 0 ? static_cast<float>(glyph->left + glyph->width) : 0.f;
        }
        const Glyph* find(char32_t c) const
        {
            const auto it = m_glyphs.find(c);
            return it == m_glyphs.end() ? nullptr : &it->second;
        }

    private:
        FT_Face m_face;
        const std::unordered_map<char32_t, Glyph>& m_glyphs;
    };
    const Metrics metrics(face, glyphs);

    const std::vector<CCTextLayout::Line> lines = CCTextLayout::breakLines(text, box.width, metrics);
    const int lineHeight = roundedPixels(face->size->metrics.height);
    const int ascender = roundedPixels(face->size->metrics.ascender);
    float widest = 0.f;
    for (const auto& line : lines)
        widest = std::max(widest, line.width);
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    // Rounded up so that a fraction does not cut the last column: a box width of 100.2 gives 101
    // pixels.
    image.width = static_cast<int>(std::ceil(box.width > 0.f ? box.width : widest));
    image.height = box.height > 0.f ? static_cast<int>(std::ceil(box.height)) : textHeight;
    // Reached, for example, by text without any ink or advance when the box has no width.
    if (image.width <= 0 || image.height <= 0) {
        image.width = image.height = 0;
        return image;
    }
    image.rgba.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 0);

    int top = 0;
    // Text taller than the image gives a negative top: 60 rows in 40 start at -10, losing 10 rows
    // at each end.
    if (vAlignment == kCCVerticalTextAlignmentCenter)
        top = (image.height - textHeight) / 2;
    else if (vAlignment == kCCVerticalTextAlignmentBottom)
        top = image.height - textHeight;

    for (std::size_t l = 0; l < lines.size(); ++l) {
        const CCTextLayout::Line& line = lines[l];
        float x = 0.f;
        // Floored to keep glyphs on whole pixels: a 50-wide line in 101 pixels starts at 25.
        if (hAlignment == kCCTextAlignmentCenter)
            x = std::floor((static_cast<float>(image.width) - line.width) / 2.f);
        else if (hAlignment == kCCTextAlignmentRight)
            x = static_cast<float>(image.width) - line.width;
        // With top 0, line height 14 and ascender 11, the second line's baseline is row 25.
        const int baseline = top + static_cast<int>(l) * lineHeight + ascender;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Glyph* glyph = metrics.find(text[i]);
            if (!glyph)
                continue;
            // The first character of a line has no left neighbour there, so no kerning applies.
            if (i > line.begin)
                x += metrics.kerning(text[i - 1], text[i]);
            const int originX = static_cast<int>(x) + glyph->left;
            const int originY = baseline - glyph->top;
            for (int gy = 0; gy < glyph->rows; ++gy) {
                const int py = originY + gy;
                // Pixels outside the image are skipped one by one, so a glyph crossing an edge is
                // still partly drawn.
                if (py < 0 || py >= image.height)
                    continue;
                for (int gx = 0; gx < glyph->width; ++gx) {
                    const int px = originX + gx;
                    if (px < 0 || px >= image.width)
                        continue;
                    const unsigned char value = glyph->coverage[static_cast<std::size_t>(gy * glyph->width + gx)];
                    unsigned char* pixel =
                        &image.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(image.width) +
                                     static_cast<std::size_t>(px)) * 4];
                    // Neighbouring glyphs can overlap; keeping the stronger coverage avoids both
                    // erasing the earlier glyph and overflowing a byte. White premultiplied by
                    // alpha makes all four channels equal.
                    const unsigned char merged = std::max(pixel[3], value);
                    pixel[0] = pixel[1] = pixel[2] = pixel[3] = merged;
                }
            }
            x += glyph->advance;
        }
    }
    return image;
}

NS_CC_END
