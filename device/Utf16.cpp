/*
 * Converts strings between UTF-8 and UTF-16 in a single pass each way, putting "?" where it meets
 * input it cannot decode instead of failing. The UTF-8 side gathers bits in an accumulator until
 * the expected continuation bytes have come; the UTF-16 side holds a high surrogate until a low
 * one completes it. Neither direction keeps state between calls.
 */
#include "device/Utf16.h"

namespace AC2 {

namespace {

constexpr char16_t kReplacement = u'?';

constexpr std::uint32_t kFirstSurrogate = 0xD800;
constexpr std::uint32_t kLastHighSurrogate = 0xDBFF;
constexpr std::uint32_t kLastSurrogate = 0xDFFF;

bool isSurrogate(std::uint32_t c) { return c >= kFirstSurrogate && c <= kLastSurrogate; }

void appendCodePoint(std::u16string& out, std::uint32_t c)
{
    if (isSurrogate(c)) {
        // Half of a UTF-16 pair written as a character of its own: no text.
        out.push_back(kReplacement);
    } else if (c <= 0xFFFF) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // U+1F600 leaves 0xF600 here; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
        // 0x200, give 0xDE00.
        const std::uint32_t v = c - 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | ((v >> 10) & 0x3FF)));
        out.push_back(static_cast<char16_t>(0xDC00 | (v & 0x3FF)));
    }
}

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: four bits in the lead byte, then six in each continuation byte.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back('?');
    }
}

} // namespace

std::u16string utf8ToUtf16(const std::string& utf8)
{
    std::u16string out;
    // A byte never yields more than one UTF-16 unit on average, so this capacity is enough.
    out.reserve(utf8.size());
    std::uint32_t acc = 0;
    int due = 0; // continuation bytes still expected
    for (const char ch : utf8) {
        // char may be signed, and a negative value would pass the ASCII test below.
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            // A character cut short by ASCII costs one "?", and the ASCII byte itself is kept.
            if (due > 0) {
                out.push_back(kReplacement);
                due = 0;
            }
            out.push_back(b);
        } else if ((b & 0xC0) == 0x80) {
            if (due == 0) {
                out.push_back(kReplacement);
            } else {
                // C3 A9 starts with 3 in acc; shifting by six and adding 0x29 gives 0xE9.
                acc = (acc << 6) | (b & 0x3F);
                if (--due == 0)
                    appendCodePoint(out, acc);
            }
        } else if ((b & 0xE0) == 0xC0) {
            acc = b & 0x1F;
            due = 1;
        } else if ((b & 0xF0) == 0xE0) {
            acc = b & 0x0F;
            due = 2;
        } else if ((b & 0xF8) == 0xF0) {
            acc = b & 0x07;
            due = 3;
        } else {
            out.push_back(kReplacement);
            due = 0;
        }
    }
    if (due > 0)
        out.push_back(kReplacement);
    return out;
}

std::string utf16ToUtf8(const std::u16string& utf16)
{
    std::string out;
    out.reserve(utf16.size());
    std::uint32_t high = 0; // pending high surrogate, 0 when none
    for (const char16_t u : utf16) {
        if (u == 0xFEFF || u == 0xFFFE) {
            // byte-order marks carry no text
        } else if (!isSurrogate(u)) {
            appendUtf8(out, u); // a pending high surrogate stays pending
        } else if (u <= kLastHighSurrogate) {
            high = u;
        } else {
            // The offset must be added after the halves are joined: D83D DE00 gives 0xF600, then
            // 0x1F600. The largest pair gives 0x10FFFF.
            if (high != 0)
                appendUtf8(out, (((high & 0x3FF) << 10) | (u & 0x3FFu)) + 0x10000);
            else
                out.push_back('?');
            high = 0;
        }
    }
    return out;
}

} // namespace AC2
