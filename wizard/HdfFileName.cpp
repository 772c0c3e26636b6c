#include "wizard/HdfFileName.h"

#include <cstddef>

namespace {

const char kEnding[] = ".hdf";
constexpr std::size_t kEndingLength = sizeof(kEnding) - 1;
constexpr int kVersionFields = 5;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isNamePartChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '-' ||
           c == '+' || c == '.';
}

// Where the version starts and ends in a name. The start is npos when fewer than
// five '_' precede the ending; the walk back never passes the name's start.
struct VersionSpan {
    std::size_t separator; // the '_' before the first version number, or npos
    std::size_t end;       // the position of the last ".hdf", or the name's length
};

VersionSpan findVersion(const std::string& name)
{
    std::size_t end = name.rfind(kEnding);
    if (end == std::string::npos)
        end = name.size();
    std::size_t pos = end;
    for (int step = 0; step < kVersionFields; ++step) {
        if (pos == 0)
            return {std::string::npos, end};
        pos = name.rfind('_', pos - 1);
        if (pos == std::string::npos)
            return {std::string::npos, end};
    }
    return {pos, end};
}

// The name parts before the version: one or more runs of name-part characters,
// each closed by one or more '_', at least three runs.
bool isNamePartsPrefix(const std::string& name, std::size_t length)
{
    int parts = 0;
    std::size_t i = 0;
    while (i < length) {
        const std::size_t partStart = i;
        while (i < length && isNamePartChar(name[i]))
            ++i;
        if (i == partStart || i == length || name[i] != '_')
            return false;
        while (i < length && name[i] == '_')
            ++i;
        ++parts;
    }
    return parts >= 3;
}

// A version field read the way a leading decimal integer is read (blanks, a sign,
// then digits; no digits reads as 0), kept as a digit text so that no length of
// number can overflow.
struct FieldValue {
    bool negative = false;
    std::string digits; // without leading zeros; empty for 0
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

FieldValue readField(const std::string& text, std::size_t begin, std::size_t end)
{
    FieldValue value;
    std::size_t i = begin;
    while (i < end && isBlank(text[i]))
        ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        value.negative = text[i] == '-';
        ++i;
    }
    while (i < end && text[i] == '0')
        ++i;
    const std::size_t digitsStart = i;
    while (i < end && isDigit(text[i]))
        ++i;
    value.digits = text.substr(digitsStart, i - digitsStart);
    if (value.digits.empty())
        value.negative = false;
    return value;
}

int compareMagnitudes(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int compareFields(const FieldValue& a, const FieldValue& b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int magnitude = compareMagnitudes(a.digits, b.digits);
    return a.negative ? -magnitude : magnitude;
}

// Field bounds of the index-th '_'-separated field; a missing field is empty.
void fieldBounds(const std::string& text, int index, std::size_t& begin, std::size_t& end)
{
    begin = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t sep = text.find('_', begin);
        if (sep == std::string::npos) {
            begin = end = text.size();
            return;
        }
        begin = sep + 1;
    }
    end = text.find('_', begin);
    if (end == std::string::npos)
        end = text.size();
}

} // namespace

bool isEquipmentFileName(const std::string& name)
{
    if (name.size() <= kEndingLength ||
        name.compare(name.size() - kEndingLength, kEndingLength, kEnding) != 0)
        return false;
    const std::size_t stem = name.size() - kEndingLength;

    // The version fields hold no '_', so the last five '_'-separated fields before
    // the ending are the version, and the name parts end at the '_' before them.
    std::size_t fieldEnd = stem;
    for (int field = 0; field < kVersionFields; ++field) {
        std::size_t fieldStart = fieldEnd;
        while (fieldStart > 0 && isDigit(name[fieldStart - 1]))
            --fieldStart;
        if (fieldStart == fieldEnd || fieldStart == 0 || name[fieldStart - 1] != '_')
            return false;
        fieldEnd = fieldStart - 1;
    }
    // fieldEnd is now the '_' that closes the last name part.
    return isNamePartsPrefix(name, fieldEnd + 1);
}

std::string hdfBaseName(const std::string& name)
{
    const VersionSpan span = findVersion(name);
    if (span.separator == std::string::npos)
        return {};
    return name.substr(0, span.separator);
}

std::string hdfVersion(const std::string& name)
{
    const VersionSpan span = findVersion(name);
    const std::size_t begin = span.separator == std::string::npos ? 0 : span.separator + 1;
    return name.substr(begin, span.end - begin);
}

int compareHdfVersions(const std::string& a, const std::string& b)
{
    if (a == b)
        return 0;
    for (int field = 0; field < kVersionFields; ++field) {
        std::size_t aBegin, aEnd, bBegin, bEnd;
        fieldBounds(a, field, aBegin, aEnd);
        fieldBounds(b, field, bBegin, bEnd);
        const int order = compareFields(readField(a, aBegin, aEnd), readField(b, bBegin, bEnd));
        if (order != 0)
            return order;
    }
    return 0;
}
