/*
 * Keeps a layer's touch and key registrations in step with its time on stage. The enabled flags
 * record what is wanted; the setters act on them at once while the node is running, and otherwise
 * onEnter does so later. onExit unregisters but leaves the flags alone, so a layer that enters
 * again is registered again.
 */
#include "framework/CCLayer.h"

#include "framework/CCDirector.h"
#include "framework/CCKeypadDispatcher.h"
#include "framework/CCTouchDispatcher.h"

#include <typeinfo>

NS_CC_BEGIN

CCLayer* CCLayer::create()
{
    return ccCreate<CCLayer>([](CCLayer* object) { return object->init(); });
}

CCLayer::CCLayer()
{
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

// Unregistering happens in the delegate bases' destructors.
CCLayer::~CCLayer() = default;

bool CCLayer::init()
{
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

// Called by setTouchEnabled and onEnter. An override must register in a way that
// removeDelegate(this) on the touch dispatcher can undo, since that is how this class unregisters.
void CCLayer::registerWithTouchDispatcher()
{
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, m_nTouchPriority, true);
}

void CCLayer::setTouchEnabled(bool enabled)
{
    if (m_bTouchEnabled == enabled)
        return;
    m_bTouchEnabled = enabled;
    if (!m_bRunning)
        return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
}

void CCLayer::setTouchPriority(int priority)
{
    if (m_nTouchPriority == priority)
        return;
    m_nTouchPriority = priority;
    // Switched off and on because setTouchEnabled(true) alone would return early. Off stage this
    // only flips the flag and back, and onEnter uses the new priority.
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void CCLayer::setKeypadEnabled(bool enabled)
{
    if (m_bKeypadEnabled == enabled)
        return;
    m_bKeypadEnabled = enabled;
    if (!m_bRunning)
        return;
    CCKeypadDispatcher* keypad = CCDirector::sharedDirector()->getKeypadDispatcher();
    if (enabled)
        keypad->addDelegate(this);
    else
        keypad->removeDelegate(this);
}

void CCLayer::onEnter()
{
    // Registered before the base call, so the layer can already receive input while
    // CCNode::onEnter runs.
    if (m_bTouchEnabled)
        registerWithTouchDispatcher();
    if (m_bKeypadEnabled)
        CCDirector::sharedDirector()->getKeypadDispatcher()->addDelegate(this);
    CCNode::onEnter();
}

void CCLayer::onExit()
{
    if (m_bTouchEnabled)
        CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    if (m_bKeypadEnabled)
        CCDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(this);
    CCNode::onExit();
}

bool CCLayer::drawsThroughBackendOnly() const
{
    return typeid(*this) == typeid(CCLayer);
}

NS_CC_END
