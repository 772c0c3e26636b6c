#pragma once

// A map from integer keys to retained objects, iterated in ascending key order.
//
// Threads: main thread only.

#include "framework/CCDictElement.h"
#include "framework/CCObject.h"

#include <cstdint>
#include <map>
#include <memory>

NS_CC_BEGIN


class CCDictionary : public CCObject {
public:
    static CCDictionary* create();
    ~CCDictionary() override;

    unsigned int count() const { return static_cast<unsigned int>(m_elements.size()); }
    // Replaces (and releases) an object already stored under the key.
    void setObject(CCObject* object, std::intptr_t key);
    CCObject* objectForKey(std::intptr_t key) const;
    void removeObjectForKey(std::intptr_t key);
    void removeAllObjects();

    CCDictElement* firstElement() const;
    CCDictElement* nextElement(const CCDictElement* element) const;

private:
    std::map<std::intptr_t, std::unique_ptr<CCDictElement>> m_elements;
};

// Iterates a CCDictionary: CCDictElement* el; CCDICT_FOREACH(dict, el) { ... }
// The current element may be removed inside the loop.
#define CCDICT_FOREACH(__dict__, __el__) \
    for (cocos2d::CCDictElement* __el__##_next = \
             ((__el__ = (__dict__) ? (__dict__)->firstElement() : nullptr), \
              __el__ ? (__dict__)->nextElement(__el__) : nullptr); \
         __el__ != nullptr; \
         __el__ = __el__##_next, __el__##_next = __el__ ? (__dict__)->nextElement(__el__) : nullptr)

NS_CC_END
