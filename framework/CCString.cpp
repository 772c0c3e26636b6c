/*
 * Builds autoreleased texts, plain or printf-formatted, and reads numbers from them with the C
 * library parsers, which skip leading white space and stop at the first character that does not
 * fit.
 */
#include "framework/CCString.h"

#include <algorithm>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

NS_CC_BEGIN

CCString* CCString::create(const std::string& text)
{
    auto* string = new CCString(text);
    string->autorelease();
    return string;
}

CCString* CCString::createWithFormat(const char* format, ...)
{
    std::string text;
    if (format) {
        va_list args;
        va_start(args, format);
        va_list copy;
        // The measuring pass uses up its argument list, so it works on a copy and leaves args for
        // the real pass.
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        // An empty result or a format error (negative length) leaves the text empty.
        if (length > 0) {
            std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
            std::vsnprintf(buffer.data(), buffer.size(), format, args);
            text.assign(buffer.data(), static_cast<std::size_t>(length));
        }
        va_end(args);
    }
    return create(text);
}

bool CCString::isEqual(const CCObject* other) const
{
    // Null and objects of another class both cast to null and compare unequal.
    const auto* string = dynamic_cast<const CCString*>(other);
    return string && string->m_sString == m_sString;
}

int CCString::intValue() const
{
    const long long value = std::strtoll(m_sString.c_str(), nullptr, 10);
    // Out-of-range numbers saturate: "3000000000" gives 2147483647.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float CCString::floatValue() const
{
    return std::strtof(m_sString.c_str(), nullptr);
}

double CCString::doubleValue() const
{
    return std::strtod(m_sString.c_str(), nullptr);
}

bool CCString::boolValue() const
{
    return !(m_sString.empty() || m_sString == "0" || m_sString == "false");
}

NS_CC_END
