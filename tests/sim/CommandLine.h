#pragma once

#include <string>
#include <vector>

namespace kx9sim {

// Splits one received line into its tokens the way the unit's protocol reads
// lines: blanks (and the other separators) split, double or single quotes group
// a token that may hold blanks, a quoted token without its closing quote is
// dropped, and nothing after the first line feed counts.
class CommandLine {
public:
    static std::vector<std::string> split(const std::string& line);

    // The token as a quoted protocol field: in double quotes, or in single
    // quotes when the text itself holds a double quote.
    static std::string quote(const std::string& text);
};

} // namespace kx9sim
