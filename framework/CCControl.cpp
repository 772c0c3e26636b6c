/*
 * Provides the base of touch controls: state flags, touch registration and a table that links
 * events to handlers. Event masks are split into single bits, and the table keeps one list of
 * invocations for each bit. Adding, removing and sending all walk the bits from lowest to highest.
 * The table owns a reference to each invocation, given back on removal or in the destructor.
 */
#include "framework/CCControl.h"

#include "framework/CCDirector.h"
#include "framework/CCTouch.h"
#include "framework/CCTouchDispatcher.h"

#include <typeinfo>

USING_NS_CC;

NS_CC_EXT_BEGIN

namespace {
constexpr unsigned int kEventBits = 32;
}

CCControl* CCControl::create()
{
    return ccCreate<CCControl>([](CCControl* control) { return control->init(); });
}

CCControl::CCControl()
{
    m_cascadeColorEnabled = true;
    m_cascadeOpacityEnabled = true;
}

CCControl::~CCControl()
{
    for (auto& entry : m_dispatchTable)
        for (CCInvocation* invocation : entry.second)
            invocation->release();
}

bool CCControl::init()
{
    if (!CCLayerRGBA::init())
        return false;
    m_eState = CCControlStateNormal;
    m_bEnabled = true;
    m_bSelected = false;
    m_bHighlighted = false;
    setTouchPriority(1);
    setTouchEnabled(true);
    return true;
}

void CCControl::registerWithTouchDispatcher()
{
    // The last argument makes the dispatcher swallow touches this control claims, so they do not
    // reach delegates after it.
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

void CCControl::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
    m_eState = enabled ? CCControlStateNormal : CCControlStateDisabled;
    needsLayout();
}

void CCControl::setSelected(bool selected)
{
    m_bSelected = selected;
    needsLayout();
}

void CCControl::setHighlighted(bool highlighted)
{
    m_bHighlighted = highlighted;
    needsLayout();
}

bool CCControl::hasVisibleParents() const
{
    // Starts at the parent: the control's own visibility is not considered, and a control without
    // a parent gives true.
    for (const CCNode* parent = getParent(); parent; parent = parent->getParent())
        if (!parent->isVisible())
            return false;
    return true;
}

// Does nothing here; the setters for enabled, selected and highlighted call it after each change.
void CCControl::needsLayout() {}

void CCControl::addTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                    CCControlEvent controlEvents)
{
    for (unsigned int bit = 0; bit < kEventBits; ++bit) {
        const CCControlEvent event = 1u << bit;
        // A mask of 5 registers the handler twice, under 1 and under 4, with a separate invocation
        // for each. Nothing looks for duplicates, so a handler added twice for an event is called
        // twice.
        if (!(controlEvents & event))
            continue;
        auto* invocation = new CCInvocation(target, action, event);
        m_dispatchTable[event].push_back(invocation);
    }
}

void CCControl::removeTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                       CCControlEvent controlEvents)
{
    for (unsigned int bit = 0; bit < kEventBits; ++bit) {
        const CCControlEvent event = 1u << bit;
        const auto found = m_dispatchTable.find(event);
        if (!(controlEvents & event) || found == m_dispatchTable.end())
            continue;
        std::vector<CCInvocation*> kept;
        for (CCInvocation* invocation : found->second) {
            // A null target or action matches any, so passing null for both removes all
            // registrations of the given events.
            const bool matches = (!target && !action) || ((!target || invocation->getTarget() == target) &&
                                                          (!action || invocation->getAction() == action));
            if (matches)
                invocation->release();
            else
                kept.push_back(invocation);
        }
        found->second = std::move(kept);
    }
}

void CCControl::sendActionsForControlEvents(CCControlEvent controlEvents)
{
    retain();  // a handler may drop the last other reference
    for (unsigned int bit = 0; bit < kEventBits; ++bit) {
        const CCControlEvent event = 1u << bit;
        const auto found = m_dispatchTable.find(event);
        if (!(controlEvents & event) || found == m_dispatchTable.end())
            continue;
        // A copy, so that handlers may change the registrations.
        std::vector<CCInvocation*> invocations = found->second;
        // A handler may remove registrations and so release the table's references; these extra
        // ones keep the copied invocations alive. One removed during this event is therefore still
        // called, while one added for it waits until the event is sent again.
        for (CCInvocation* invocation : invocations)
            invocation->retain();
        for (CCInvocation* invocation : invocations) {
            invocation->invoke(this);
            invocation->release();
        }
    }
    // This may destroy the control, so no member may be used after it.
    release();
}

CCPoint CCControl::getTouchLocation(CCTouch* touch)
{
    // Gives the position in the control's own space, unlike isTouchInside, which works in the
    // parent's.
    return convertToNodeSpace(touch->getLocation());
}

bool CCControl::isTouchInside(CCTouch* touch)
{
    CCPoint location = touch->getLocation();
    // boundingBox is in the parent's coordinates, so the touch must be converted to them before
    // the comparison. Without a parent the location is used unchanged.
    if (CCNode* parent = getParent())
        location = parent->convertToNodeSpace(location);
    return boundingBox().containsPoint(location);
}

bool CCControl::drawsThroughBackendOnly() const
{
    // Compares the exact type, so an object of a derived class gives false unless its class
    // overrides the answer.
    return typeid(*this) == typeid(CCControl);
}

NS_CC_EXT_END
