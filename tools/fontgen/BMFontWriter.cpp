/*
 * Turns a font description into the text form of a BMFont descriptor and saves it. The text is
 * built whole in memory, in the order info, common, pages, chars, kernings, so it can be had
 * without touching the disk; saving adds only the file handling and error report.
 */
#include "tools/fontgen/BMFontWriter.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fontgen {

namespace {

// The format has no escape for quotes inside a quoted value.
std::string quoted(std::string text) {
    // Quotes are dropped, not replaced: a face of My "A" Font is written as "My A Font".
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return '"' + text + '"';
}

}  // namespace

std::string BMFontWriter::format(const BMFontDescription& font) {
    std::ostringstream out;
    const int p = font.padding;
    out << "info face=" << quoted(font.face) << " size=" << font.size << " bold=" << (font.bold ? 1 : 0)
        << " italic=" << (font.italic ? 1 : 0) << " charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1"
        << " padding=" << p << ',' << p << ',' << p << ',' << p << " spacing=" << font.spacing << ','
        << font.spacing << " outline=0\n";
    // Glyph coverage lives in alpha; the colour channels are all ones (white).
    out << "common lineHeight=" << font.lineHeight << " base=" << font.base << " scaleW=" << font.scaleW
        << " scaleH=" << font.scaleH << " pages=" << font.pageFiles.size()
        << " packed=0 alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4\n";
    // A page's id is its index in pageFiles, so each glyph's rect.page must count from 0 in that
    // same order.
    for (size_t i = 0; i < font.pageFiles.size(); ++i) {
        out << "page id=" << i << " file=" << quoted(font.pageFiles[i]) << '\n';
    }
    out << "chars count=" << font.chars.size() << '\n';
    for (const BMFontChar& c : font.chars) {
        // The cast makes the id print as a decimal number, so 'A' gives id=65.
        out << "char id=" << static_cast<unsigned long>(c.id) << " x=" << c.rect.x << " y=" << c.rect.y
            << " width=" << c.rect.width << " height=" << c.rect.height << " xoffset=" << c.xoffset
            << " yoffset=" << c.yoffset << " xadvance=" << c.xadvance << " page=" << c.rect.page
            << " chnl=15\n";
    }
    // With no pairs the whole block is left out, whereas the chars count is written even when it
    // is 0.
    if (!font.kernings.empty()) {
        out << "kernings count=" << font.kernings.size() << '\n';
        for (const BMFontKerning& k : font.kernings) {
            out << "kerning first=" << static_cast<unsigned long>(k.first)
                << " second=" << static_cast<unsigned long>(k.second) << " amount=" << k.amount << '\n';
        }
    }
    return out.str();
}

void BMFontWriter::write(const BMFontDescription& font, const std::string& path) {
    // Binary mode keeps each line end a single \n on every platform; an existing file is replaced.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << format(font);
    // Closing before the test flushes buffered text, so a late write error counts too. A failed
    // open also leaves the stream in a failed state, so this one check covers opening, writing and
    // closing.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace fontgen
