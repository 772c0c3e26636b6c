#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Crossroads {

// One token of a received line: a range of the line, copied only when its
// text is needed. The line must outlive the token.
struct TokenRange {
    const std::string* line = nullptr;
    std::size_t offset = 0;
    std::size_t length = 0;

    std::string_view view() const { return std::string_view(*line).substr(offset, length); }
};

// Splits a line of the unit's protocol into tokens, appending them. Blanks,
// tabs, bell, backspace, vertical tab, form feed and carriage return separate
// tokens; double- or single-quoted text is one token without its quotes; a
// quote right after an unquoted token starts a token that keeps that quote.
// An unterminated quoted token is dropped; nothing after the first line feed
// is looked at. Stops once `limit` tokens have been appended.
void tokenizeLine(const std::string& line, std::vector<TokenRange>& tokens,
                  std::size_t limit = static_cast<std::size_t>(-1));
// Whole-text, case-sensitive comparison.
bool tokenEquals(const TokenRange& token, std::string_view keyword);
void tokenToString(const TokenRange& token, std::string& out);

} // namespace Crossroads
