/*
 * Maps integer keys to objects, holding one reference per entry from setObject until the entry is
 * replaced or removed. Elements are walked in ascending key order with firstElement and
 * nextElement.
 */
#include "framework/CCDictionary.h"

NS_CC_BEGIN

CCDictionary* CCDictionary::create()
{
    auto* dictionary = new CCDictionary();
    dictionary->autorelease();
    return dictionary;
}

CCDictionary::~CCDictionary()
{
    removeAllObjects();
}

void CCDictionary::setObject(CCObject* object, std::intptr_t key)
{
    // Null is ignored and leaves an existing entry in place.
    if (!object)
        return;
    // Retained before the old object is released, so storing the same object again cannot destroy
    // it.
    object->retain();
    auto it = m_elements.find(key);
    if (it == m_elements.end()) {
        m_elements.emplace(key, std::make_unique<CCDictElement>(key, object));
        return;
    }
    CCObject* old = it->second->getObject();
    it->second->setObject(object);
    old->release();
}

CCObject* CCDictionary::objectForKey(std::intptr_t key) const
{
    const auto it = m_elements.find(key);
    return it == m_elements.end() ? nullptr : it->second->getObject();
}

void CCDictionary::removeObjectForKey(std::intptr_t key)
{
    auto it = m_elements.find(key);
    if (it == m_elements.end())
        return;
    CCObject* object = it->second->getObject();
    // Erased before the release, whose destructor call may come back to this dictionary.
    m_elements.erase(it);
    object->release();
}

void CCDictionary::removeAllObjects()
{
    // Emptied first for the same reason.
    auto elements = std::move(m_elements);
    m_elements.clear();
    for (auto& entry : elements)
        entry.second->getObject()->release();
}

CCDictElement* CCDictionary::firstElement() const
{
    return m_elements.empty() ? nullptr : m_elements.begin()->second.get();
}

CCDictElement* CCDictionary::nextElement(const CCDictElement* element) const
{
    if (!element)
        return nullptr;
    // Searches by key: after 5 in {2, 5, 9} comes 9. The element must still exist, so fetch the
    // next before removing it.
    const auto it = m_elements.upper_bound(element->getIntKey());
    return it == m_elements.end() ? nullptr : it->second.get();
}

NS_CC_END
