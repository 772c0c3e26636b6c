/*
 * Implements an ordered list that holds one reference for each entry, so an object added twice is
 * retained twice. Adding takes the reference and removing gives it back, unless the caller asks to
 * keep it. Null objects are ignored and out-of-range indexes do no harm to the list, which lets
 * callers pass both without checking first.
 */
#include "framework/CCArray.h"

#include <algorithm>
#include <cstdarg>
#include <utility>

NS_CC_BEGIN

CCArray* CCArray::create()
{
    auto* array = new CCArray();
    array->autorelease();
    return array;
}

CCArray* CCArray::createWithCapacity(unsigned int capacity)
{
    CCArray* array = create();
    array->initWithCapacity(capacity);
    return array;
}

CCArray* CCArray::createWithObject(CCObject* object)
{
    CCArray* array = create();
    array->addObject(object);
    return array;
}

CCArray* CCArray::create(CCObject* object, ...)
{
    CCArray* array = create();
    va_list args;
    va_start(args, object);
    // The null that ends the list is what stops this loop; without it va_arg would read past the
    // arguments.
    for (CCObject* next = object; next != nullptr; next = va_arg(args, CCObject*))
        array->addObject(next);
    va_end(args);
    return array;
}

CCArray* CCArray::createWithArray(CCArray* other)
{
    CCArray* array = create();
    array->addObjectsFromArray(other);
    return array;
}

bool CCArray::initWithCapacity(unsigned int capacity)
{
    // Reserves room only; count() stays as it was.
    m_objects.reserve(capacity);
    return true;
}

CCArray::~CCArray()
{
    removeAllObjects();
}

unsigned int CCArray::indexOfObject(const CCObject* object) const
{
    // Compares pointers, not contents, and finds the first entry when an object is in the list
    // more than once.
    const auto it = std::find(m_objects.begin(), m_objects.end(), object);
    return it == m_objects.end() ? CC_INVALID_INDEX : static_cast<unsigned int>(it - m_objects.begin());
}

void CCArray::addObject(CCObject* object)
{
    if (!object)
        return;
    object->retain();
    m_objects.push_back(object);
}

void CCArray::addObjectsFromArray(const CCArray* other)
{
    if (!other)
        return;
    // A copy first: other may be this array.
    const std::vector<CCObject*> items = other->m_objects;
    for (CCObject* object : items)
        addObject(object);
}

void CCArray::insertObject(CCObject* object, unsigned int index)
{
    if (!object)
        return;
    object->retain();
    // An index past the end appends: index 10 in a list of 3 becomes 3.
    const std::size_t at = std::min<std::size_t>(index, m_objects.size());
    m_objects.insert(m_objects.begin() + static_cast<std::ptrdiff_t>(at), object);
}

void CCArray::replaceObjectAtIndex(unsigned int index, CCObject* object)
{
    if (!object || index >= m_objects.size())
        return;
    // Retained before the old object is released, so that replacing an object with itself cannot
    // destroy it in between.
    object->retain();
    CCObject* old = m_objects[index];
    m_objects[index] = object;
    old->release();
}

void CCArray::removeObject(CCObject* object, bool releaseObject)
{
    const unsigned int index = indexOfObject(object);
    if (index != CC_INVALID_INDEX)
        removeObjectAtIndex(index, releaseObject);
}

void CCArray::removeObjectAtIndex(unsigned int index, bool releaseObject)
{
    if (index >= m_objects.size())
        return;
    CCObject* object = m_objects[index];
    // The entry leaves the list before the release, since a destructor run by the release may use
    // this array.
    m_objects.erase(m_objects.begin() + index);
    // With false the array's reference is not given back; it passes to the caller, who must
    // release it.
    if (releaseObject)
        object->release();
}

void CCArray::removeLastObject(bool releaseObject)
{
    if (!m_objects.empty())
        removeObjectAtIndex(count() - 1, releaseObject);
}

void CCArray::removeAllObjects()
{
    // Releasing may run destructors that touch this array: detach first.
    std::vector<CCObject*> items;
    items.swap(m_objects);
    for (CCObject* object : items)
        object->release();
}

void CCArray::exchangeObjectAtIndex(unsigned int index1, unsigned int index2)
{
    if (index1 < m_objects.size() && index2 < m_objects.size())
        std::swap(m_objects[index1], m_objects[index2]);
}

void CCArray::sortStable(const std::function<bool(const CCObject*, const CCObject*)>& less)
{
    // less must be a strict ordering, false for equal objects, as std::stable_sort requires.
    std::stable_sort(m_objects.begin(), m_objects.end(), less);
}

NS_CC_END
