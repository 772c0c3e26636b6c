/*
 * Turns the argument list into a FontgenOptions, taking the arguments strictly as name and value
 * pairs; a repeated option overwrites the earlier one. Numbers all pass through parseNumber, which
 * rejects anything but plain digits within inclusive limits. The required options are checked once
 * the loop has seen everything, so their order is free. Errors leave as std::invalid_argument,
 * which main() answers with the usage text.
 */
#include "tools/fontgen/FontgenOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace fontgen {

namespace {

long parseNumber(const std::string& text, const std::string& what, long lo, long hi) {
    // strtol alone would accept leading blanks, a sign or trailing text, so only digits are let
    // through to it.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument(what + ": not a number: \"" + text + "\"");
    }
    // strtol sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || value < lo || value > hi) {
        throw std::invalid_argument(what + " out of range " + std::to_string(lo) + ".." +
                                    std::to_string(hi) + ": " + text);
    }
    return value;
}

}  // namespace

const char* FontgenOptions::usage() {
    return "usage: kx9_fontgen --font FILE.ttf --size PIXELS --out PREFIX\n"
           "                   [--chars 32-126,160-255] [--padding N] [--spacing N]\n"
           "                   [--page WIDTHxHEIGHT] [--face NAME]\n"
           "writes PREFIX.fnt (AngelCode text format) and PREFIX_0.png, PREFIX_1.png, ...\n";
}

std::vector<char32_t> FontgenOptions::parseRanges(const std::string& text) {
    std::vector<char32_t> result;
    size_t start = 0;
    // The <= makes a trailing comma an error: for "65," the second pass starts at 3, the text's
    // length, and hands parseNumber an empty item. Empty text fails the same way. Without a
    // further comma, start ends one past the length and the loop stops.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const size_t dash = item.find('-');
        // Without a dash, substr(0, npos) is the whole item and the range holds one character.
        // "32-126" splits at 2 into 32 and 126; a second dash stays in the last part and is
        // refused as a non-digit.
        const long first = parseNumber(item.substr(0, dash), "character", 0, 0x10FFFF);
        const long last =
            dash == std::string::npos ? first : parseNumber(item.substr(dash + 1), "character", 0, 0x10FFFF);
        if (last < first) {
            throw std::invalid_argument("character range runs backwards: " + item);
        }
        for (long cp = first; cp <= last; ++cp) {
            const auto c = static_cast<char32_t>(cp);
            // The first appearance decides the position: "65-67,66-68" gives 65, 66, 67, 68.
            if (std::find(result.begin(), result.end(), c) == result.end()) {
                result.push_back(c);
            }
        }
        start = comma + 1;
    }
    return result;
}

FontgenOptions FontgenOptions::parse(const std::vector<std::string>& args) {
    FontgenOptions options;
    // The default set has 95 + 96 = 191 code points. --chars replaces it and does not add to it.
    options.codepoints = parseRanges("32-126,160-255");
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Checked before the name is looked at, so an unknown option in last place is reported as
        // missing its value.
        if (i + 1 >= args.size()) {
            throw std::invalid_argument("missing value after " + name);
        }
        const std::string& value = args[++i];
        if (name == "--font") {
            options.fontPath = value;
        } else if (name == "--size") {
            // The lower limit of 4 keeps 0 free to mean "not given" in the check after the loop.
            options.pixelSize = static_cast<int>(parseNumber(value, "size", 4, 512));
        } else if (name == "--out") {
            options.outPrefix = value;
        } else if (name == "--chars") {
            options.codepoints = parseRanges(value);
        } else if (name == "--padding") {
            options.padding = static_cast<int>(parseNumber(value, "padding", 0, 32));
        } else if (name == "--spacing") {
            options.spacing = static_cast<int>(parseNumber(value, "spacing", 0, 32));
        } else if (name == "--page") {
            // Splits at the first x: "512x256" gives 512 and 256, while "512x256x2" leaves
            // "256x2", which parseNumber refuses.
            const size_t x = value.find('x');
            if (x == std::string::npos) {
                throw std::invalid_argument("page size must be WIDTHxHEIGHT: " + value);
            }
            options.pageWidth = static_cast<int>(parseNumber(value.substr(0, x), "page width", 16, 8192));
            options.pageHeight = static_cast<int>(parseNumber(value.substr(x + 1), "page height", 16, 8192));
        } else if (name == "--face") {
            options.faceName = value;
        } else {
            throw std::invalid_argument("unknown option " + name);
        }
    }
    // An option given with an empty value counts as missing too.
    if (options.fontPath.empty() || options.pixelSize == 0 || options.outPrefix.empty()) {
        throw std::invalid_argument("--font, --size and --out are required");
    }
    return options;
}

}  // namespace fontgen
