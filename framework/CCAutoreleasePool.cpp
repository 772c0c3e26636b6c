/*
 * Holds references until clear gives them back; an object added several times is released as many
 * times.
 */
#include "framework/CCAutoreleasePool.h"

#include "framework/CCObject.h"

#include <algorithm>

NS_CC_BEGIN

CCAutoreleasePool::~CCAutoreleasePool()
{
    // Destructors may autorelease again; drain until nothing is left.
    while (!m_objects.empty())
        clear();
}

void CCAutoreleasePool::addObject(CCObject* object)
{
    if (object)
        m_objects.push_back(object);
}

void CCAutoreleasePool::clear()
{
    std::vector<CCObject*> draining;
    // Emptied before the releases, so that objects added by destructors go to a fresh list and do
    // not disturb the loop.
    draining.swap(m_objects);
    for (CCObject* object : draining)
        object->release();
}

bool CCAutoreleasePool::contains(const CCObject* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

NS_CC_END
