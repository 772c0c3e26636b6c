/*
 * Owns the single pool manager, made on first use, and its stack of pools. There is at least one
 * pool until the purge, so the top can be used without a check.
 */
#include "framework/CCPoolManager.h"

#include "framework/CCAutoreleasePool.h"

NS_CC_BEGIN

namespace {
std::unique_ptr<CCPoolManager> g_poolManager;
}

CCPoolManager* CCPoolManager::sharedPoolManager()
{
    if (!g_poolManager)
        g_poolManager.reset(new CCPoolManager());
    return g_poolManager.get();
}

void CCPoolManager::purgePoolManager()
{
    if (!g_poolManager)
        return;
    // Drain while still installed: destructors that autorelease must reach
    // this manager, not a new one.
    auto& pools = g_poolManager->m_pools;
    // Destructors run by clear may autorelease more objects, so each pool is cleared until it
    // stays empty before it is dropped.
    while (pools.size() > 1 || pools.back()->size() > 0) {
        while (pools.back()->size() > 0)
            pools.back()->clear();
        if (pools.size() > 1)
            pools.pop_back();
    }
    g_poolManager.reset();
}

CCPoolManager::CCPoolManager()
{
    m_pools.push_back(std::make_unique<CCAutoreleasePool>());
}

CCPoolManager::~CCPoolManager() = default;

void CCPoolManager::push()
{
    m_pools.push_back(std::make_unique<CCAutoreleasePool>());
}

void CCPoolManager::pop()
{
    // Cleared while still on the stack, so getCurReleasePool remains valid for destructors that
    // run now.
    m_pools.back()->clear();
    if (m_pools.size() > 1)
        m_pools.pop_back();
}

void CCPoolManager::addObject(CCObject* object)
{
    m_pools.back()->addObject(object);
}

CCAutoreleasePool* CCPoolManager::getCurReleasePool()
{
    return m_pools.back().get();
}

NS_CC_END
