// Splitting the unit's reply lines into tokens.

#include "device/TokenRange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Crossroads::TokenRange;

namespace {

struct TokenCase {
    // Becomes part of the test's name in GoogleTest, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    std::string line;
    std::vector<std::string> tokens;
};

// A quote ends an unquoted token, and the token that starts there keeps it: abc"def" gives abc and
// then "def. A line feed ends the line even inside quotes, and the token still open at that point
// is lost, as is one left open at the end of the text.
const TokenCase kCases[] = {
    {"Keyword", "get\n", {"get"}},
    {"Empty", "\n", {}},
    {"NoLineFeed", "endlc", {"endlc"}},
    {"SeparatorsOfEveryKind", " \a\bset\t\v\f\r\"x\"\r\n", {"set", "x"}},
    {"QuotedTokenKeepsBlanks", "get \"\\\\Preset\\High Outputs PEQ\\SV\\Band_1_Gain\\f\" \"-3\"\n",
     {"get", "\\\\Preset\\High Outputs PEQ\\SV\\Band_1_Gain\\f", "-3"}},
    {"SingleQuotesMayHoldDoubleQuotes", "set 'a \"b\"' x\n", {"set", "a \"b\"", "x"}},
    {"DoubleQuotesMayHoldSingleQuotes", "set \"it's\"\n", {"set", "it's"}},
    {"UnquotedThenQuotedKeepsTheQuote", "abc\"def\" x\n", {"abc", "\"def", "x"}},
    {"ClosingQuoteEndsTheTokenWithoutSeparator", "\"a\"b \"c\"\"d\"\n", {"a", "b", "c", "d"}},
    {"TwoQuotesGiveAnEmptyToken", "set \"\" x\n", {"set", "", "x"}},
    {"UnterminatedQuoteIsDropped", "set \"path\" \"12\n", {"set", "path"}},
    {"UnterminatedQuoteAtEndIsDropped", "set \"path", {"set"}},
    {"NothingAfterTheFirstLineFeed", "a b\nc d\n", {"a", "b"}},
    {"LineFeedInsideQuotesEndsTheLine", "a \"b\nc\" d\n", {"a"}},
    {"HighBytesAreOrdinary", "set \xC3\xA9t\xE9\n", {"set", "\xC3\xA9t\xE9"}},
};

class Tokenize : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokenize, Line)
{
    const TokenCase& c = GetParam();
    // A range points into the line it was cut from, so the line must outlive the tokens.
    std::vector<TokenRange> tokens{TokenRange{&c.line, 0, 0}}; // appended to, not replaced
    Crossroads::tokenizeLine(c.line, tokens);
    ASSERT_EQ(c.tokens.size() + 1, tokens.size());
    for (std::size_t i = 0; i < c.tokens.size(); ++i) {
        // The old text must be replaced even when the token is empty.
        std::string text = "stale";
        Crossroads::tokenToString(tokens[i + 1], text);
        EXPECT_EQ(c.tokens[i], text) << i;
        EXPECT_TRUE(Crossroads::tokenEquals(tokens[i + 1], c.tokens[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, Tokenize, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

TEST(TokenEquals, WholeTextAndCase)
{
    // The first token only begins with "set", the second differs in case, and the last is shorter
    // than "setr"; none of these may count as equal.
    const std::string line = "setr Set set\n";
    std::vector<TokenRange> tokens;
    Crossroads::tokenizeLine(line, tokens);
    ASSERT_EQ(3u, tokens.size());
    EXPECT_FALSE(Crossroads::tokenEquals(tokens[0], "set"));
    EXPECT_FALSE(Crossroads::tokenEquals(tokens[1], "set"));
    EXPECT_TRUE(Crossroads::tokenEquals(tokens[2], "set"));
    EXPECT_FALSE(Crossroads::tokenEquals(tokens[2], "setr"));
}

} // namespace
