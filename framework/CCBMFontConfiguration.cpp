/*
 * Reads a text bitmap font and answers lookups of its glyphs and kerning. A request by file name
 * goes to the cache first; on a miss the file is loaded, split line by line into keyword and
 * fields, and checked as a whole before it is cached. Checks that span several lines wait until
 * the end, so pages, glyphs and the common line may come in any order. The cache owns the
 * configurations it returns.
 */
#include "framework/CCBMFontConfiguration.h"

#include "framework/CCFileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

NS_CC_BEGIN

namespace {

// Retained configurations by full path.
std::map<std::string, CCBMFontConfiguration*>& cache()
{
    // Built on first use and shared by the lookup and purgeCache. Each entry holds the one
    // reference that came from new.
    static std::map<std::string, CCBMFontConfiguration*> configurations;
    return configurations;
}

// The key=value pairs of one line after its keyword; quoted values may hold blanks.
class LineFields {
public:
    // Splits the line in one pass. For example, char id=65 x=10 gives the keyword char and the
    // fields id and x. A key without an equals sign gets an empty value, and a repeated key keeps
    // its last value.
    explicit LineFields(const std::string& line)
    {
        std::size_t i = 0;
        skipBlanks(line, i);
        while (i < line.size() && !isBlank(line[i]))
            m_keyword.push_back(line[i++]);
        while (true) {
            skipBlanks(line, i);
            if (i >= line.size())
                break;
            std::string key;
            while (i < line.size() && line[i] != '=' && !isBlank(line[i]))
                key.push_back(line[i++]);
            std::string value;
            if (i < line.size() && line[i] == '=') {
                ++i;
                if (i < line.size() && line[i] == '"') {
                    ++i;
                    while (i < line.size() && line[i] != '"')
                        value.push_back(line[i++]);
                    // Steps over the closing quote. Reaching the end of the line instead means it
                    // was missing, which the parser reports for the lines it reads.
                    if (i < line.size())
                        ++i;
                    else
                        m_unterminated = true;
                } else {
                    while (i < line.size() && !isBlank(line[i]))
                        value.push_back(line[i++]);
                }
            }
            m_fields[key] = value;
        }
    }

    const std::string& keyword() const { return m_keyword; }
    bool unterminated() const { return m_unterminated; }
    bool has(const char* key) const { return m_fields.count(key) != 0; }
    // The pointer refers into this object and is valid only while it lives.
    const std::string* text(const char* key) const
    {
        const auto it = m_fields.find(key);
        return it == m_fields.end() ? nullptr : &it->second;
    }
    // False when the field is missing or not a whole decimal integer.
    bool integer(const char* key, long* out) const
    {
        const std::string* value = text(key);
        if (!value || value->empty())
            return false;
        // strtol reports overflow only through errno and does not reset it, so an old value must
        // be cleared first.
        errno = 0;
        char* end = nullptr;
        const long parsed = std::strtol(value->c_str(), &end, 10);
        // The end check refuses trailing characters, as in 12px. The limit of one million either
        // way keeps values exact when they are later stored as float.
        if (errno != 0 || *end != '\0' || parsed < -1000000 || parsed > 1000000)
            return false;
        *out = parsed;
        return true;
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
    static void skipBlanks(const std::string& line, std::size_t& i)
    {
        while (i < line.size() && isBlank(line[i]))
            ++i;
    }

    std::string m_keyword;
    std::map<std::string, std::string> m_fields;
    bool m_unterminated = false;
};

unsigned long long pairKey(char32_t first, char32_t second)
{
    // Puts the first character in the upper 32 bits and the second in the lower, so the order
    // matters: the pair 65, 86 has a different key from 86, 65.
    return (static_cast<unsigned long long>(first) << 32) | second;
}

std::string folderOf(const std::string& path)
{
    // Keeps the slash, so that a file name can be appended directly: fonts/a.fnt gives fonts/, and
    // a path without a slash gives an empty folder.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// The result belongs to the cache and is not autoreleased; a caller that needs it beyond
// purgeCache must retain it.
CCBMFontConfiguration* CCBMFontConfiguration::configurationForFile(const char* fntFile)
{
    const std::string name = fntFile ? fntFile : "";
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // The full path is the key, so different names that resolve to the same path share one
    // configuration.
    const std::string path = files->fullPathForFilename(name.c_str());
    auto& configurations = cache();
    if (const auto it = configurations.find(path); it != configurations.end())
        return it->second;

    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> data(files->getFileData(path.c_str(), "rb", &size));
    // Failures are not cached: the next request tries the file again and prints the message again.
    if (!data) {
        std::fprintf(stderr, "CCLabelBMFont: cannot read the font file %s\n", name.c_str());
        return nullptr;
    }
    auto* configuration = new CCBMFontConfiguration();
    if (!configuration->initWithText(std::string(reinterpret_cast<const char*>(data.get()), size), folderOf(path))) {
        std::fprintf(stderr, "CCLabelBMFont: %s: %s\n", name.c_str(), configuration->error().c_str());
        // Released only after the message is printed, because error() belongs to the
        // configuration.
        configuration->release();
        return nullptr;
    }
    configurations[path] = configuration;
    return configuration;
}

void CCBMFontConfiguration::purgeCache()
{
    auto& configurations = cache();
    // Drops only the cache's references; configurations retained elsewhere live on, and the next
    // request for their file parses it anew.
    for (auto& entry : configurations)
        entry.second->release();
    configurations.clear();
}

bool CCBMFontConfiguration::fail(int lineNumber, const std::string& why)
{
    m_error = lineNumber > 0 ? "line " + std::to_string(lineNumber) + ": " + why : why;
    return false;
}

bool CCBMFontConfiguration::initWithText(const std::string& text, const std::string& folder)
{
    if (text.compare(0, 3, "BMF") == 0)
        return fail(0, "binary font files are not supported (write the text format)");
    // Clears the tables of an earlier parse. After a failure they may be partly filled, so the
    // object must not be used as a font then.
    m_pages.clear();
    m_glyphs.clear();
    m_kerning.clear();
    bool hasCommon = false;
    long pageCount = -1;

    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const LineFields fields(line);
        const std::string& keyword = fields.keyword();
        if (keyword.empty() || keyword == "info" || keyword == "chars" || keyword == "kernings")
            continue;
        if (fields.unterminated())
            return fail(number, "unterminated quoted value");
        if (keyword == "common") {
            long lineHeight = 0, base = 0;
            if (!fields.integer("lineHeight", &lineHeight) || lineHeight <= 0 || !fields.integer("base", &base))
                return fail(number, "common needs a positive lineHeight and a base");
            // A common line without a page count means one page.
            long pages = 1;
            if (fields.has("pages") && (!fields.integer("pages", &pages) || pages < 1 || pages > 256))
                return fail(number, "bad page count");
            m_lineHeight = static_cast<float>(lineHeight);
            m_base = static_cast<float>(base);
            pageCount = pages;
            hasCommon = true;
        } else if (keyword == "page") {
            long id = 0;
            const std::string* file = fields.text("file");
            if (!fields.integer("id", &id) || id < 0 || id > 255 || !file || file->empty())
                return fail(number, "page needs an id and a file");
            // Page ids index the vector and may come in any order. A gap leaves an empty name,
            // which the check after the loop refuses.
            if (m_pages.size() <= static_cast<std::size_t>(id))
                m_pages.resize(static_cast<std::size_t>(id) + 1);
            // An absolute file name is used as it stands; others are joined to the font's folder.
            m_pages[static_cast<std::size_t>(id)] = (*file)[0] == '/' ? *file : folder + *file;
        } else if (keyword == "char") {
            long id = 0, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0, adv = 0, page = 0;
            if (!fields.integer("id", &id) || id < 0 || !fields.integer("x", &x) || !fields.integer("y", &y) ||
                !fields.integer("width", &w) || !fields.integer("height", &h) || !fields.integer("xoffset", &xo) ||
                !fields.integer("yoffset", &yo) || !fields.integer("xadvance", &adv) || x < 0 || y < 0 || w < 0 ||
                h < 0)
                return fail(number, "char needs id, x, y, width, height, xoffset, yoffset and xadvance");
            // A glyph without a page field is on page 0. Whether the page exists is checked at the
            // end, as its line may still follow.
            if (fields.has("page") && (!fields.integer("page", &page) || page < 0))
                return fail(number, "bad page of a char");
            Glyph glyph;
            glyph.rect = CCRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                static_cast<float>(h));
            glyph.xOffset = static_cast<float>(xo);
            glyph.yOffset = static_cast<float>(yo);
            glyph.xAdvance = static_cast<float>(adv);
            glyph.page = static_cast<unsigned>(page);
            // A repeated id replaces the earlier glyph.
            m_glyphs[static_cast<char32_t>(id)] = glyph;
        } else if (keyword == "kerning") {
            long first = 0, second = 0, amount = 0;
            if (!fields.integer("first", &first) || !fields.integer("second", &second) ||
                !fields.integer("amount", &amount) || first < 0 || second < 0)
                return fail(number, "kerning needs first, second and amount");
            // Zero amounts need no entry, since kerning() returns 0 for unknown pairs.
            if (amount != 0)
                m_kerning[pairKey(static_cast<char32_t>(first), static_cast<char32_t>(second))] =
                    static_cast<float>(amount);
        }
    }
    if (!hasCommon)
        return fail(0, "no common line");
    if (m_pages.empty())
        return fail(0, "no page");
    // The size is the highest id plus one: ids 0 and 2 make 3, which is too many if the common
    // line says 2. Fewer pages than announced are accepted.
    if (static_cast<long>(m_pages.size()) > pageCount)
        return fail(0, "more pages than the common line says");
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].empty())
            return fail(0, "page " + std::to_string(i) + " has no file");
    // Ensures that a glyph's page can index getPages() without a further check.
    for (const auto& entry : m_glyphs)
        if (entry.second.page >= m_pages.size())
            return fail(0, "char " + std::to_string(static_cast<unsigned long>(entry.first)) + " is on a missing page");
    return true;
}

const CCBMFontConfiguration::Glyph* CCBMFontConfiguration::glyph(char32_t c) const
{
    const auto it = m_glyphs.find(c);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

float CCBMFontConfiguration::kerning(char32_t first, char32_t second) const
{
    // Saves the lookup for fonts without kerning.
    if (m_kerning.empty())
        return 0.f;
    const auto it = m_kerning.find(pairKey(first, second));
    return it == m_kerning.end() ? 0.f : it->second;
}

NS_CC_END
