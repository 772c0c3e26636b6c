#pragma once

// What every label offers: its text as UTF-8. Buttons set their titles
// through it, whatever kind of label they were given.
//
// This is a real polymorphic base: code may test a node for it with
// dynamic_cast.
//
// Threads: main thread only.

#include "framework/CCPlatformMacros.h"

NS_CC_BEGIN

class CCLabelProtocol {
public:
    virtual ~CCLabelProtocol() = default;
    virtual void setString(const char* text) = 0;
    virtual const char* getString() const = 0;
};

NS_CC_END
