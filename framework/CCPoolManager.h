#pragma once

// The stack of autorelease pools; autorelease goes to the top one. The
// director drains the top pool at the end of every frame.
//
// Threads: main thread only.

#include "framework/CCPlatformMacros.h"

#include <memory>
#include <vector>

NS_CC_BEGIN

class CCAutoreleasePool;
class CCObject;

class CCPoolManager {
public:
    static CCPoolManager* sharedPoolManager();
    // Drains and drops every pool (tests, end of the program).
    static void purgePoolManager();

    CCPoolManager(const CCPoolManager&) = delete;
    CCPoolManager& operator=(const CCPoolManager&) = delete;
    ~CCPoolManager();

    // A nested pool for a scope that makes many temporary objects.
    void push();
    // Drains the top pool; the bottom pool stays and is only drained.
    void pop();
    void addObject(CCObject* object);
    CCAutoreleasePool* getCurReleasePool();

private:
    CCPoolManager();

    std::vector<std::unique_ptr<CCAutoreleasePool>> m_pools;
};

NS_CC_END
