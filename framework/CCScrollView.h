#pragma once

// A window of viewSize onto a larger container node that the user drags.
//
// The container is a child whose anchor point is forced to (0, 0) and
// honoured; its position is the content offset. The scroll view's own
// content size is the view size, while getContentSize/setContentSize read and
// write the container's. addChild puts nodes into the container.
//
// Offsets: the container may sit between minContainerOffset (view − content,
// per axis) and maxContainerOffset (0, 0); when the content is smaller than
// the view the minimum wins, so the content hangs from the top. Without
// bouncing, offsets are clamped; with it, a drag may pass the ends and the
// content springs back (animated) when the touch ends. An animated offset
// change takes 0.15 s (a CCMoveTo on the container); a direct change stops a
// running one. The delegate hears scrollViewDidScroll after every change, in
// every frame of an animation.
//
// Drawing is clipped (unless turned off) to the view rectangle in world space,
// as a scissor in window pixels, nested inside any outer scissor.
//
// Touch: registered (while on stage) as a targeted delegate at priority 0
// that does not swallow: a touch that begins inside the view rectangle of a
// visible scroll view with visible ancestors is claimed; moves drag the
// content along the scroll direction once the touch has travelled 7 points.
//
// Threads: main thread only.

#include "framework/CCLayer.h"
#include "framework/CCScrollViewDelegate.h"

NS_CC_EXT_BEGIN

enum CCScrollViewDirection {
    kCCScrollViewDirectionNone = -1,
    kCCScrollViewDirectionHorizontal = 0,
    kCCScrollViewDirectionVertical,
    kCCScrollViewDirectionBoth
};

class CCScrollView : public cocos2d::CCLayer {
public:
    static CCScrollView* create();
    static CCScrollView* create(cocos2d::CCSize size, cocos2d::CCNode* container = nullptr);

    CCScrollView();
    ~CCScrollView() override;
    bool init() override;
    // A null container makes an empty one.
    virtual bool initWithViewSize(cocos2d::CCSize size, cocos2d::CCNode* container = nullptr);

    virtual void setContentOffset(cocos2d::CCPoint offset, bool animated = false);
    virtual void setContentOffsetInDuration(cocos2d::CCPoint offset, float duration);
    cocos2d::CCPoint getContentOffset();
    cocos2d::CCPoint minContainerOffset();
    cocos2d::CCPoint maxContainerOffset();
    // Whether an animated offset change is running.
    bool isScrollAnimating();

    cocos2d::CCNode* getContainer() const { return m_pContainer; }
    // Replaces the container (anchor (0,0), honoured, at offset 0).
    virtual void setContainer(cocos2d::CCNode* container);

    const cocos2d::CCSize& getViewSize() const { return m_tViewSize; }
    virtual void setViewSize(cocos2d::CCSize size);
    const cocos2d::CCSize& getContentSize() const override;
    void setContentSize(const cocos2d::CCSize& size) override;
    // The view rectangle in world space.
    cocos2d::CCRect getViewRect();

    CCScrollViewDirection getDirection() const { return m_eDirection; }
    virtual void setDirection(CCScrollViewDirection direction) { m_eDirection = direction; }
    bool isBounceable() const { return m_bBounceable; }
    void setBounceable(bool bounceable) { m_bBounceable = bounceable; }
    bool isClippingToBounds() const { return m_bClippingToBounds; }
    void setClippingToBounds(bool clipping) { m_bClippingToBounds = clipping; }
    CCScrollViewDelegate* getDelegate() const { return m_pDelegate; }
    // Not retained.
    void setDelegate(CCScrollViewDelegate* delegate) { m_pDelegate = delegate; }

    bool isDragging() const { return m_bDragging; }
    bool isTouchMoved() const { return m_bTouchMoved; }
    // Whether a node (in the container) overlaps the view.
    bool isNodeVisible(cocos2d::CCNode* node);

    using cocos2d::CCLayer::addChild;
    void addChild(cocos2d::CCNode* child, int zOrder, int tag) override;

    void visit() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    bool drawsThroughBackendOnly() const override;

protected:
    enum { kScrollActionTag = 0x5C011 };

    // Tells the delegate; every offset change ends here.
    void notifyScrolled();
    // Springs back into the allowed offsets (animated) when outside them.
    void relocateContainer(bool animated);
    void performedAnimatedScroll(float dt);
    cocos2d::CCPoint clampedOffset(cocos2d::CCPoint offset);

    cocos2d::CCNode* m_pContainer = nullptr;  // a child
    cocos2d::CCSize m_tViewSize;
    CCScrollViewDirection m_eDirection = kCCScrollViewDirectionBoth;
    CCScrollViewDelegate* m_pDelegate = nullptr;
    bool m_bBounceable = true;
    bool m_bClippingToBounds = true;
    bool m_bDragging = false;
    bool m_bTouchMoved = false;
    cocos2d::CCTouch* m_pTouch = nullptr;  // the claimed touch, not retained
    cocos2d::CCPoint m_tTouchPoint;        // last point, in this node's space
    cocos2d::CCPoint m_tTouchStart;
};

NS_CC_EXT_END
