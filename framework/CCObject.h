#pragma once

// The reference-counted base of every framework object.
//
// A new object holds one reference. retain/release move the count; the
// object deletes itself when it reaches zero. autorelease hands one reference
// to the current autorelease pool, which the director drains once per frame,
// so an object created with create() and not retained by anyone is freed at
// the end of the frame.
//
// Threads: main thread only (the count is not atomic).

#include "framework/CCPlatformMacros.h"

NS_CC_BEGIN

class CCNode;

class CCObject {
public:
    CCObject() = default;
    CCObject(const CCObject&) = delete;
    CCObject& operator=(const CCObject&) = delete;
    virtual ~CCObject();

    void retain() { ++m_uReference; }
    void release();
    CCObject* autorelease();

    unsigned int retainCount() const { return m_uReference; }
    bool isSingleReference() const { return m_uReference == 1; }

    // Called by the scheduler for targets scheduled with scheduleUpdate.
    virtual void update(float dt) { (void)dt; }

protected:
    unsigned int m_uReference = 1;
};

// The two-phase creation: a new T, then init(T*); on success the object is
// handed to the autorelease pool, on failure it is deleted and null returned.
template <typename T, typename Init>
T* ccCreate(Init&& init)
{
    T* object = new T();
    if (init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Member selectors the framework calls back.
typedef void (CCObject::*SEL_SCHEDULE)(float);
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode*);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);

#define schedule_selector(_SELECTOR) (static_cast<cocos2d::SEL_SCHEDULE>(&_SELECTOR))
#define callfunc_selector(_SELECTOR) (static_cast<cocos2d::SEL_CallFunc>(&_SELECTOR))
#define callfuncN_selector(_SELECTOR) (static_cast<cocos2d::SEL_CallFuncN>(&_SELECTOR))
#define menu_selector(_SELECTOR) (static_cast<cocos2d::SEL_MenuHandler>(&_SELECTOR))

NS_CC_END
