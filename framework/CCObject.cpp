/*
 * Ends an object's life at its last release, logs a release that comes after that, and lets
 * autorelease leave the final release to a pool.
 */
#include "framework/CCObject.h"

#include "framework/CCPoolManager.h"

#include <cstdio>

NS_CC_BEGIN

CCObject::~CCObject() = default;

void CCObject::release()
{
    if (m_uReference == 0) {
        std::fprintf(stderr, "CCObject: release of an object that has no reference left\n");
        return;
    }
    if (--m_uReference == 0)
        delete this;
}

CCObject* CCObject::autorelease()
{
    CCPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

NS_CC_END
