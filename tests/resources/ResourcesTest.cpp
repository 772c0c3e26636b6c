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
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using ::testing::IsEmpty;

namespace {

const fs::path kResources = fs::path(KX9_SOURCE_DIR) / "Resources" / "medium";

struct Png {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Pixels lie row by row from the top, four bytes each in the order red, green, blue, alpha. In
    // an image 10 wide, channel 3 of pixel (3, 2) is byte (2 * 10 + 3) * 4 + 3 = 95. Nothing is
    // range-checked, so callers must keep x and y inside the image and channel within 0 to 3.
    uint8_t at(int x, int y, int channel) const {
        return rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(channel)];
    }
};

// Decodes the whole file, so a truncated or corrupt image fails here.
std::optional<Png> loadPng(const fs::path& path, std::string& error) {
    png_image image;
    // libpng's simplified API requires the structure to be zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        return std::nullopt;
    }
    // Asking for RGBA makes libpng convert palette, grey and opaque images alike, so the tests can
    // rely on four channels whatever form the file was saved in.
    image.format = PNG_FORMAT_RGBA;
    Png png;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE depends on image.format, so the buffer can be sized only after the format has
    // been chosen.
    png.rgba.resize(PNG_IMAGE_SIZE(image));
    // The begin call read just the header; the pixels are decoded here. A row stride of 0 means
    // tightly packed rows, which is the layout Png::at assumes.
    if (!png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return png;
}

// ---- a tiny reader of the AngelCode text format, independent of the generator and the framework

using Fields = std::map<std::string, std::string>;

// One line of a .fnt file. "char id=65 x=3" becomes the tag "char" with the fields id -> "65" and
// x -> "3"; values stay text until number() converts them.
struct FontLine {
    std::string tag;
    Fields fields;
};

// Splits each line into a tag and key=value pairs without judging them; checkFont decides what
// they mean. A file that cannot be opened gives an empty list, which is why checkFont tests for
// existence first.
std::vector<FontLine> readFontLines(const fs::path& path) {
    std::vector<FontLine> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        FontLine line;
        size_t i = 0;
        // Carriage returns count as blanks here, so a file with CRLF line ends does not carry a
        // stray character into its keys and values.
        auto skipBlanks = [&] { while (i < text.size() && (text[i] == ' ' || text[i] == '\r')) ++i; };
        skipBlanks();
        while (i < text.size() && text[i] != ' ') line.tag += text[i++];
        for (skipBlanks(); i < text.size(); skipBlanks()) {
            const size_t eq = text.find('=', i);
            // Text without a further '=' ends the line's parsing, while the fields already
            // gathered are kept.
            if (eq == std::string::npos) break;
            const std::string key = text.substr(i, eq - i);
            i = eq + 1;
            std::string value;
            if (i < text.size() && text[i] == '"') {
                // A quoted value may hold spaces, as in a face name of two words. If the closing
                // quote is missing, close is npos: substr then takes the rest of the line and i
                // moves to its end, so the loop still finishes.
                const size_t close = text.find('"', i + 1);
                value = text.substr(i + 1, close - i - 1);
                i = close == std::string::npos ? text.size() : close + 1;
            } else {
                while (i < text.size() && text[i] != ' ' && text[i] != '\r') value += text[i++];
            }
            // A key repeated on one line keeps its last value.
            line.fields[key] = value;
        }
        if (!line.tag.empty()) lines.push_back(line);
    }
    return lines;
}

// A missing field gives -99999, a value that the size, count and rectangle checks in checkFont
// reject, so an absent field is not mistaken for a genuine 0. Text that is not a number gives 0,
// as atoi does.
int number(const Fields& fields, const std::string& key) {
    const auto it = fields.find(key);
    return it == fields.end() ? -99999 : std::atoi(it->second.c_str());
}

// checkFont fills this by position, so the order of the members must match the order of the
// number() calls there.
struct Glyph {
    int x, y, width, height, xoffset, yoffset, xadvance, page;
};

// What checkFont gathers from one file. The index in pageFiles is the page id that Glyph::page
// refers to, glyphs are keyed by character code, and kernings by the pair (first, second).
struct Font {
    int size = 0, lineHeight = 0, base = 0, scaleW = 0, scaleH = 0;
    std::vector<std::string> pageFiles;
    std::map<int, Glyph> glyphs;
    std::map<std::pair<int, int>, int> kernings;
};

// Reads a font and lists every broken invariant (an empty list means a sound font).
std::vector<std::string> checkFont(const fs::path& fnt, const std::vector<int>& required, Font& font) {
    // Works in stages: gather the fields, check counts and cross references, load the pages, then
    // compare the glyph rectangles with the pixels. Each stage relies on the one before, so some
    // problems end the check early. The font is filled as far as reading got, and the caller may
    // inspect it afterwards.
    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back(fnt.filename().string() + ": " + text); };
    if (!fs::exists(fnt)) {
        problem("missing");
        return problems;
    }
    // The page and character counts start at -1, so a file lacking those lines cannot match a real
    // count. The kerning count starts at 0 because a font without kerning pairs may leave the line
    // out.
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
            // Ids must run 0, 1, 2 and so on in file order, since a page's position in pageFiles
            // is later used as its id.
            if (number(f, "id") != static_cast<int>(font.pageFiles.size())) problem("page ids out of order");
            font.pageFiles.push_back(f.count("file") ? f.at("file") : "");
        } else if (line.tag == "chars") {
            charCount = number(f, "count");
        } else if (line.tag == "char") {
            const int id = number(f, "id");
            // The later entry replaces the earlier one in the map, so a duplicate also shows up
            // below as a mismatch with the declared count.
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
    // The declared counts are compared with what was actually stored, which catches lines lost or
    // added without the header being updated.
    if (pageCount != static_cast<int>(font.pageFiles.size()) || pageCount < 1) problem("page count mismatch");
    if (charCount != static_cast<int>(font.glyphs.size())) problem("chars count mismatch");
    if (kerningCount != static_cast<int>(font.kernings.size())) problem("kernings count mismatch");
    for (const int id : required) {
        if (!font.glyphs.count(id)) problem("no glyph for character " + std::to_string(id));
    }
    // A pair is of use only if both characters exist and the amount moves something; a zero amount
    // would be dead weight in the file.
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
            // A page that cannot be decoded ends the check: going on would leave pages shorter
            // than pageFiles and shift the ids of those after it.
            return problems;
        }
        if (png->width != font.scaleW || png->height != font.scaleH) problem("page " + file + " has the wrong size");
        pages.push_back(std::move(*png));
    }
    // The pixel checks index the pages by scaleW and scaleH, so they run only once each page is
    // known to have exactly that size.
    if (!problems.empty()) return problems;

    // Every rectangle inside its page, none overlapping, each visible glyph inked, no ink elsewhere.
    std::vector<std::vector<int>> owner(pages.size());
    // One cell for each pixel of each page, holding the id of the character that claimed it, or -1
    // while it is free.
    for (size_t p = 0; p < pages.size(); ++p) owner[p].assign(pages[p].rgba.size() / 4, -1);
    for (const auto& [id, g] : font.glyphs) {
        const std::string name = "character " + std::to_string(id);
        if (g.page < 0 || g.page >= static_cast<int>(pages.size())) {
            problem(name + " on a missing page");
            continue;
        }
        // The right and bottom edges are exclusive: on a page 128 wide, x 120 with width 8 fits
        // and width 9 does not. Glyphs that fail are skipped, which keeps the loops below inside
        // the page.
        if (g.width < 0 || g.height < 0 || g.x < 0 || g.y < 0 || g.x + g.width > font.scaleW ||
            g.y + g.height > font.scaleH) {
            problem(name + " lies outside its page");
            continue;
        }
        // Only 33 to 126 must show ink. The space and the no-break space (160) are rightly blank,
        // and characters above 126 are not held to this rule.
        const bool visible = id > 32 && id < 127;
        if (visible && (g.width == 0 || g.height == 0)) problem(name + " has no bitmap");
        bool inked = false;
        for (int y = g.y; y < g.y + g.height; ++y) {
            for (int x = g.x; x < g.x + g.width; ++x) {
                // Claiming cells through a reference finds an overlap at the first shared pixel.
                // The check stops there, since one misplaced glyph would otherwise report a
                // problem for each pixel it shares.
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
                // Pixels with zero alpha cannot be seen, so neither their owner nor their colour
                // matters. The rest must lie in a claimed cell and be pure white, which leaves
                // alpha as the only channel carrying the glyph's shape and its soft edges.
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

// Appends first to last, both included, to a copy of the list passed in, so calls can be nested to
// join ranges.
std::vector<int> codepoints(int first, int last, std::vector<int> into = {}) {
    for (int c = first; c <= last; ++c) into.push_back(c);
    return into;
}

// Holds 95 ASCII and 96 Latin-1 codes, 191 in all. The control codes 127 to 159 between the two
// ranges are left out.
const std::vector<int> kAsciiAndLatin1 = codepoints(160, 255, codepoints(32, 126));

// ---- committed fonts

struct NamedFont {
    const char* name;
    int size;
};

// The size is written out beside each name because the names do not all end in it in the same
// form; the test compares it with the size field of the file.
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
        // operator[] gives 0 for a pair the font lacks, so a missing pair fails this check just as
        // a positive amount would.
        EXPECT_LT(font.kernings[std::make_pair('T', 'o')], 0);
    }
}

// ---- committed images

const fs::path kResourceRoot = fs::path(KX9_SOURCE_DIR) / "Resources";

// One row of tools/image-catalogue.tsv, which the image generator draws from.
struct CatalogueEntry {
    std::string path;  // relative to Resources/
    int width = 0;
    int height = 0;
    std::string stretch;  // "-", "h", "v" or "hv"
    std::string group;    // "-" or the name of a same-size group
};

// Lines that break the format go to badLines rather than being dropped silently, so the caller can
// report them. Empty lines and those starting with '#' are skipped.
std::vector<CatalogueEntry> readCatalogue(std::vector<std::string>& badLines) {
    std::vector<CatalogueEntry> entries;
    std::ifstream in(fs::path(KX9_SOURCE_DIR) / "tools" / "image-catalogue.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        static const std::set<std::string> kStretches = {"-", "h", "v", "hv"};
        // The field count is tested first, which guards the indexing after it. A line needs six
        // fields although only five are kept. An empty field after a final tab is not produced by
        // getline, so such a line counts as five and is reported.
        if (fields.size() != 6 || !kStretches.count(fields[3]) || std::atoi(fields[1].c_str()) <= 0 ||
            std::atoi(fields[2].c_str()) <= 0) {
            badLines.push_back(line);
            continue;
        }
        entries.push_back({fields[0], std::atoi(fields[1].c_str()), std::atoi(fields[2].c_str()), fields[3],
                           fields[4]});
    }
    return entries;
}

// The file is parsed on the first call and kept for the life of the process, so the references and
// the pointers from findEntry stay valid. Malformed lines are reported as a failure of whichever
// test calls this first.
const std::vector<CatalogueEntry>& catalogue() {
    static const std::vector<CatalogueEntry> entries = [] {
        std::vector<std::string> bad;
        auto read = readCatalogue(bad);
        EXPECT_THAT(bad, IsEmpty()) << "malformed catalogue lines";
        return read;
    }();
    return entries;
}

// Compares the whole path exactly, with forward slashes and relative to Resources/. Returns null
// when the catalogue has no such entry.
const CatalogueEntry* findEntry(const std::string& path) {
    for (const CatalogueEntry& entry : catalogue()) {
        if (entry.path == path) return &entry;
    }
    return nullptr;
}

TEST(CommittedImages, EveryCatalogueEntryIsAPngOfItsSize) {
    // A missing catalogue reads as an empty list, and the loop below would then pass without
    // checking anything. The lower bound turns that into a failure.
    ASSERT_GT(catalogue().size(), 100u);
    std::set<std::string> seen;
    for (const CatalogueEntry& entry : catalogue()) {
        SCOPED_TRACE(entry.path);
        EXPECT_TRUE(seen.insert(entry.path).second) << "listed twice";
        std::string error;
        const auto png = loadPng(kResourceRoot / entry.path, error);
        ASSERT_TRUE(png.has_value()) << error;
        EXPECT_EQ(png->width, entry.width);
        EXPECT_EQ(png->height, entry.height);
        // Some pixel shows: an image that came out blank is as useless as a missing one.
        bool inked = false;
        // Index 3 is the alpha byte of the first pixel and each step of 4 reaches the next one;
        // the search ends at the first pixel that shows. Images with "Transparent" in their path
        // may be blank.
        for (size_t i = 3; i < png->rgba.size() && !inked; i += 4) inked = png->rgba[i] != 0;
        EXPECT_TRUE(inked || entry.path.find("Transparent") != std::string::npos) << "fully transparent";
    }
}

// Images swapped with setTexture keep the old texture rectangle, so a group of
// pictures that replace one another must share one size on disk.
TEST(CommittedImages, EveryGroupSharesOneSize) {
    std::map<std::string, std::pair<int, int>> sizeOfGroup;
    std::map<std::string, int> members;
    for (const CatalogueEntry& entry : catalogue()) {
        if (entry.group == "-") continue;
        SCOPED_TRACE(entry.path);
        std::string error;
        const auto png = loadPng(kResourceRoot / entry.path, error);
        ASSERT_TRUE(png.has_value()) << error;
        const auto size = std::make_pair(png->width, png->height);
        // emplace leaves an existing entry alone, so the first member met sets the size for its
        // group and the later ones are compared with it.
        const auto it = sizeOfGroup.emplace(entry.group, size).first;
        EXPECT_EQ(it->second, size) << "differs from the rest of group " << entry.group;
        ++members[entry.group];
    }
    // A group with one member compares a picture only with itself, which would hide a misspelt
    // group name.
    for (const auto& [group, count] : members) EXPECT_GE(count, 2) << group << " is a group of one";
}

// Nine-slice scaling with no insets stretches the middle third of each side; a
// corner or an edge detail reaching into it would be smeared across the control.
TEST(CommittedImages, StretchedImagesAreUniformInTheirMiddleThirds) {
    int checked = 0;
    for (const CatalogueEntry& entry : catalogue()) {
        if (entry.stretch == "-") continue;
        SCOPED_TRACE(entry.path);
        std::string error;
        const auto png = loadPng(kResourceRoot / entry.path, error);
        ASSERT_TRUE(png.has_value()) << error;
        const int w = png->width, h = png->height;
        const bool horizontal = entry.stretch.find('h') != std::string::npos;
        const bool vertical = entry.stretch.find('v') != std::string::npos;
        int columnsDiffering = 0, rowsDiffering = 0;
        // Each column of the middle third is compared with its first column, x = w / 3. At a width
        // of 32 that is column 10, and columns 11 to 21 must equal it. The direction flag sits in
        // the loop condition, so an image stretched only vertically skips this loop.
        for (int y = 0; horizontal && y < h; ++y) {
            for (int x = w / 3 + 1; x < w - w / 3; ++x) {
                for (int ch = 0; ch < 4; ++ch) columnsDiffering += png->at(x, y, ch) != png->at(w / 3, y, ch);
            }
        }
        // The same comparison turned by a quarter: the rows of the middle third must equal row h /
        // 3. An "hv" image has to pass both loops.
        for (int y = h / 3 + 1; vertical && y < h - h / 3; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int ch = 0; ch < 4; ++ch) rowsDiffering += png->at(x, y, ch) != png->at(x, h / 3, ch);
            }
        }
        EXPECT_EQ(columnsDiffering, 0);
        EXPECT_EQ(rowsDiffering, 0);
        ++checked;
    }
    // Guards against a catalogue whose stretch column has lost its marks, in which case the loop
    // would skip every image and pass.
    EXPECT_GT(checked, 20);
}

// A picture nobody lists is either a leftover of a renamed image or one the
// generator no longer draws; the fonts' pages belong to the font generator.
TEST(CommittedImages, EveryPngUnderResourcesIsCatalogued) {
    std::vector<std::string> strays;
    for (const auto& file : fs::recursive_directory_iterator(kResourceRoot)) {
        if (!file.is_regular_file() || file.path().extension() != ".png") continue;
        // Catalogue paths are relative to Resources/ with forward slashes, so the path found on
        // disk is brought to that form before it is looked up.
        const std::string relative = fs::relative(file.path(), kResourceRoot).generic_string();
        // rfind with position 0 can match only at the start, which makes this a test for the
        // prefix.
        if (relative.rfind("medium/Fonts/", 0) == 0) continue;
        if (!findEntry(relative)) strays.push_back(relative);
    }
    EXPECT_THAT(strays, IsEmpty());
}

// The names and sizes below follow from how the program loads each image, not
// from the catalogue, so the catalogue (and the pictures) cannot drift from it.
struct Need {
    std::string path;
    int width;   // 0: any
    int height;  // 0: any
    bool atLeast = false;
};

// Builds the list that two tests share: one checks it against the catalogue, the other picks its
// swap sets from it by parts of the path. Renaming a path here can therefore change which pictures
// the second test compares.
std::vector<Need> imagesTheProgramNames() {
    std::vector<Need> needs;
    auto add = [&](const std::string& path, int w = 0, int h = 0, bool atLeast = false) {
        needs.push_back({path, w, h, atLeast});
    };
    const std::string c = "medium/Common/";
    for (const char* name : {"Button", "ButtonOn", "ButtonHighlighted", "SliderBG", "SliderProgress", "SliderKnob",
                             "MeterBG", "MeterFill"}) {
        add(c + name + ".png");
        add(c + name + "_mobile.png");
    }
    for (const char* name : {"ButtonTransparent", "levelTop", "Picker", "ComboBox", "ArrowButtonDown", "scrollBar",
                             "scrollKnob", "Black80"}) {
        add(c + name + ".png");
    }
    for (int frame = 1; frame <= 12; ++frame) add(c + "BusyProgressFrame" + std::to_string(frame) + ".png");
    // Page dots: 27.2 apart at a scale of 0.85 (21.312 at 0.666 on the mobile layout).
    add(c + "Dot.png", 32, 32);
    // Both layouts lead to the same picture size: 27.2 / 0.85 and 21.312 / 0.666 each come to 32.
    add(c + "DotOn.png", 32, 32);
    for (int band = 1; band <= 8; ++band) {
        add(c + "ButtonBG" + std::to_string(band) + ".png");
        add(c + "ButtonBG" + std::to_string(band) + "On.png");
    }
    for (int band = 0; band <= 2; ++band) {
        add(c + "CrossoverBand" + std::to_string(band) + "_Off.png");
        add(c + "CrossoverBand" + std::to_string(band) + "_On.png");
    }
    add(c + "KX9_DiscoveryDevice.png");

    // The menu bar places its buttons at fixed steps from the right edge, so each
    // button is exactly as wide as its step, and the bar is 70 (mobile 44) high.
    for (const auto& [folder, meters, step, height] :
         {std::make_tuple(std::string("medium/MenuBar/"), 128, 72, 70),
          std::make_tuple(std::string("medium/MenuBar/mobile/"), 80, 45, 44)}) {
        // The meters button is wider than the step of the others: 128 against 72, and 80 against
        // 45 on the mobile layout. Both mobile widths are 0.625 of the full ones, the scale that
        // the mini meter test below uses.
        for (const char* base : {"Meters", "Info", "Utilities", "Presets", "Home", "Wizard"}) {
            const int width = std::string(base) == "Meters" ? meters : step;
            add(folder + base + ".png", width, height);
            add(folder + base + "On.png", width, height);
        }
        add(folder + "TopTile.png", 0, 70);  // the strip's texture rectangle is 70 high on both layouts
    }
    add("medium/MenuBar/TopLogo.png", 107, 70);
    // Only the width is fixed here; the limit on the height is checked separately in the test that
    // uses this list.
    for (const char* name : {"PresetUser", "PresetFact", "PresetEdit"}) add(std::string("medium/MenuBar/") + name + ".png", 40);

    // The background is cut to the visible size (1024 by 768; 480 wide on the mobile layout).
    add("medium/MainScene/BG.png", 1024, 768, true);
    add("medium/MainScene/BG_mobile.png", 480, 320, true);

    for (const char* name : {"home", "system_info", "presets", "meters", "autoeq", "geq", "hwl", "rta", "sig_gen",
                             "sub-synth", "compressor", "input_delay", "crossover", "peq", "limiter",
                             "alignment_delay", "wizard", "wizard_autoeq_options", "wizard_options"}) {
        add(std::string("medium/Help/") + name + ".png");
    }
    for (const char* name : {"AutoEQ_Speaker", "AutoEQ_EquiTri", "AutoEQ_RTAmic", "CircleActive"}) {
        add(std::string("medium/Wizard/") + name + ".png");
    }
    for (const char* name : {"Off", "LowON", "MidON", "MidLowON", "HighON", "HighLowON", "HighMidON", "AllON"}) {
        add(std::string("medium/Wizard/Auto-Levels_2spk_") + name + ".png");
    }
    add("data/KX9Icon.png");
    return needs;
}

TEST(CommittedImages, TheCatalogueHoldsEveryImageTheProgramNamesAtAUsableSize) {
    // This looks only at the catalogue's figures. That the files really have those sizes is the
    // task of EveryCatalogueEntryIsAPngOfItsSize, so the two tests together tie the program's
    // needs to the pictures.
    for (const Need& need : imagesTheProgramNames()) {
        SCOPED_TRACE(need.path);
        const CatalogueEntry* entry = findEntry(need.path);
        ASSERT_NE(entry, nullptr) << "not in the catalogue";
        if (need.atLeast) {
            EXPECT_GE(entry->width, need.width);
            EXPECT_GE(entry->height, need.height);
        } else {
            // A need of 0 leaves that side unchecked, as for the menu bar strip, whose width is
            // free and whose height must be 70.
            if (need.width) {
                EXPECT_EQ(entry->width, need.width);
            }
            if (need.height) {
                EXPECT_EQ(entry->height, need.height);
            }
        }
    }
    // The preset icon hangs from 40 below the bar's top edge and must end inside the 70-high bar.
    EXPECT_LE(findEntry("medium/MenuBar/PresetUser.png")->height, 30);
    // The unit picture stands at y 55 in an 80-high button, above the two labels.
    const CatalogueEntry* device = findEntry("medium/Common/KX9_DiscoveryDevice.png");
    EXPECT_LE(device->width, 200);
    // With the top at 55, the picture may be at most 25 high.
    EXPECT_LE(55 + device->height, 80);
}

// Sets the program swaps with setTexture, checked on the files themselves.
TEST(CommittedImages, PicturesSwappedForEachOtherShareOneSize) {
    std::vector<std::vector<std::string>> sets;
    std::vector<std::string> help, levels, bands, handles;
    for (const Need& need : imagesTheProgramNames()) {
        // The sets are picked out by path, so a picture added to the list above joins its set
        // without a change here. "Common/ButtonBG" matches the eight numbered bands and their On
        // forms, 16 pictures, but not the plain buttons.
        if (need.path.rfind("medium/Help/", 0) == 0) help.push_back(need.path);
        if (need.path.find("Auto-Levels_2spk_") != std::string::npos) levels.push_back(need.path);
        if (need.path.find("Common/ButtonBG") != std::string::npos) bands.push_back(need.path);
        if (need.path.find("Common/CrossoverBand") != std::string::npos) handles.push_back(need.path);
    }
    help.push_back("medium/Help/general.png");  // the help panel's own picture, replaced by the others
    sets = {help, levels, bands, handles,
            {"medium/MenuBar/PresetUser.png", "medium/MenuBar/PresetFact.png", "medium/MenuBar/PresetEdit.png"}};
    for (const auto& set : sets) {
        // If a path pattern stopped matching, its set would be empty; this stops the test before
        // set.front() is called on it.
        ASSERT_GE(set.size(), 3u);
        std::string error;
        const auto first = loadPng(kResourceRoot / set.front(), error);
        ASSERT_TRUE(first.has_value()) << set.front() << ": " << error;
        for (const std::string& path : set) {
            SCOPED_TRACE(path);
            const auto png = loadPng(kResourceRoot / path, error);
            ASSERT_TRUE(png.has_value()) << error;
            EXPECT_EQ(png->width, first->width);
            EXPECT_EQ(png->height, first->height);
        }
    }
}

// The strip is drawn with its texture repeated across the bar, and it starts
// where the logo ends: any column that differs would show as a seam.
TEST(CommittedImages, TheMenuBarStripTilesWithoutSeams) {
    std::string error;
    const auto logo = loadPng(kResourceRoot / "medium/MenuBar/TopLogo.png", error);
    ASSERT_TRUE(logo.has_value()) << error;
    for (const char* path : {"medium/MenuBar/TopTile.png", "medium/MenuBar/mobile/TopTile.png"}) {
        SCOPED_TRACE(path);
        const auto tile = loadPng(kResourceRoot / path, error);
        ASSERT_TRUE(tile.has_value()) << error;
        int differing = 0;
        for (int y = 0; y < tile->height; ++y) {
            for (int x = 1; x < tile->width; ++x) {
                // Comparing each column with column 0 is enough: if all equal the first, any two
                // neighbours are equal, and so are the last and first columns where copies of the
                // tile meet.
                for (int ch = 0; ch < 4; ++ch) differing += tile->at(x, y, ch) != tile->at(0, y, ch);
            }
        }
        EXPECT_EQ(differing, 0);
    }
    const auto tile = loadPng(kResourceRoot / "medium/MenuBar/TopTile.png", error);
    ASSERT_TRUE(tile.has_value()) << error;
    // The loop below reads both images with the same y, so the heights must agree before any pixel
    // is compared.
    ASSERT_EQ(logo->height, tile->height);
    int differing = 0;
    for (int y = 0; y < tile->height; ++y) {
        // The logo's last column touches the strip's first. The loop above has shown the strip's
        // columns to be alike, so column 0 stands for whichever one ends up there.
        for (int ch = 0; ch < 4; ++ch) differing += logo->at(logo->width - 1, y, ch) != tile->at(0, y, ch);
    }
    EXPECT_EQ(differing, 0);
}

// The mini meters draw their bars and lamps in the meters button's own
// coordinates; the button must show its dark wells exactly there.
TEST(CommittedImages, MetersButtonWellsLieUnderTheMiniMeters) {
    struct Case {
        const char* path;
        double scale;
    };
    const Case cases[] = {{"medium/MenuBar/Meters.png", 1.0}, {"medium/MenuBar/MetersOn.png", 1.0},
                          {"medium/MenuBar/mobile/Meters.png", 0.625},
                          {"medium/MenuBar/mobile/MetersOn.png", 0.625}};
    // Left edges of the wells in full-size meter coordinates. The samples are taken 3 further in,
    // which keeps them off the edge itself.
    const int columns[] = {12, 22, 48, 58, 75, 85, 102, 112};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        const auto png = loadPng(kResourceRoot / c.path, error);
        ASSERT_TRUE(png.has_value()) << error;
        auto luminance = [&](double mx, double my) {  // meter coordinates: origin at the lower left
            // PNG rows run downwards, so y is turned over after scaling. The point (15, 17) is
            // pixel (15, 52) in the 70-high button; in the mobile one it scales to 9.375 and
            // 10.625, is cut to 9 and 10, and becomes pixel (9, 33) at a height of 44.
            const int x = static_cast<int>(mx * c.scale);
            const int y = png->height - 1 - static_cast<int>(my * c.scale);
            return (png->at(x, y, 0) + png->at(x, y, 1) + png->at(x, y, 2)) / 3;
        };
        for (const int x : columns) {
            for (const double y : {17.0, 36.0, 55.0, 64.0}) {
                EXPECT_LE(luminance(x + 3, y), 16) << "column " << x << " at " << y;
            }
        }
        // Between the input pair and the low pair the button's own face shows.
        EXPECT_GT(luminance(38, 36), 16);
    }
}

// ---- the generator itself, with settings the committed fonts do not use

#ifdef KX9_FONTGEN

struct RunResult {
    // The exit code of the program, or -1 if it could not be started or did not exit normally. No
    // test expects -1, so both cases show up as failures.
    int status;
    std::string output;
};

RunResult runFontgen(const std::string& arguments) {
    // The command goes through a shell, so callers must quote any path in the arguments that may
    // hold spaces. popen reads standard output alone; "2>&1" adds the error messages that the
    // tests look for.
    const std::string command = std::string("'") + KX9_FONTGEN + "' " + arguments + " 2>&1";
    RunResult result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    // The pipe has been read to its end by now, so the output is complete. pclose returns a wait
    // status, from which the exit code must be extracted.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Deletes what an earlier run left behind. Without that, an old font could satisfy the checks
// after the generator had failed to write one, or look like output from a run that should write
// none.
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
    // Leaving out a character the font lacks is not an error for the generator: the exit code is
    // still 0, and the message is the only sign. 19968 in the arguments is U+4E00 in decimal.
    ASSERT_EQ(padded.status, 0) << padded.output;
    EXPECT_THAT(padded.output, ::testing::HasSubstr("U+4E00"));
    const RunResult plain = runFontgen("--font " + kDejaVu + " --size 20 --page 512x512 --padding 0 --spacing 0" +
                                       " --out '" + (dir / "Plain").string() + "'");
    ASSERT_EQ(plain.status, 0) << plain.output;

    Font paddedFont, plainFont;
    EXPECT_THAT(checkFont(dir / "Padded.fnt", kAsciiAndLatin1, paddedFont), IsEmpty());
    EXPECT_THAT(checkFont(dir / "Plain.fnt", kAsciiAndLatin1, plainFont), IsEmpty());
    // The small page size is there to force a split, so that glyphs on a second page get checked
    // too; the large page has to hold the whole set.
    EXPECT_GE(paddedFont.pageFiles.size(), 2u);
    EXPECT_EQ(plainFont.pageFiles.size(), 1u);
    EXPECT_EQ(paddedFont.glyphs.count(19968), 0u);
    // Together with the required list checked above, an equal count means the font holds exactly
    // the 191 wanted characters and no others.
    EXPECT_EQ(paddedFont.glyphs.size(), kAsciiAndLatin1.size());
    EXPECT_EQ(paddedFont.kernings, plainFont.kernings);

    // Padding widens each rectangle and shifts its offsets, so the ink lands where it did without.
    for (const auto& [id, p] : paddedFont.glyphs) {
        // at() throws if the plain font lacks the character, where operator[] would insert a
        // zeroed glyph and compare with that.
        const Glyph& q = plainFont.glyphs.at(id);
        SCOPED_TRACE(id);
        EXPECT_EQ(p.xadvance, q.xadvance);
        // Characters without a bitmap, such as the space, have nothing to pad, so only their
        // advance is compared.
        if (q.width == 0) continue;
        // A padding of 2 applies to both sides, hence 4 more in width and height. The offsets move
        // back by 2, so a glyph 10 wide at offset 1 becomes 14 wide at offset -1 and its ink still
        // starts at 1.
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
    // The table expects exit code 2 when the arguments themselves are wrong and 1 when they are
    // well formed but the font cannot be opened or a glyph does not fit its page.
    const Case cases[] = {
        {"missing font file", "--font /nonexistent/None.ttf --size 20" + out, 1, "cannot open font file"},
        {"not a font", "--font '" + (dir / "Bad.txt").string() + "' --size 20" + out, 1, "cannot open font file"},
        {"glyph larger than a page", "--font " + kDejaVu + " --size 200 --page 32x32" + out, 1, "does not fit"},
        {"backward range", "--font " + kDejaVu + " --size 20 --chars 126-32" + out, 2, "backwards"},
        {"unknown option", "--font " + kDejaVu + " --size 20 --colour red" + out, 2, "unknown option"},
        {"size not a number", "--font " + kDejaVu + " --size big" + out, 2, "not a number"},
        {"missing output", "--font " + kDejaVu + " --size 20", 2, "required"},
    };
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the generator first runs. The table above holds only the path, which lets the file be
    // written after it.
    std::ofstream(dir / "Bad.txt") << "not a font\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult result = runFontgen(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_THAT(result.output, ::testing::HasSubstr(c.message));
        // A failed run must not leave a .fnt behind. The folder was emptied at the start and the
        // cases share one output name, so a file found here was written during this test.
        EXPECT_FALSE(fs::exists(dir / "Bad.fnt"));
    }
}

#endif  // KX9_FONTGEN

}  // namespace
