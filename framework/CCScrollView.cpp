/*
 * Shows part of a container node through a fixed view rectangle and lets the user move it. The
 * container's position is the whole scroll state, and offset methods read it directly, so a
 * container must be set before they are used. Drags go from ccTouchMoved straight to
 * setContentOffset, which places the container and calls notifyScrolled. When a touch ends,
 * relocateContainer may start a tagged move action instead, and a per-frame timer,
 * performedAnimatedScroll, then does the notifying until the action is gone.
 */
#include "framework/CCScrollView.h"

#include "framework/CCDirector.h"
#include "framework/CCEGLView.h"
#include "framework/CCMoveTo.h"
#include "framework/CCRenderBackend.h"
#include "framework/CCTouch.h"
#include "framework/CCTouchDispatcher.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

USING_NS_CC;

NS_CC_EXT_BEGIN

namespace {

constexpr float kAnimatedScrollDuration = 0.15f;
// A touch counts as a drag once it has travelled this far (points).
constexpr float kDragThreshold = 7.f;

// With a view 100 wide and content 60 wide, low is 40 and high is 0: any value is first cut to 0
// or less, then raised to 40.
float clampAxis(float value, float low, float high)
{
    // With content smaller than the view low > high: low wins.
    return std::max(low, std::min(high, value));
}

} // namespace

CCScrollView* CCScrollView::create()
{
    return ccCreate<CCScrollView>([](CCScrollView* view) { return view->init(); });
}

CCScrollView* CCScrollView::create(CCSize size, CCNode* container)
{
    return ccCreate<CCScrollView>([&](CCScrollView* view) { return view->initWithViewSize(size, container); });
}

CCScrollView::CCScrollView() = default;
CCScrollView::~CCScrollView() = default;

bool CCScrollView::init()
{
    return initWithViewSize(CCSize(200.f, 200.f), nullptr);
}

bool CCScrollView::initWithViewSize(CCSize size, CCNode* container)
{
    if (!CCLayer::init())
        return false;
    if (!container) {
        container = CCLayer::create();
        container->setContentSize(CCSizeZero);
    }
    setContainer(container);
    setViewSize(size);
    m_eDirection = kCCScrollViewDirectionBoth;
    m_bBounceable = true;
    m_bClippingToBounds = true;
    m_bDragging = false;
    m_bTouchMoved = false;
    setTouchEnabled(true);
    return true;
}

void CCScrollView::setContainer(CCNode* container)
{
    // Ignoring null keeps an existing container in place. Ignoring the same node matters too: it
    // would otherwise be removed with cleanup just before being added again.
    if (!container || container == m_pContainer)
        return;
    if (m_pContainer)
        CCLayer::removeChild(m_pContainer, true);
    m_pContainer = container;
    m_pContainer->ignoreAnchorPointForPosition(false);
    m_pContainer->setAnchorPoint(CCPointZero);
    m_pContainer->setPosition(CCPointZero);
    CCLayer::addChild(m_pContainer, 0, m_pContainer->getTag());
}

void CCScrollView::setViewSize(CCSize size)
{
    m_tViewSize = size;
    // Calls the base version on purpose: this class's setContentSize would resize the container.
    // The offset is left alone, even if it is outside the range that the new size allows.
    CCNode::setContentSize(size);
}

const CCSize& CCScrollView::getContentSize() const
{
    // Until a container exists, the node's own size is the answer.
    return m_pContainer ? m_pContainer->getContentSize() : m_obContentSize;
}

void CCScrollView::setContentSize(const CCSize& size)
{
    if (m_pContainer)
        m_pContainer->setContentSize(size);
}

CCRect CCScrollView::getViewRect()
{
    // For a rotated view this is the upright rectangle around its corners, so clipping and hit
    // tests cover more than the rotated shape itself.
    return CCRectApplyAffineTransform(CCRect(0.f, 0.f, m_tViewSize.width, m_tViewSize.height),
                                      nodeToWorldTransform());
}

void CCScrollView::addChild(CCNode* child, int zOrder, int tag)
{
    if (!child)
        return;
    // The container itself has to go under the scroll view; other children are redirected into it,
    // so they scroll along.
    if (child == m_pContainer || !m_pContainer)
        CCLayer::addChild(child, zOrder, tag);
    else
        m_pContainer->addChild(child, zOrder, tag);
}

// --- Offsets ----------------------------------------------------------------------

CCPoint CCScrollView::minContainerOffset()
{
    // The content size is unscaled, so the container's scale is applied here. A view of 200 with
    // content of 500 gives -300 at scale 1 and -800 at scale 2.
    const CCSize& content = getContentSize();
    return CCPoint(m_tViewSize.width - content.width * m_pContainer->getScaleX(),
                   m_tViewSize.height - content.height * m_pContainer->getScaleY());
}

CCPoint CCScrollView::maxContainerOffset()
{
    return CCPointZero;
}

CCPoint CCScrollView::clampedOffset(CCPoint offset)
{
    const CCPoint low = minContainerOffset();
    const CCPoint high = maxContainerOffset();
    return CCPoint(clampAxis(offset.x, low.x, high.x), clampAxis(offset.y, low.y, high.y));
}

CCPoint CCScrollView::getContentOffset()
{
    return m_pContainer->getPosition();
}

void CCScrollView::setContentOffset(CCPoint offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedScrollDuration);
        return;
    }
    // The latest request wins over a running animation.
    m_pContainer->stopActionByTag(kScrollActionTag);
    if (!m_bBounceable)
        offset = clampedOffset(offset);
    m_pContainer->setPosition(offset);
    notifyScrolled();
}

void CCScrollView::setContentOffsetInDuration(CCPoint offset, float duration)
{
    // Stopping the old move first keeps two moves from pulling at the container at once. The timer
    // may already be scheduled from that move, which does no harm.
    m_pContainer->stopActionByTag(kScrollActionTag);
    CCAction* move = CCMoveTo::create(duration, offset);
    move->setTag(kScrollActionTag);
    m_pContainer->runAction(move);
    schedule(schedule_selector(CCScrollView::performedAnimatedScroll));
}

bool CCScrollView::isScrollAnimating()
{
    return m_pContainer->getActionByTag(kScrollActionTag) != nullptr;
}

void CCScrollView::performedAnimatedScroll(float)
{
    // Actions run before timers, so the frame that ends the move still reports it.
    if (!isScrollAnimating())
        unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    // Notifying comes last so that a delegate may start another animated change from its callback:
    // that schedules the timer again, after the unschedule above rather than before it. An
    // animation stopped by a touch also gets one final report here.
    notifyScrolled();
}

void CCScrollView::notifyScrolled()
{
    if (m_pDelegate)
        m_pDelegate->scrollViewDidScroll(this);
}

// Does nothing when the offset is already allowed, so no needless action or notification results.
// With a view of 200 and content of 500, an offset of 40 goes to 0, -350 goes to -300, and -120
// stays.
void CCScrollView::relocateContainer(bool animated)
{
    const CCPoint current = getContentOffset();
    const CCPoint wanted = clampedOffset(current);
    if (!wanted.equals(current))
        setContentOffset(wanted, animated);
}

// Compares world-space rectangles only: the node's visible flag and its place in the tree are not
// looked at.
bool CCScrollView::isNodeVisible(CCNode* node)
{
    if (!node)
        return false;
    const CCRect viewRect = getViewRect();
    const CCRect nodeRect = CCRectApplyAffineTransform(
        CCRect(0.f, 0.f, node->getContentSize().width, node->getContentSize().height), node->nodeToWorldTransform());
    return viewRect.intersectsRect(nodeRect);
}

// --- Drawing ----------------------------------------------------------------------

void CCScrollView::visit()
{
    if (!m_bVisible)
        return;
    if (!m_bClippingToBounds) {
        CCLayer::visit();
        return;
    }
    CCDirector* director = CCDirector::sharedDirector();
    CCRenderBackend* backend = director->getRenderBackend();
    const CCRect world = getViewRect();
    CCEGLView* view = director->getOpenGLView();
    // Each push must be matched by the pop below, which is why the early returns come before it.
    // Without a window view, the world rectangle is used unconverted.
    backend->pushScissor(view ? view->scissorRectInPixels(world) : world);
    CCLayer::visit();
    backend->popScissor();
}

bool CCScrollView::drawsThroughBackendOnly() const
{
    // Holds for this exact class only. A subclass may draw in its own way, so it gets false unless
    // it overrides this.
    return typeid(*this) == typeid(CCScrollView);
}

// --- Touch ------------------------------------------------------------------------

void CCScrollView::onExit()
{
    // Leaving the stage drops the touch registration and with it the claim.
    m_pTouch = nullptr;
    m_bDragging = false;
    CCLayer::onExit();
}

void CCScrollView::registerWithTouchDispatcher()
{
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), false);
}

bool CCScrollView::ccTouchBegan(CCTouch* touch, CCEvent*)
{
    // One touch at a time: while m_pTouch is set, further touches are refused. Ending, cancelling
    // or leaving the stage frees it.
    if (m_pTouch || !isVisible())
        return false;
    for (const CCNode* parent = getParent(); parent; parent = parent->getParent())
        if (!parent->isVisible())
            return false;
    if (!getViewRect().containsPoint(touch->getLocation()))
        return false;
    m_pTouch = touch;
    m_pContainer->stopActionByTag(kScrollActionTag);
    // Points are taken in the scroll view's space, not the container's, because the container
    // moves with the drag and would cancel out the movement. The start stays fixed for the
    // threshold test, while m_tTouchPoint follows the finger.
    m_tTouchStart = m_tTouchPoint = convertTouchToNodeSpace(touch);
    m_bDragging = true;
    m_bTouchMoved = false;
    return true;
}

void CCScrollView::ccTouchMoved(CCTouch* touch, CCEvent*)
{
    if (touch != m_pTouch || !m_bDragging)
        return;
    const CCPoint point = convertTouchToNodeSpace(touch);
    if (!m_bTouchMoved) {
        // Travel counts in both directions, whatever the scroll direction. For a touch starting at
        // y 100, a move to 105 is ignored and leaves m_tTouchPoint at 100; a move to 110 then
        // scrolls by the full 10, and a further one to 112 by 2.
        const CCPoint travelled = point - m_tTouchStart;
        if (std::hypot(travelled.x, travelled.y) < kDragThreshold)
            return;
        m_bTouchMoved = true;
    }
    CCPoint distance = point - m_tTouchPoint;
    m_tTouchPoint = point;
    if (m_eDirection == kCCScrollViewDirectionVertical)
        distance.x = 0.f;
    else if (m_eDirection == kCCScrollViewDirectionHorizontal)
        distance.y = 0.f;
    else if (m_eDirection == kCCScrollViewDirectionNone)
        return;
    setContentOffset(getContentOffset() + distance, false);
}

void CCScrollView::ccTouchEnded(CCTouch* touch, CCEvent*)
{
    if (touch != m_pTouch)
        return;
    // The claim is dropped before springing back, so a delegate called from there sees no drag in
    // progress. m_bTouchMoved keeps its value until the next touch begins, so it still tells a
    // drag from a tap.
    m_pTouch = nullptr;
    m_bDragging = false;
    relocateContainer(true);
}

void CCScrollView::ccTouchCancelled(CCTouch* touch, CCEvent*)
{
    if (touch != m_pTouch)
        return;
    m_pTouch = nullptr;
    m_bDragging = false;
    relocateContainer(true);
}

NS_CC_EXT_END
