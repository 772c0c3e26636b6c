/*
 * Cuts a protocol line into tokens with a three-state scan, one character at a time. Tokens only
 * point into the line, so changing or destroying it spoils them; tokenEquals() compares in place
 * and tokenToString() makes a copy that lasts.
 */
#include "device/TokenRange.h"

namespace Crossroads {

namespace {

enum class CharClass { Separator, DoubleQuote, SingleQuote, LineFeed, Other };

CharClass classify(char c)
{
    switch (c) {
    case ' ':
    case '\a':
    case '\b':
    case '\t':
    case '\v':
    case '\f':
    case '\r':
        return CharClass::Separator;
    case '"':
        return CharClass::DoubleQuote;
    case '\'':
        return CharClass::SingleQuote;
    case '\n':
        return CharClass::LineFeed;
    default:
        return CharClass::Other;
    }
}

bool isQuote(CharClass c) { return c == CharClass::DoubleQuote || c == CharClass::SingleQuote; }

} // namespace

void tokenizeLine(const std::string& line, std::vector<TokenRange>& tokens, std::size_t limit)
{
    enum class State { Between, Unquoted, Quoted };
    State state = State::Between;
    CharClass quote = CharClass::DoubleQuote;
    std::size_t start = 0;
    std::size_t left = limit;
    // Ends the token before position end, so the separator or closing quote there stays out of it.
    const auto emit = [&](std::size_t end) {
        tokens.push_back(TokenRange{&line, start, end - start});
        --left;
    };

    for (std::size_t i = 0; i < line.size() && left > 0; ++i) {
        const CharClass c = classify(line[i]);
        switch (state) {
        case State::Between:
            if (c == CharClass::LineFeed)
                return;
            if (isQuote(c)) {
                state = State::Quoted;
                quote = c;
                start = i + 1;
            } else if (c == CharClass::Other) {
                state = State::Unquoted;
                start = i;
            }
            break;
        case State::Unquoted:
            if (c == CharClass::LineFeed) {
                emit(i);
                return;
            }
            if (c == CharClass::Separator) {
                emit(i);
                state = State::Between;
            } else if (isQuote(c)) {
                emit(i);
                state = State::Quoted;
                quote = c;
                // For a"b c" the tokens are a and "b c, the second without its closing quote.
                start = i; // this token keeps its opening quote
            }
            break;
        case State::Quoted:
            if (c == CharClass::LineFeed)
                return; // the open token is dropped
            // Only the kind of quote that opened the token closes it, so "it's" is one token, and
            // "" gives an empty one. Text right behind the closing quote starts a new token even
            // without a separator.
            if (c == quote) {
                emit(i);
                state = State::Between;
            }
            break;
        }
    }
    // The end of the line finishes an unquoted token just as a separator would.
    if (state == State::Unquoted && left > 0)
        emit(line.size());
}

bool tokenEquals(const TokenRange& token, std::string_view keyword)
{
    return token.view() == keyword;
}

void tokenToString(const TokenRange& token, std::string& out)
{
    // Replaces what out held; the token's line pointer must be set, which a default-constructed
    // token lacks.
    out.assign(*token.line, token.offset, token.length);
}

} // namespace Crossroads
