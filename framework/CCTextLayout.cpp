/*
 * Decodes UTF-8 into code points and splits them into lines that fit a width. breakLines returns
 * index ranges into the decoded text with their widths, so that text must be kept alongside the
 * result. Both it and measure run glyphs through Pen, which asks the supplied metrics for kerning,
 * advance and ink, so their widths agree.
 */
#include "framework/CCTextLayout.h"

#include <algorithm>

NS_CC_BEGIN

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isBlank(char32_t c)
{
    // Only these two allow a break; a no-break space counts as part of a word.
    return c == U' ' || c == U'\t';
}

// Pen and ink of a run of glyphs on one line, extended glyph by glyph.
class Pen {
public:
    explicit Pen(const CCTextLayout::Metrics& metrics) : m_metrics(&metrics) {}

    void add(char32_t c)
    {
        // Kerning applies between two glyphs, so the first one on a line gets none.
        if (m_hasPrevious)
            m_x += m_metrics->kerning(m_previous, c);
        // Ink may reach beyond the advance, as with slanted glyphs. An advance of 10 with ink to
        // 12 makes a single glyph 12 wide, while the next one still starts at 10.
        m_ink = std::max(m_ink, m_x + m_metrics->inkRight(c));
        m_x += m_metrics->advance(c);
        m_previous = c;
        m_hasPrevious = true;
    }
    void add(const std::u32string& text, std::size_t begin, std::size_t end)
    {
        for (std::size_t i = begin; i < end; ++i)
            add(text[i]);
    }
    float width() const { return m_hasPrevious ? std::max(m_x, m_ink) : 0.f; }

private:
    const CCTextLayout::Metrics* m_metrics;
    float m_x = 0.f;
    float m_ink = 0.f;
    char32_t m_previous = 0;
    bool m_hasPrevious = false;
};

} // namespace

// Malformed input never fails: each byte that starts no valid sequence becomes one U+FFFD and
// decoding resumes at the next byte. As an example, C3 A9 gives (3 << 6) | 0x29 = 0xE9.
std::u32string CCTextLayout::decodeUtf8(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t value = 0;
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
            minimum = 0x10000;
        }
        // The length test comes first so that a sequence cut off at the end is not read past the
        // buffer.
        bool valid = length != 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        // Rejects overlong forms, surrogates and values above the Unicode range. C0 80 decodes to
        // 0, below the minimum 0x80, and so yields two replacements.
        if (valid && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)))
            valid = false;
        if (valid) {
            out.push_back(value);
            i += length;
        } else {
            out.push_back(kReplacement);
            ++i;
        }
    }
    return out;
}

std::u32string CCTextLayout::decodeUtf8(const char* text)
{
    return decodeUtf8(std::string(text ? text : ""));
}

float CCTextLayout::measure(const std::u32string& text, std::size_t begin, std::size_t end, const Metrics& metrics)
{
    Pen pen(metrics);
    pen.add(text, begin, end);
    return pen.width();
}

// Newlines belong to no line, nor do the blanks at a wrap. With glyphs 10 wide and a limit of 50,
// "aa bb cc" gives 0 to 5 (width 50, an exact fit) and 6 to 8 (width 20). Empty text gives no
// lines, and a limit of zero or less breaks only at newlines.
std::vector<CCTextLayout::Line> CCTextLayout::breakLines(const std::u32string& text, float maxWidth,
                                                         const Metrics& metrics)
{
    std::vector<Line> lines;
    if (text.empty())
        return lines;
    std::size_t paragraph = 0;
    while (true) {
        std::size_t paragraphEnd = text.find(U'\n', paragraph);
        if (paragraphEnd == std::u32string::npos)
            paragraphEnd = text.size();

        if (maxWidth <= 0.f) {
            lines.push_back({paragraph, paragraphEnd, measure(text, paragraph, paragraphEnd, metrics)});
        } else {
            // Greedy: a line takes words while they fit. Leading blanks stay
            // with the first word, trailing blanks with the last.
            std::size_t lineBegin = paragraph;
            std::size_t i = paragraph;
            while (i < paragraphEnd && isBlank(text[i]))
                ++i;
            while (i < paragraphEnd && !isBlank(text[i]))
                ++i;
            std::size_t lineEnd = i;  // end of the line's last word
            Pen linePen(metrics);
            // The first word is taken without a width test, so a word wider than the limit gets an
            // overlong line of its own instead of being split.
            linePen.add(text, lineBegin, lineEnd);
            while (true) {
                std::size_t wordBegin = lineEnd;
                while (wordBegin < paragraphEnd && isBlank(text[wordBegin]))
                    ++wordBegin;
                if (wordBegin >= paragraphEnd) {
                    // Only blanks remain: they end the line as they are.
                    linePen.add(text, lineEnd, paragraphEnd);
                    lines.push_back({lineBegin, paragraphEnd, linePen.width()});
                    break;
                }
                std::size_t wordEnd = wordBegin;
                while (wordEnd < paragraphEnd && !isBlank(text[wordEnd]))
                    ++wordEnd;
                // Tries the blanks and the next word on a copy, which carries the pen position and
                // kerning along without measuring the line again; linePen stays valid if the word
                // does not fit.
                Pen longer = linePen;
                longer.add(text, lineEnd, wordEnd);
                if (longer.width() <= maxWidth) {
                    linePen = longer;
                    lineEnd = wordEnd;
                    continue;
                }
                lines.push_back({lineBegin, lineEnd, linePen.width()});
                lineBegin = wordBegin;
                lineEnd = wordEnd;
                // A fresh pen starts at zero, with no kerning against the previous line.
                linePen = Pen(metrics);
                linePen.add(text, lineBegin, lineEnd);
            }
        }
        if (paragraphEnd >= text.size())
            break;
        paragraph = paragraphEnd + 1;
        // A final newline opens one more, empty line: "a\n" gives 0 to 1 and 2 to 2.
        if (paragraph == text.size()) {
            lines.push_back({paragraph, paragraph, 0.f});
            break;
        }
    }
    return lines;
}

NS_CC_END
