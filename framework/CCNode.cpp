/*
 * Keeps a tree of nodes and drives what follows from its shape: placement, drawing order, entering
 * and leaving the running scene, and the timers and actions aimed at a node. Adding or removing a
 * child sets its parent link and passes the running state down through onEnter, onExit and
 * cleanup. The transform setters raise dirty flags, and the matrices and the child order are
 * worked out when a visit or a conversion next needs them. Passes that run life-cycle callbacks
 * over all children walk a retained snapshot and recheck each parent, because those callbacks may
 * change the tree.
 */
#include "framework/CCNode.h"

#include "framework/CCAction.h"
#include "framework/CCActionManager.h"
#include "framework/CCArray.h"
#include "framework/CCDirector.h"
#include "framework/CCRGBAProtocol.h"
#include "framework/CCRenderBackend.h"
#include "framework/CCScheduler.h"
#include "framework/CCTouch.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>
#include <vector>

NS_CC_BEGIN

namespace {

// One counter for all parents. addChild and reorderChild each take the next value, so a later call
// sorts behind earlier ones of equal z.
unsigned int g_orderOfArrival = 1;

// The children at one moment, each retained, so that callbacks that change
// the tree cannot pull a node out from under the loop.
class ChildrenSnapshot {
public:
    explicit ChildrenSnapshot(CCArray* children)
    {
        // A node that never had children passes null here, which gives an empty snapshot.
        if (!children)
            return;
        m_nodes.reserve(children->count());
        for (unsigned int i = 0; i < children->count(); ++i) {
            auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
            child->retain();
            m_nodes.push_back(child);
        }
    }
    ~ChildrenSnapshot()
    {
        for (CCNode* node : m_nodes)
            node->release();
    }
    ChildrenSnapshot(const ChildrenSnapshot&) = delete;
    ChildrenSnapshot& operator=(const ChildrenSnapshot&) = delete;

    const std::vector<CCNode*>& nodes() const { return m_nodes; }

private:
    std::vector<CCNode*> m_nodes;
};

// Called after the parent link has changed, on adding and on detaching alike, so that the refresh
// already sees the new parent, or none.
void refreshCascade(CCNode* child)
{
    // CCNode does not derive from CCRGBAProtocol, so only a dynamic cast can find it; a child
    // without the protocol is left alone.
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(child))
        rgba->refreshFromParent();
}

} // namespace

CCNode* CCNode::create()
{
    return ccCreate<CCNode>([](CCNode* object) { return object->init(); });
}

CCNode::CCNode()
{
    // Both managers are retained for the node's whole life, because the destructor still calls
    // them.
    CCDirector* director = CCDirector::sharedDirector();
    m_pScheduler = director->getScheduler();
    m_pScheduler->retain();
    m_pActionManager = director->getActionManager();
    m_pActionManager->retain();
}

CCNode::~CCNode()
{
    // Nothing may go on calling a destroyed target, so this comes before the managers are
    // released.
    m_pActionManager->removeAllActionsFromTarget(this);
    m_pScheduler->unscheduleAllForTarget(this);
    if (m_pChildren) {
        // A child that someone else retains outlives this node; its parent pointer must not be
        // left pointing here.
        for (unsigned int i = 0; i < m_pChildren->count(); ++i)
            static_cast<CCNode*>(m_pChildren->objectAtIndex(i))->m_pParent = nullptr;
        m_pChildren->release();
    }
    m_pActionManager->release();
    m_pScheduler->release();
}

bool CCNode::init()
{
    return true;
}

// --- Tree -------------------------------------------------------------------

void CCNode::addChild(CCNode* child)
{
    // The short overloads end in the three-argument one, filling in the z and tag the child
    // already has, so a z set before adding is kept.
    if (child)
        addChild(child, child->getZOrder(), child->getTag());
}

void CCNode::addChild(CCNode* child, int zOrder)
{
    if (child)
        addChild(child, zOrder, child->getTag());
}

void CCNode::addChild(CCNode* child, int zOrder, int tag)
{
    if (!child)
        return;
    // A node has one parent at most. To move it, remove it from the old parent first; otherwise
    // the call logs and changes nothing.
    if (child->m_pParent) {
        std::fprintf(stderr, "CCNode: addChild of a node that already has a parent; ignored\n");
        return;
    }
    // The walk starts at this node itself, so adding a node to itself is caught as well as adding
    // the root of its own tree. A cycle would make the walks up the parents endless.
    for (const CCNode* ancestor = this; ancestor; ancestor = ancestor->m_pParent) {
        if (ancestor == child) {
            std::fprintf(stderr, "CCNode: addChild would make a cycle; ignored\n");
            return;
        }
    }
    if (!m_pChildren)
        m_pChildren = new CCArray();
    // The child goes to the end of the array whatever its z; the flag has the next visit put it in
    // its place.
    m_bReorderChildDirty = true;
    m_pChildren->addObject(child);
    child->m_nZOrder = zOrder;
    child->setTag(tag);
    child->setParent(this);
    child->setOrderOfArrival(g_orderOfArrival++);
    refreshCascade(child);
    // Parent, z and tag are set by now, so the child's callbacks can rely on them. On a parent
    // that is not running, the child enters later, with the parent's own onEnter.
    if (m_bRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

CCNode* CCNode::getChildByTag(int tag)
{
    if (!m_pChildren)
        return nullptr;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        auto* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        // The first match in array order wins. Tags need not be unique, and sorting can change
        // which of two equal tags is found.
        if (child->m_nTag == tag)
            return child;
    }
    return nullptr;
}

CCArray* CCNode::getChildren()
{
    // Creates the empty array on demand, so that callers can loop over the result without a null
    // check.
    if (!m_pChildren)
        m_pChildren = new CCArray();
    return m_pChildren;
}

unsigned int CCNode::getChildrenCount() const
{
    return m_pChildren ? m_pChildren->count() : 0;
}

void CCNode::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void CCNode::removeFromParentAndCleanup(bool cleanup)
{
    if (m_pParent)
        m_pParent->removeChild(this, cleanup);
}

void CCNode::removeChild(CCNode* child)
{
    removeChild(child, true);
}

void CCNode::removeChild(CCNode* child, bool cleanup)
{
    // This also covers removeChildByTag with an unknown tag, which passes null.
    if (!child || child->m_pParent != this || !m_pChildren)
        return;
    // The array may hold the last reference; this one keeps the child alive through its callbacks
    // and the removal.
    child->retain();
    detachChild(child, cleanup);
    m_pChildren->removeObject(child);
    child->release();
}

void CCNode::detachChild(CCNode* child, bool cleanup)
{
    // The order matters: onExit and cleanup run while the child still has its parent, and only
    // then is the link cut. The caller takes the child out of the array.
    if (m_bRunning && child->isRunning())
        child->onExit();
    // Without cleanup, the child keeps its actions and schedules, paused by onExit, and they
    // resume if it is added to a running node again.
    if (cleanup)
        child->cleanup();
    child->setParent(nullptr);
    refreshCascade(child);
}

void CCNode::removeChildByTag(int tag)
{
    removeChildByTag(tag, true);
}

void CCNode::removeChildByTag(int tag, bool cleanup)
{
    removeChild(getChildByTag(tag), cleanup);
}

void CCNode::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!m_pChildren)
        return;
    ChildrenSnapshot snapshot(m_pChildren);
    for (CCNode* child : snapshot.nodes()) {
        // An earlier child's callback may already have removed this one or moved it to another
        // parent.
        if (child->m_pParent != this)
            continue;
        detachChild(child, cleanup);
        m_pChildren->removeObject(child);
    }
}

void CCNode::reorderChild(CCNode* child, int zOrder)
{
    if (!child || child->m_pParent != this)
        return;
    // Only marks the order as stale, so many changes of z in one frame cost a single sort. The new
    // arrival number is taken even when z stays the same, which moves the child behind its equals.
    m_bReorderChildDirty = true;
    child->setOrderOfArrival(g_orderOfArrival++);
    child->m_nZOrder = zOrder;
}

void CCNode::sortAllChildren()
{
    if (!m_bReorderChildDirty || !m_pChildren)
        return;
    // Sorts by z, then by arrival. Children given as z/arrival 0/5, -1/7 and 0/3 end up as -1/7,
    // 0/3, 0/5.
    m_pChildren->sortStable([](const CCObject* a, const CCObject* b) {
        const auto* na = static_cast<const CCNode*>(a);
        const auto* nb = static_cast<const CCNode*>(b);
        if (na->m_nZOrder != nb->m_nZOrder)
            return na->m_nZOrder < nb->m_nZOrder;
        return na->m_uOrderOfArrival < nb->m_uOrderOfArrival;
    });
    m_bReorderChildDirty = false;
}

// --- Properties ---------------------------------------------------------------

void CCNode::setZOrder(int zOrder)
{
    // With a parent, the change has to go through reorderChild, so that the parent knows its order
    // is stale. Without one, the value simply waits for addChild.
    if (m_pParent)
        m_pParent->reorderChild(this, zOrder);
    else
        m_nZOrder = zOrder;
}

void CCNode::setPosition(const CCPoint& position)
{
    m_obPosition = position;
    setDirty();
}

void CCNode::setAnchorPoint(const CCPoint& anchorPoint)
{
    m_obAnchorPoint = anchorPoint;
    // The anchor point is a fraction of the content size. For a size of 40 x 20, an anchor of
    // (0.5, 0.5) gives (20, 10) in points.
    m_obAnchorPointInPoints = CCPoint(m_obContentSize.width * anchorPoint.x, m_obContentSize.height * anchorPoint.y);
    setDirty();
}

void CCNode::setContentSize(const CCSize& size)
{
    m_obContentSize = size;
    // The fraction stays and the offset in points follows the new size, so this and setAnchorPoint
    // can be called in either order.
    m_obAnchorPointInPoints = CCPoint(size.width * m_obAnchorPoint.x, size.height * m_obAnchorPoint.y);
    setDirty();
}

void CCNode::ignoreAnchorPointForPosition(bool ignore)
{
    m_bIgnoreAnchorPointForPosition = ignore;
    setDirty();
}

void CCNode::setScale(float scale)
{
    m_fScaleX = m_fScaleY = scale;
    setDirty();
}

void CCNode::setScaleX(float scaleX)
{
    m_fScaleX = scaleX;
    setDirty();
}

void CCNode::setScaleY(float scaleY)
{
    m_fScaleY = scaleY;
    setDirty();
}

void CCNode::setRotation(float degrees)
{
    m_fRotation = degrees;
    setDirty();
}

// --- Life cycle ---------------------------------------------------------------

void CCNode::onEnter()
{
    // Running first, so that a child added by a child's onEnter enters too.
    m_bRunning = true;
    resumeSchedulerAndActions();
    ChildrenSnapshot snapshot(m_pChildren);
    // A child that was removed and added again by a sibling's callback has already entered through
    // addChild; the running check keeps it from entering twice.
    for (CCNode* child : snapshot.nodes())
        if (child->m_pParent == this && !child->isRunning())
            child->onEnter();
}

void CCNode::onEnterTransitionDidFinish()
{
    ChildrenSnapshot snapshot(m_pChildren);
    for (CCNode* child : snapshot.nodes())
        if (child->m_pParent == this)
            child->onEnterTransitionDidFinish();
}

void CCNode::onExit()
{
    pauseSchedulerAndActions();
    // Cleared before the children exit, so that a child added by one of their callbacks is not
    // entered on a node that is leaving.
    m_bRunning = false;
    ChildrenSnapshot snapshot(m_pChildren);
    for (CCNode* child : snapshot.nodes())
        if (child->m_pParent == this && child->isRunning())
            child->onExit();
}

void CCNode::cleanup()
{
    // Goes through the whole subtree whether or not it is running. Unlike the pause in onExit,
    // this drops the actions and schedules for good.
    stopAllActions();
    unscheduleAllSelectors();
    ChildrenSnapshot snapshot(m_pChildren);
    for (CCNode* child : snapshot.nodes())
        if (child->m_pParent == this)
            child->cleanup();
}

// --- Drawing -------------------------------------------------------------------

void CCNode::draw() {}

bool CCNode::drawsThroughBackendOnly() const
{
    // Compares the exact dynamic type, so a subclass gets false until it overrides this method
    // itself.
    return typeid(*this) == typeid(CCNode);
}

void CCNode::visit()
{
    // Returns before pushMatrix, so that each push keeps its matching pop.
    if (!m_bVisible)
        return;
    CCRenderBackend* backend = CCDirector::sharedDirector()->getRenderBackend();
    backend->pushMatrix();
    backend->multiplyMatrix(nodeToParentTransform());

    // The index is shared by both loops. With sorted z values -2, -1, 0, 3 the first loop draws
    // indices 0 and 1 and stops at 2, the node draws itself, and the second loop goes on from 2.
    unsigned int i = 0;
    if (m_pChildren) {
        // The early break below is right only for a sorted array.
        sortAllChildren();
        for (; i < m_pChildren->count(); ++i) {
            auto* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
            if (child->m_nZOrder >= 0)
                break;
            child->visit();
        }
    }
    if (drawsThroughBackendOnly()) {
        draw();
    } else {
        backend->beginCustomDraw();
        draw();
        backend->endCustomDraw();
    }
    if (m_pChildren) {
        for (; i < m_pChildren->count(); ++i)
            static_cast<CCNode*>(m_pChildren->objectAtIndex(i))->visit();
    }
    backend->popMatrix();
}

CCRect CCNode::boundingBox()
{
    // Only the node's own content size counts; children that reach beyond it are not included.
    const CCRect rect(0.f, 0.f, m_obContentSize.width, m_obContentSize.height);
    return CCRectApplyAffineTransform(rect, nodeToParentTransform());
}

// --- Transforms ----------------------------------------------------------------

CCAffineTransform CCNode::nodeToParentTransform()
{
    if (!m_bTransformDirty)
        return m_sTransform;
    float x = m_obPosition.x;
    float y = m_obPosition.y;
    // Moves the pivot by the anchor offset, so that an unscaled, unrotated box has its lower-left
    // corner at the position.
    if (m_bIgnoreAnchorPointForPosition) {
        x += m_obAnchorPointInPoints.x;
        y += m_obAnchorPointInPoints.y;
    }
    float cosine = 1.f, sine = 0.f;
    if (m_fRotation != 0.f) {
        // Positive degrees turn clockwise.
        const float radians = -CC_DEGREES_TO_RADIANS(m_fRotation);
        cosine = std::cos(radians);
        sine = std::sin(radians);
    }
    const float a = cosine * m_fScaleX;
    const float b = sine * m_fScaleX;
    const float c = -sine * m_fScaleY;
    const float d = cosine * m_fScaleY;
    const CCPoint& ap = m_obAnchorPointInPoints;
    // The translation is chosen so that the anchor point lands on (x, y). With position (100, 50),
    // anchor offset (20, 10), scale 2 and no rotation, it is (100 - 40, 50 - 20) = (60, 30), and
    // the anchor maps to (60 + 40, 30 + 20) = (100, 50).
    m_sTransform = CCAffineTransformMake(a, b, c, d, x - (a * ap.x + c * ap.y), y - (b * ap.x + d * ap.y));
    m_bTransformDirty = false;
    return m_sTransform;
}

CCAffineTransform CCNode::parentToNodeTransform()
{
    // The inverse has its own flag, because nodeToParentTransform may have cleared the other one
    // without the inverse being rebuilt.
    if (m_bInverseDirty) {
        m_sInverse = CCAffineTransformInvert(nodeToParentTransform());
        m_bInverseDirty = false;
    }
    return m_sInverse;
}

CCAffineTransform CCNode::nodeToWorldTransform()
{
    // Applies the node's own transform first, then each ancestor's up to the root. The result is
    // not cached, since a moved ancestor does not mark its descendants dirty. A node at (10, 0)
    // under a root at (100, 50) has its origin at (110, 50).
    CCAffineTransform t = nodeToParentTransform();
    for (CCNode* p = m_pParent; p; p = p->m_pParent)
        t = CCAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

CCAffineTransform CCNode::worldToNodeTransform()
{
    return CCAffineTransformInvert(nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint)
{
    return CCPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint)
{
    return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpaceAR(const CCPoint& worldPoint)
{
    // Node space starts at the lower-left corner, so the anchor offset is taken off last; with an
    // offset of (20, 10), node point (25, 10) becomes (5, 0).
    return convertToNodeSpace(worldPoint) - m_obAnchorPointInPoints;
}

CCPoint CCNode::convertToWorldSpaceAR(const CCPoint& nodePoint)
{
    return convertToWorldSpace(nodePoint + m_obAnchorPointInPoints);
}

CCPoint CCNode::convertTouchToNodeSpace(CCTouch* touch)
{
    // A null touch gives the zero point, which the caller cannot tell from a real touch there.
    return touch ? convertToNodeSpace(touch->getLocation()) : CCPointZero;
}

CCPoint CCNode::convertTouchToNodeSpaceAR(CCTouch* touch)
{
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : CCPointZero;
}

// --- Actions -------------------------------------------------------------------

CCAction* CCNode::runAction(CCAction* action)
{
    // Added paused while the node is off stage; onEnter resumes it. The same pointer is returned
    // so that creation and start can be chained.
    m_pActionManager->addAction(action, this, !m_bRunning);
    return action;
}

void CCNode::stopAllActions()
{
    m_pActionManager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action)
{
    m_pActionManager->removeAction(action);
}

void CCNode::stopActionByTag(int tag)
{
    m_pActionManager->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int tag)
{
    return m_pActionManager->getActionByTag(tag, this);
}

unsigned int CCNode::numberOfRunningActions()
{
    return m_pActionManager->numberOfRunningActionsInTarget(this);
}

// --- Scheduling ----------------------------------------------------------------

void CCNode::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void CCNode::scheduleUpdateWithPriority(int priority)
{
    // As with actions, a schedule made before the node runs starts out paused and waits for
    // onEnter.
    m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void CCNode::unscheduleUpdate()
{
    m_pScheduler->unscheduleUpdateForTarget(this);
}

void CCNode::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0.f);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval)
{
    m_pScheduler->scheduleSelector(selector, this, interval, !m_bRunning);
}

void CCNode::unschedule(SEL_SCHEDULE selector)
{
    m_pScheduler->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors()
{
    m_pScheduler->unscheduleAllForTarget(this);
}

void CCNode::resumeSchedulerAndActions()
{
    // Acts on this node alone; onEnter and onExit carry the change down to the children.
    m_pScheduler->resumeTarget(this);
    m_pActionManager->resumeTarget(this);
}

void CCNode::pauseSchedulerAndActions()
{
    m_pScheduler->pauseTarget(this);
    m_pActionManager->pauseTarget(this);
}

NS_CC_END
