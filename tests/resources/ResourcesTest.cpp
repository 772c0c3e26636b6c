// The fonts and images that ship under Resources/ are generated once and
// committed; these tests hold them (and the font generator) to what the
// framework's loaders rely on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ::testing::IsEmpty;

namespace {

const fs::path kResources = fs::path(KX9_SOURCE_DIR) / "Resources" / "medium";

struct Png {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint8_t at(int x, int y, int channel) const {
        return rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(channel)];
    }
};

// Decodes the whole file, so a truncated or corrupt image fails here.
std::optional<Png> loadPng(const fs::path& path, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Png png;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    png.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return png;
}

// ---- a tiny reader of the AngelCode text format, independent of the generator and the framework

using Fields = std::map<std::string, std::string>;

struct FontLine {
    std::string tag;
    Fields fields;
};

std::vector<FontLine> readFontLines(const fs::path& path) {
    std::vector<FontLine> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        FontLine line;
        size_t i = 0;
        auto skipBlanks = [&] { while (i < text.size() && (text[i] == ' ' || text[i] == '\r')) ++i; };
        skipBlanks();
        while (i < text.size() && text[i] != ' ') line.tag += text[i++];
        for (skipBlanks(); i < text.size(); skipBlanks()) {
            const size_t eq = text.find('=', i);
            if (eq == std::string::npos) break;
            const std::string key = text.substr(i, eq - i);
            i = eq + 1;
            std::string value;
            if (i < text.size() && text[i] == '"') {
                const size_t close = text.find('"', i + 1);
                value = text.substr(i + 1, close - i - 1);
                i = close == std::string::npos ? text.size() : close + 1;
            } else {
                while (i < text.size() && text[i] != ' ' && text[i] != '\r') value += text[i++];
            }
            line.fields[key] = value;
        }
        if (!line.tag.empty()) lines.push_back(line);
    }
    return lines;
}

int number(const Fields& fields, const std::string& key) {
    const auto it = fields.find(key);
    return it == fields.end() ? -99999 : std::atoi(it->second.c_str());
}

struct Glyph {
    int x, y, width, height, xoffset, yoffset, xadvance, page;
};

struct Font {
    int size = 0, lineHeight = 0, base = 0, scaleW = 0, scaleH = 0;
    std::vector<std::string> pageFiles;
    std::map<int, Glyph> glyphs;
    std::map<std::pair<int, int>, int> kernings;
};

// Reads a font and lists every broken invariant (an empty list means a sound font).
std::vector<std::string> checkFont(const fs::path& fnt, const std::vector<int>& required, Font& font) {
    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back(fnt.filename().string() + ": " + text); };
    if (!fs::exists(fnt)) {
        problem("missing");
        return problems;
    }
    int pageCount = -1, charCount = -1, kerningCount = 0;
    for (const FontLine& line : readFontLines(fnt)) {
        const Fields& f = line.fields;
        if (line.tag == "info") {
            font.size = number(f, "size");
        } else if (line.tag == "common") {
            font.lineHeight = number(f, "lineHeight");
            font.base = number(f, "base");
            font.scaleW = number(f, "scaleW");
            font.scaleH = number(f, "scaleH");
            pageCount = number(f, "pages");
        } else if (line.tag == "page") {
            if (number(f, "id") != static_cast<int>(font.pageFiles.size())) problem("page ids out of order");
            font.pageFiles.push_back(f.count("file") ? f.at("file") : "");
        } else if (line.tag == "chars") {
            charCount = number(f, "count");
        } else if (line.tag == "char") {
            const int id = number(f, "id");
            if (font.glyphs.count(id)) problem("character " + std::to_string(id) + " twice");
            font.glyphs[id] = Glyph{number(f, "x"),       number(f, "y"),       number(f, "width"),
                                    number(f, "height"),  number(f, "xoffset"), number(f, "yoffset"),
                                    number(f, "xadvance"), number(f, "page")};
        } else if (line.tag == "kernings") {
            kerningCount = number(f, "count");
        } else if (line.tag == "kerning") {
            const std::pair<int, int> pair{number(f, "first"), number(f, "second")};
            if (font.kernings.count(pair)) problem("kerning pair twice");
            font.kernings[pair] = number(f, "amount");
        }
    }
    if (font.lineHeight <= 0 || font.base <= 0 || font.base > font.lineHeight) problem("bad lineHeight/base");
    if (pageCount != static_cast<int>(font.pageFiles.size()) || pageCount < 1) problem("page count mismatch");
    if (charCount != static_cast<int>(font.glyphs.size())) problem("chars count mismatch");
    if (kerningCount != static_cast<int>(font.kernings.size())) problem("kernings count mismatch");
    for (const int id : required) {
        if (!font.glyphs.count(id)) problem("no glyph for character " + std::to_string(id));
    }
    for (const auto& [pair, amount] : font.kernings) {
        if (!font.glyphs.count(pair.first) || !font.glyphs.count(pair.second) || amount == 0) {
            problem("kerning " + std::to_string(pair.first) + "," + std::to_string(pair.second) + " is unsound");
        }
    }

    std::vector<Png> pages;
    for (const std::string& file : font.pageFiles) {
        std::string error;
        auto png = loadPng(fnt.parent_path() / file, error);
        if (!png) {
            problem("page " + file + ": " + error);
            return problems;
        }
        if (png->width != font.scaleW || png->height != font.scaleH) problem("page " + file + " has the wrong size");
        pages.push_back(std::move(*png));
    }
    if (!problems.empty()) return problems;

    // Every rectangle inside its page, none overlapping, each visible glyph inked, no ink elsewhere.
    std::vector<std::vector<int>> owner(pages.size());
    for (size_t p = 0; p < pages.size(); ++p) owner[p].assign(pages[p].rgba.size() / 4, -1);
    for (const auto& [id, g] : font.glyphs) {
        const std::string name = "character " + std::to_string(id);
        if (g.page < 0 || g.page >= static_cast<int>(pages.size())) {
            problem(name + " on a missing page");
            continue;
        }
        if (g.width < 0 || g.height < 0 || g.x < 0 || g.y < 0 || g.x + g.width > font.scaleW ||
            g.y + g.height > font.scaleH) {
            problem(name + " lies outside its page");
            continue;
        }
        const bool visible = id > 32 && id < 127;
        if (visible && (g.width == 0 || g.height == 0)) problem(name + " has no bitmap");
        bool inked = false;
        for (int y = g.y; y < g.y + g.height; ++y) {
            for (int x = g.x; x < g.x + g.width; ++x) {
                int& cell = owner[static_cast<size_t>(g.page)][static_cast<size_t>(y * font.scaleW + x)];
                if (cell != -1) {
                    problem(name + " overlaps character " + std::to_string(cell));
                    return problems;
                }
                cell = id;
                inked = inked || pages[static_cast<size_t>(g.page)].at(x, y, 3) > 0;
            }
        }
        if (visible && !inked) problem(name + " has an empty bitmap");
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        for (int y = 0; y < font.scaleH; ++y) {
            for (int x = 0; x < font.scaleW; ++x) {
                if (pages[p].at(x, y, 3) == 0) continue;
                if (owner[p][static_cast<size_t>(y * font.scaleW + x)] == -1) {
                    problem("ink outside every glyph on page " + std::to_string(p));
                    return problems;
                }
                if (pages[p].at(x, y, 0) != 255 || pages[p].at(x, y, 1) != 255 || pages[p].at(x, y, 2) != 255) {
                    problem("glyph pixels are not white on page " + std::to_string(p));
                    return problems;
                }
            }
        }
    }
    return problems;
}

std::vector<int> codepoints(int first, int last, std::vector<int> into = {}) {
    for (int c = first; c <= last; ++c) into.push_back(c);
    return into;
}

const std::vector<int> kAsciiAndLatin1 = codepoints(160, 255, codepoints(32, 126));

// ---- committed fonts

struct NamedFont {
    const char* name;
    int size;
};

const NamedFont kFonts[] = {
    {"HelMid24pt", 24},     {"HelMid15pt", 15},     {"HelNeue22", 22},      {"HelNeueLight30", 30},
    {"HelNeueBold30", 30},  {"HelNeueMedium15", 15}, {"HelLight43pt", 43},
};

TEST(CommittedFonts, EveryNamedFontIsCompleteAndSound) {
    for (const NamedFont& entry : kFonts) {
        SCOPED_TRACE(entry.name);
        Font font;
        EXPECT_THAT(checkFont(kResources / "Fonts" / (std::string(entry.name) + ".fnt"), kAsciiAndLatin1, font),
                    IsEmpty());
        EXPECT_EQ(font.size, entry.size);
        EXPECT_GT(font.lineHeight, entry.size);  // room for ascender plus descender
        // DejaVu's kern table gives pairs such as "AV"; FreeType must have delivered them.
        EXPECT_LT(font.kernings[std::make_pair('A', 'V')], 0);
        EXPECT_LT(font.kernings[std::make_pair('T', 'o')], 0);
    }
}

// ---- committed images

struct NamedImage {
    std::string name;
    int width;
    int height;
};

std::vector<NamedImage> namedImages() {
    std::vector<NamedImage> images = {
        {"Button.png", 48, 48},      {"ButtonOn.png", 48, 48},    {"ButtonHighlighted.png", 48, 48},
        {"ButtonTransparent.png", 48, 48},                        {"SliderBG.png", 48, 24},
        {"SliderProgress.png", 48, 24},                           {"SliderKnob.png", 30, 44},
        {"MeterBG.png", 27, 27},     {"MeterFill.png", 27, 27},   {"levelTop.png", 27, 6},
        {"Picker.png", 150, 42},     {"ComboBox.png", 150, 126},  {"ArrowButtonDown.png", 30, 30},
        {"scrollBar.png", 24, 24},   {"scrollKnob.png", 24, 24},  {"Black80.png", 24, 24},
    };
    for (int frame = 1; frame <= 12; ++frame) {
        images.push_back({"BusyProgressFrame" + std::to_string(frame) + ".png", 64, 64});
    }
    return images;
}

TEST(CommittedImages, EveryNamedImageIsAPngOfItsSize) {
    for (const NamedImage& entry : namedImages()) {
        SCOPED_TRACE(entry.name);
        std::string error;
        const auto png = loadPng(kResources / "Common" / entry.name, error);
        ASSERT_TRUE(png.has_value()) << error;
        EXPECT_EQ(png->width, entry.width);
        EXPECT_EQ(png->height, entry.height);
    }
}

// Nine-slice scaling with no insets stretches the middle third of each side; a
// corner or an edge detail reaching into it would be smeared across the control.
TEST(CommittedImages, StretchedImagesAreUniformInTheirMiddleThirds) {
    struct Case {
        const char* name;
        bool vertical;  // also stretched vertically
    };
    const Case cases[] = {
        {"Button.png", true},     {"ButtonOn.png", true},     {"ButtonHighlighted.png", true},
        {"ButtonTransparent.png", true},                      {"SliderBG.png", true},
        {"SliderProgress.png", false},                        {"MeterBG.png", true},
        {"MeterFill.png", true},  {"levelTop.png", false},    {"Picker.png", true},
        {"ComboBox.png", true},   {"scrollBar.png", true},    {"scrollKnob.png", true},
        {"Black80.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto png = loadPng(kResources / "Common" / c.name, error);
        ASSERT_TRUE(png.has_value()) << error;
        const int w = png->width, h = png->height;
        int columnsDiffering = 0, rowsDiffering = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = w / 3 + 1; x < w - w / 3; ++x) {
                for (int ch = 0; ch < 4; ++ch) columnsDiffering += png->at(x, y, ch) != png->at(w / 3, y, ch);
            }
        }
        for (int y = h / 3 + 1; c.vertical && y < h - h / 3; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int ch = 0; ch < 4; ++ch) rowsDiffering += png->at(x, y, ch) != png->at(x, h / 3, ch);
            }
        }
        EXPECT_EQ(columnsDiffering, 0);
        EXPECT_EQ(rowsDiffering, 0);
    }
}

// ---- the generator itself, with settings the committed fonts do not use

#ifdef KX9_FONTGEN

struct RunResult {
    int status;
    std::string output;
};

RunResult runFontgen(const std::string& arguments) {
    const std::string command = std::string("'") + KX9_FONTGEN + "' " + arguments + " 2>&1";
    RunResult result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

fs::path freshFolder(const std::string& name) {
    const fs::path dir = fs::path(KX9_BINARY_DIR) / "tests" / "resources" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(FontGenerator, SmallPagesPaddingAndAMissingGlyph) {
    if (!fs::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const fs::path dir = freshFolder("fontgen-pages");
    // U+4E00 is not in DejaVu Sans: it is reported and left out.
    const RunResult padded = runFontgen("--font " + kDejaVu + " --size 20 --page 128x128 --padding 2 --spacing 1" +
                                        " --chars 32-126,160-255,19968 --out '" + (dir / "Padded").string() + "'");
    ASSERT_EQ(padded.status, 0) << padded.output;
    EXPECT_THAT(padded.output, ::testing::HasSubstr("U+4E00"));
    const RunResult plain = runFontgen("--font " + kDejaVu + " --size 20 --page 512x512 --padding 0 --spacing 0" +
                                       " --out '" + (dir / "Plain").string() + "'");
    ASSERT_EQ(plain.status, 0) << plain.output;

    Font paddedFont, plainFont;
    EXPECT_THAT(checkFont(dir / "Padded.fnt", kAsciiAndLatin1, paddedFont), IsEmpty());
    EXPECT_THAT(checkFont(dir / "Plain.fnt", kAsciiAndLatin1, plainFont), IsEmpty());
    EXPECT_GE(paddedFont.pageFiles.size(), 2u);
    EXPECT_EQ(plainFont.pageFiles.size(), 1u);
    EXPECT_EQ(paddedFont.glyphs.count(19968), 0u);
    EXPECT_EQ(paddedFont.glyphs.size(), kAsciiAndLatin1.size());
    EXPECT_EQ(paddedFont.kernings, plainFont.kernings);

    // Padding widens each rectangle and shifts its offsets, so the ink lands where it did without.
    for (const auto& [id, p] : paddedFont.glyphs) {
        const Glyph& q = plainFont.glyphs.at(id);
        SCOPED_TRACE(id);
        EXPECT_EQ(p.xadvance, q.xadvance);
        if (q.width == 0) continue;
        EXPECT_EQ(p.width, q.width + 4);
        EXPECT_EQ(p.height, q.height + 4);
        EXPECT_EQ(p.xoffset, q.xoffset - 2);
        EXPECT_EQ(p.yoffset, q.yoffset - 2);
    }
}

TEST(FontGenerator, BadInputFailsWithAMessageAndWritesNoFont) {
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* message;
    };
    const fs::path dir = freshFolder("fontgen-errors");
    const std::string out = " --out '" + (dir / "Bad").string() + "'";
    const Case cases[] = {
        {"missing font file", "--font /nonexistent/None.ttf --size 20" + out, 1, "cannot open font file"},
        {"not a font", "--font '" + (dir / "Bad.txt").string() + "' --size 20" + out, 1, "cannot open font file"},
        {"glyph larger than a page", "--font " + kDejaVu + " --size 200 --page 32x32" + out, 1, "does not fit"},
        {"backward range", "--font " + kDejaVu + " --size 20 --chars 126-32" + out, 2, "backwards"},
        {"unknown option", "--font " + kDejaVu + " --size 20 --colour red" + out, 2, "unknown option"},
        {"size not a number", "--font " + kDejaVu + " --size big" + out, 2, "not a number"},
        {"missing output", "--font " + kDejaVu + " --size 20", 2, "required"},
    };
    std::ofstream(dir / "Bad.txt") << "not a font\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult result = runFontgen(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_THAT(result.output, ::testing::HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(dir / "Bad.fnt"));
    }
}

#endif  // KX9_FONTGEN

}  // namespace
