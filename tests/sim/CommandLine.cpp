/*
 * Cuts a protocol line into tokens in one pass and, for the other direction, wraps a text in
 * quotes. The splitter fills one buffer and hands it over when a separator, a quote or the end of
 * the line closes the token. A text without a line feed that holds at most one kind of quote comes
 * back from the splitter as one token.
 */
#include "tests/sim/CommandLine.h"

namespace kx9sim {

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\a' || c == '\b' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

} // namespace

std::vector<std::string> CommandLine::split(const std::string& line)
{
    enum class State { Between, Plain, Quoted };
    std::vector<std::string> tokens;
    State state = State::Between;
    char quote = 0;
    std::string current;
    for (const char c : line) {
        if (c == '\n') {
            break;
        }
        switch (state) {
        case State::Between:
            if (isSeparator(c)) {
                break;
            }
            current.clear();
            if (isQuote(c)) {
                state = State::Quoted;
                quote = c;
            } else {
                state = State::Plain;
                current.push_back(c);
            }
            break;
        case State::Plain:
            if (isSeparator(c)) {
                tokens.push_back(current);
                state = State::Between;
            } else if (isQuote(c)) {
                // The quote starts a new token that keeps the quote character.
                tokens.push_back(current);
                // For example, ab"c d" gives the tokens ab and "c d, the second with its opening
                // quote but not its closing one.
                current.assign(1, c);
                state = State::Quoted;
                quote = c;
            } else {
                current.push_back(c);
            }
            break;
        case State::Quoted:
            if (c == quote) {
                // Pushed even when empty, so "" counts as a token, whereas a run of separators
                // gives none.
                tokens.push_back(current);
                state = State::Between;
            } else {
                current.push_back(c);
            }
            break;
        }
    }
    if (state == State::Plain) {
        tokens.push_back(current);
    }
    return tokens;
}

std::string CommandLine::quote(const std::string& text)
{
    const char mark = text.find('"') != std::string::npos ? '\'' : '"';
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back(mark);
    quoted += text;
    quoted.push_back(mark);
    return quoted;
}

} // namespace kx9sim
