#pragma once

// A list of references to give back at once (see CCObject::autorelease).
//
// Threads: main thread only.

#include "framework/CCPlatformMacros.h"

#include <vector>

NS_CC_BEGIN

class CCObject;

class CCAutoreleasePool {
public:
    CCAutoreleasePool() = default;
    CCAutoreleasePool(const CCAutoreleasePool&) = delete;
    CCAutoreleasePool& operator=(const CCAutoreleasePool&) = delete;
    ~CCAutoreleasePool();

    void addObject(CCObject* object);
    // Releases every reference held. Objects autoreleased while the pool
    // drains (by destructors) stay for the next drain.
    void clear();
    bool contains(const CCObject* object) const;
    std::size_t size() const { return m_objects.size(); }

private:
    std::vector<CCObject*> m_objects;
};

NS_CC_END
