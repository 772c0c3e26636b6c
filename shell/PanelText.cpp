/*
 * Reads numbers and splits lists out of panel attribute text. The number readers take the longest
 * prefix that is a number and give 0 when there is none, so a mark such as "%" or "*" may follow
 * the digits. The splitters share one token step and return views into the caller's text, not
 * copies, so that text must outlive the pieces.
 */
#include "shell/PanelText.h"

#include <charconv>
#include <climits>
#include <string>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t skipBlanks(std::string_view text, std::size_t i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

std::size_t skipDigits(std::string_view text, std::size_t i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

// One strtok step: skip the separators, then take up to the next one.
bool nextToken(std::string_view text, std::size_t& at, std::string_view separators, std::string_view& token)
{
    // A run of separators counts as one, so no empty piece comes out: "1,,2" gives "1" and "2".
    while (at < text.size() && separators.find(text[at]) != std::string_view::npos)
        ++at;
    if (at >= text.size())
        return false;
    const std::size_t end = text.find_first_of(separators, at);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    token = text.substr(at, stop - at);
    // Only one separator is consumed, so the next call may go on with a different one, as
    // splitPosition does.
    at = stop == text.size() ? stop : stop + 1;
    return true;
}

} // namespace

int PanelText::leadingInteger(std::string_view text)
{
    std::size_t i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The cap is applied after each digit, so long input cannot overflow. It lies one above
    // INT_MAX because INT_MIN needs that magnitude once negated.
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // saturated; the clamp below decides
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double PanelText::leadingNumber(std::string_view text)
{
    const std::size_t start = skipBlanks(text, 0);
    std::size_t i = start;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digitsStart = i;
    i = skipDigits(text, i);
    bool anyDigit = i > digitsStart;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = i + 1;
        const std::size_t end = skipDigits(text, fraction);
        if (end > fraction || anyDigit) {
            anyDigit = anyDigit || end > fraction;
            i = end;
        }
    }
    if (!anyDigit)
        return 0.0;
    // An exponent counts only with digits after it: "2em" reads as 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        const std::size_t end = skipDigits(text, e);
        if (end > e)
            i = end;
    }
    // The sign stays out because from_chars accepts no leading "+".
    const std::string_view number = text.substr(digitsStart, i - digitsStart);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc())
        return 0.0; // out of double's range: read as no number
    return negative ? -value : value;
}

std::vector<std::string_view> PanelText::split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t at = 0;
    std::string_view token;
    const char separators[] = {separator, '\0'};
    while (nextToken(text, at, std::string_view(separators, 1), token))
        pieces.push_back(token);
    return pieces;
}

bool PanelText::splitPosition(std::string_view text, std::array<std::string_view, 4>& parts)
{
    // Each step stops at its own separator, and text from a "?" on is ignored: "1,2;3,4?x" gives
    // 1, 2, 3 and 4. On false the earlier parts may already be overwritten.
    std::size_t at = 0;
    return nextToken(text, at, ",", parts[0]) && nextToken(text, at, ";", parts[1]) &&
           nextToken(text, at, ",", parts[2]) && nextToken(text, at, "?", parts[3]);
}
