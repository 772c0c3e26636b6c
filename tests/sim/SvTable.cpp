/*
 * Reads the text table of state variables into a map keyed by path, and takes protocol paths
 * apart. load opens the file and hands the stream to read, which passes each line to readLine
 * together with its "name:line" position, the start of every parse error. readLine collects the
 * fields in a fresh StateVariable and stores it only once the whole line has been accepted.
 * Lookups use the bare path, so a path with a suffix has to go through splitPath first.
 */
#include "tests/sim/SvTable.h"

#include "tests/sim/SimError.h"

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

namespace kx9sim {

namespace {

struct Field {
    std::string key;
    std::string value;
};

// A quote may open in the middle of a token, so format="%.1f dB" becomes the single token
// format=%.1f dB. The enclosing quotes are dropped, the other kind of quote is kept inside them,
// and there is no escape character. pos ends on the blank after the token or at the end of the
// line.
std::string readToken(const std::string& line, std::size_t& pos, const std::string& where)
{
    std::string token;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') {
        const char c = line[pos];
        if (c == '"' || c == '\'') {
            const std::size_t close = line.find(c, pos + 1);
            if (close == std::string::npos) {
                throw SimError(where + ": missing closing quote");
            }
            token.append(line, pos + 1, close - pos - 1);
            pos = close + 1;
        } else {
            token.push_back(c);
            ++pos;
        }
    }
    return token;
}

std::vector<std::string> tokensOf(const std::string& line, const std::string& where)
{
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    while (true) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) {
            ++pos;
        }
        if (pos >= line.size()) {
            return tokens;
        }
        tokens.push_back(readToken(line, pos, where));
    }
}

// The number must fill the whole value: "5x" leaves used at 1 of 2 characters and is refused,
// whereas setText would take the 5.
double numberField(const Field& field, const std::string& where)
{
    double value = 0.0;
    std::size_t used = 0;
    if (!StateVariable::readNumber(field.value, value, &used) || used != field.value.size()) {
        throw SimError(where + ": " + field.key + " is not a number: '" + field.value + "'");
    }
    return value;
}

// Returns at least one entry, since an empty text gives one empty entry. Order matters, because
// the position of an entry becomes its units value.
std::vector<std::string> splitEntries(const std::string& text)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        // For the last entry bar is npos, and substr stops at the end of the text.
        entries.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos) {
            return entries;
        }
        start = bar + 1;
    }
}

} // namespace

// path and suffix are written only on success. The suffix is everything after the name, further
// backslashes included.
bool SvTable::splitPath(const std::string& text, std::string& path, std::string& suffix)
{
    if (text.size() < 3 || text.compare(0, 2, "\\\\") != 0) {
        return false;
    }
    // Components after the leading two backslashes: virtual device, objects,
    // then "SV" or "AT", the name, and an optional representation suffix.
    std::size_t pos = 2;
    bool first = true;
    // pos may equal the size, so that a trailing backslash yields an empty component and is
    // refused.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\\', pos), text.size());
        const std::string component = text.substr(pos, end - pos);
        if (component.empty()) {
            return false;
        }
        // The first component is the virtual device, so "SV" there is an ordinary name: \\SV\Gain
        // finds no keyword and fails.
        if (!first && (component == "SV" || component == "AT")) {
            if (end >= text.size()) {
                return false;
            }
            const std::size_t nameEnd = std::min(text.find('\\', end + 1), text.size());
            if (nameEnd == end + 1) {
                return false;
            }
            path = text.substr(0, nameEnd);
            suffix = nameEnd < text.size() ? text.substr(nameEnd + 1) : std::string();
            return true;
        }
        first = false;
        pos = end + 1;
    }
    return false;
}

void SvTable::load(const std::string& fileName)
{
    std::ifstream in(fileName);
    if (!in) {
        throw SimError("cannot open data file " + fileName);
    }
    read(in, fileName);
}

// Adds to what the table already holds. When a line throws, the variables of the lines before it
// stay in the table.
void SvTable::read(std::istream& in, const std::string& sourceName)
{
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        readLine(line, sourceName + ":" + std::to_string(number));
    }
}

void SvTable::readLine(const std::string& line, const std::string& where)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') {
        return;
    }
    // At least one token is certain here, because blank lines have already returned.
    const std::vector<std::string> tokens = tokensOf(line, where);
    std::string path;
    std::string suffix;
    if (!splitPath(tokens[0], path, suffix) || !suffix.empty()) {
        throw SimError(where + ": not a state-variable or attribute path: '" + tokens[0] + "'");
    }
    if (variables_.count(path) != 0) {
        throw SimError(where + ": path listed twice: " + path);
    }
    StateVariable sv;
    std::string initial;
    bool hasInitial = false;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        // Only the first = separates, so a value may contain more of them.
        const std::size_t eq = tokens[i].find('=');
        if (eq == std::string::npos) {
            throw SimError(where + ": expected key=value, found '" + tokens[i] + "'");
        }
        const Field field{tokens[i].substr(0, eq), tokens[i].substr(eq + 1)};
        if (field.key == "type") {
            if (field.value == "float") {
                sv.kind = StateVariable::Kind::Float;
            } else if (field.value == "int") {
                sv.kind = StateVariable::Kind::Int;
            } else if (field.value == "enum") {
                sv.kind = StateVariable::Kind::Enum;
            } else if (field.value == "string") {
                sv.kind = StateVariable::Kind::String;
            } else {
                throw SimError(where + ": unknown type '" + field.value + "'");
            }
        } else if (field.key == "min") {
            sv.minimum = numberField(field, where);
        } else if (field.key == "max") {
            sv.maximum = numberField(field, where);
        } else if (field.key == "step") {
            sv.step = numberField(field, where);
        } else if (field.key == "format") {
            // Checked at load time because textForm later hands this string to printf as its
            // format.
            if (field.value != "delay" && !StateVariable::validFormat(field.value)) {
                throw SimError(where + ": format needs exactly one floating conversion: '" + field.value + "'");
            }
            sv.format = field.value;
        } else if (field.key == "enabled") {
            if (field.value != "true" && field.value != "false") {
                throw SimError(where + ": enabled must be true or false");
            }
            sv.enabled = field.value == "true";
        } else if (field.key == "entries") {
            sv.entries = splitEntries(field.value);
        } else if (field.key == "value") {
            initial = field.value;
            hasInitial = true;
        } else {
            throw SimError(where + ": unknown key '" + field.key + "'");
        }
    }
    // Range and entries are checked after all fields are in, as the fields may come in any order;
    // of a repeated key the last one counts.
    if (sv.minimum > sv.maximum) {
        throw SimError(where + ": min is above max");
    }
    if (sv.kind == StateVariable::Kind::Enum && sv.entries.empty()) {
        throw SimError(where + ": an enumeration needs entries");
    }
    // Start inside the range, then take the initial value.
    sv.setUnits(sv.minimum);
    if (hasInitial) {
        double number = 0.0;
        // An enumeration takes an entry name or an index, so entries=a|b accepts value=b and
        // value=1 alike. A number outside the range is not an error; setText clamps it.
        const bool isEntry = std::find(sv.entries.begin(), sv.entries.end(), initial) != sv.entries.end();
        if (sv.kind != StateVariable::Kind::String && !isEntry && !StateVariable::readNumber(initial, number)) {
            throw SimError(where + ": value '" + initial + "' does not fit the type");
        }
        // The result cannot serve as the error check: it is also false when the initial value
        // equals the start value, such as value=0 with min=0.
        sv.setText(initial);
    }
    variables_.emplace(path, std::move(sv));
}

// Null when the path is not listed. Map nodes do not move, so the pointer stays valid while
// further variables are added.
StateVariable* SvTable::find(const std::string& path)
{
    const auto it = variables_.find(path);
    return it == variables_.end() ? nullptr : &it->second;
}

const StateVariable* SvTable::find(const std::string& path) const
{
    const auto it = variables_.find(path);
    return it == variables_.end() ? nullptr : &it->second;
}

// Unlike a repeated line in a data file, a path that already exists is overwritten. The reference
// is to the copy held in the table.
StateVariable& SvTable::add(const std::string& path, const StateVariable& variable)
{
    return variables_[path] = variable;
}

} // namespace kx9sim
