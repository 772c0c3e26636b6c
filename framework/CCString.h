#pragma once

// A reference-counted text.
//
// Threads: main thread only.

#include "framework/CCObject.h"

#include <string>

NS_CC_BEGIN

class CCString : public CCObject {
public:
    CCString() = default;
    explicit CCString(std::string text) : m_sString(std::move(text)) {}

    static CCString* create(const std::string& text);
    static CCString* createWithFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    const char* getCString() const { return m_sString.c_str(); }
    unsigned int length() const { return static_cast<unsigned int>(m_sString.size()); }
    int compare(const char* text) const { return m_sString.compare(text ? text : ""); }
    bool isEqual(const CCObject* other) const;

    // Leading number of the text, 0 when there is none.
    int intValue() const;
    float floatValue() const;
    double doubleValue() const;
    // "0", "false" and the empty text are false.
    bool boolValue() const;

    std::string m_sString;
};

NS_CC_END
