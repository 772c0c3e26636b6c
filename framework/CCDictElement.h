#pragma once

// One entry of a CCDictionary: an integer key and its retained object.
//
// Threads: main thread only.

#include "framework/CCPlatformMacros.h"

#include <cstdint>

NS_CC_BEGIN

class CCObject;

class CCDictElement {
public:
    CCDictElement(std::intptr_t key, CCObject* object) : m_key(key), m_object(object) {}

    std::intptr_t getIntKey() const { return m_key; }
    CCObject* getObject() const { return m_object; }
    void setObject(CCObject* object) { m_object = object; }

private:
    std::intptr_t m_key;
    CCObject* m_object;
};

NS_CC_END
