/*
 * Declares an array that owns a reference to each of its entries, and a macro to walk through it.
 * The create functions return autoreleased arrays, so a caller that keeps one must retain it.
 * Lookups hand out plain pointers without an extra reference; these stay valid only as long as the
 * array or someone else holds the object.
 */
#pragma once

// An ordered list of retained objects.
//
// Threads: main thread only.

#include "framework/CCObject.h"

#include <functional>
#include <vector>

NS_CC_BEGIN

class CCArray : public CCObject {
public:
    static CCArray* create();
    static CCArray* createWithCapacity(unsigned int capacity);
    static CCArray* createWithObject(CCObject* object);
    // A null-terminated list of objects.
    static CCArray* create(CCObject* object, ...);
    // Copies the list, not the objects: both arrays then hold their own references to the same
    // objects.
    static CCArray* createWithArray(CCArray* other);

    bool init() { return true; }
    bool initWithCapacity(unsigned int capacity);

    ~CCArray() override;

    unsigned int count() const { return static_cast<unsigned int>(m_objects.size()); }
    unsigned int capacity() const { return static_cast<unsigned int>(m_objects.capacity()); }
    // An index past the end gives null, which also ends CCARRAY_FOREACH.
    CCObject* objectAtIndex(unsigned int index) const { return index < m_objects.size() ? m_objects[index] : nullptr; }
    CCObject* lastObject() const { return m_objects.empty() ? nullptr : m_objects.back(); }
    // CC_INVALID_INDEX when absent.
    unsigned int indexOfObject(const CCObject* object) const;
    bool containsObject(const CCObject* object) const { return indexOfObject(object) != CC_INVALID_INDEX; }

    void addObject(CCObject* object);
    void addObjectsFromArray(const CCArray* other);
    void insertObject(CCObject* object, unsigned int index);
    void replaceObjectAtIndex(unsigned int index, CCObject* object);
    void removeObject(CCObject* object, bool releaseObject = true);
    // Pass false for releaseObject to take over the array's reference instead of dropping it.
    void removeObjectAtIndex(unsigned int index, bool releaseObject = true);
    void removeLastObject(bool releaseObject = true);
    void removeAllObjects();
    void exchangeObjectAtIndex(unsigned int index1, unsigned int index2);

    // Stable sort (equal elements keep their order).
    void sortStable(const std::function<bool(const CCObject*, const CCObject*)>& less);

private:
    // Holds no null entries, because the methods that add or replace refuse them; callers may take
    // a null from objectAtIndex as out of range.
    std::vector<CCObject*> m_objects;
};

// Iterates a CCArray: CCObject* obj; CCARRAY_FOREACH(array, obj) { ... }
// The array must not change inside the loop.
#define CCARRAY_FOREACH(__array__, __object__) \
    if ((__array__) != nullptr) \
        for (unsigned int __idx_##__object__ = 0; \
             __idx_##__object__ < (__array__)->count() && \
             ((__object__ = (__array__)->objectAtIndex(__idx_##__object__)) != nullptr); \
             ++__idx_##__object__)

NS_CC_END
