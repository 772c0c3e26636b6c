#pragma once

// The scene-graph node: a tree of retained children, a transform
// (position, anchor point, scale, rotation), visibility, and the node's
// schedules and actions.
//
// Transform: a node's (0,0)..(w,h) box is scaled and rotated around its
// anchor point, and the anchor point is placed at the position; when the
// anchor is ignored for the position, the box's lower-left corner is placed
// there instead (scale and rotation still pivot on the anchor). Rotation is
// in degrees, clockwise.
//
// Drawing: visit draws the children with negative z first, then the node's
// own draw(), then the rest; children are ordered by z and, for equal z, by
// the order in which they were added or last re-ordered. An invisible node
// skips its whole subtree.
//
// Life cycle: onEnter when the node joins the running scene (timers and
// actions resume, they are paused while off stage), onExit when it leaves,
// cleanup (on removal with cleanup) stops its actions and schedules and
// those of its subtree.
//
// Threads: main thread only.

#include "framework/CCAffineTransform.h"
#include "framework/CCGeometry.h"
#include "framework/CCObject.h"

NS_CC_BEGIN

class CCAction;
class CCActionManager;
class CCArray;
class CCScheduler;
class CCTouch;

enum { kCCNodeTagInvalid = -1 };

class CCNode : public CCObject {
public:
    static CCNode* create();
    CCNode();
    ~CCNode() override;
    virtual bool init();

    // --- Tree ------------------------------------------------------------
    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    virtual CCNode* getChildByTag(int tag);
    // Never null; sorted by z only after a visit (or sortAllChildren).
    virtual CCArray* getChildren();
    unsigned int getChildrenCount() const;
    virtual void setParent(CCNode* parent) { m_pParent = parent; }
    CCNode* getParent() const { return m_pParent; }

    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(CCNode* child);
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeChildByTag(int tag);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Sets the child's z and puts it last among the children of equal z.
    virtual void reorderChild(CCNode* child, int zOrder);
    virtual void sortAllChildren();

    // --- Properties ------------------------------------------------------
    // Re-sorts among the parent's children (see reorderChild).
    virtual void setZOrder(int zOrder);
    virtual int getZOrder() const { return m_nZOrder; }
    virtual void setTag(int tag) { m_nTag = tag; }
    virtual int getTag() const { return m_nTag; }
    virtual void setUserData(void* data) { m_pUserData = data; }
    virtual void* getUserData() const { return m_pUserData; }

    virtual void setPosition(const CCPoint& position);
    void setPosition(float x, float y) { setPosition(CCPoint(x, y)); }
    virtual const CCPoint& getPosition() const { return m_obPosition; }
    void setPositionX(float x) { setPosition(CCPoint(x, m_obPosition.y)); }
    void setPositionY(float y) { setPosition(CCPoint(m_obPosition.x, y)); }
    float getPositionX() const { return m_obPosition.x; }
    float getPositionY() const { return m_obPosition.y; }

    virtual void setAnchorPoint(const CCPoint& anchorPoint);
    virtual const CCPoint& getAnchorPoint() const { return m_obAnchorPoint; }
    virtual const CCPoint& getAnchorPointInPoints() const { return m_obAnchorPointInPoints; }
    virtual void setContentSize(const CCSize& size);
    virtual const CCSize& getContentSize() const { return m_obContentSize; }
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return m_bIgnoreAnchorPointForPosition; }

    // getScale is meaningful only when both scales are equal.
    virtual void setScale(float scale);
    virtual float getScale() const { return m_fScaleX; }
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return m_fScaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return m_fScaleY; }
    virtual void setRotation(float degrees);
    virtual float getRotation() const { return m_fRotation; }

    virtual void setVisible(bool visible) { m_bVisible = visible; }
    virtual bool isVisible() const { return m_bVisible; }
    virtual bool isRunning() const { return m_bRunning; }

    unsigned int getOrderOfArrival() const { return m_uOrderOfArrival; }
    void setOrderOfArrival(unsigned int order) { m_uOrderOfArrival = order; }

    // --- Life cycle ------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void cleanup();

    // --- Drawing ---------------------------------------------------------
    virtual void draw();
    virtual void visit();
    // True only for framework classes whose draw() draws with the backend's
    // quads and primitives alone; draw() of any other class runs between
    // beginCustomDraw/endCustomDraw, so that the OpenGL state it sets through
    // the backend stays within its own part of the frame.
    virtual bool drawsThroughBackendOnly() const;

    // (0,0,w,h) transformed into the parent's space.
    CCRect boundingBox();

    // --- Transforms ------------------------------------------------------
    virtual CCAffineTransform nodeToParentTransform();
    virtual CCAffineTransform parentToNodeTransform();
    virtual CCAffineTransform nodeToWorldTransform();
    virtual CCAffineTransform worldToNodeTransform();
    CCPoint convertToNodeSpace(const CCPoint& worldPoint);
    CCPoint convertToWorldSpace(const CCPoint& nodePoint);
    // The same, measured from the anchor point.
    CCPoint convertToNodeSpaceAR(const CCPoint& worldPoint);
    CCPoint convertToWorldSpaceAR(const CCPoint& nodePoint);
    CCPoint convertTouchToNodeSpace(CCTouch* touch);
    CCPoint convertTouchToNodeSpaceAR(CCTouch* touch);

    // --- Actions ---------------------------------------------------------
    CCAction* runAction(CCAction* action);
    void stopAllActions();
    void stopAction(CCAction* action);
    void stopActionByTag(int tag);
    CCAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    // --- Scheduling ------------------------------------------------------
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Every frame.
    void schedule(SEL_SCHEDULE selector);
    // At most once per frame, about every interval seconds.
    void schedule(SEL_SCHEDULE selector, float interval);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    void resumeSchedulerAndActions();
    void pauseSchedulerAndActions();

    CCScheduler* getScheduler() const { return m_pScheduler; }
    CCActionManager* getActionManager() const { return m_pActionManager; }

protected:
    void setDirty() { m_bTransformDirty = m_bInverseDirty = true; }
    void detachChild(CCNode* child, bool cleanup);

    float m_fRotation = 0.f;
    float m_fScaleX = 1.f;
    float m_fScaleY = 1.f;
    CCPoint m_obPosition;
    CCPoint m_obAnchorPoint;
    CCPoint m_obAnchorPointInPoints;
    CCSize m_obContentSize;
    CCAffineTransform m_sTransform = CCAffineTransformIdentity;
    CCAffineTransform m_sInverse = CCAffineTransformIdentity;
    bool m_bTransformDirty = true;
    bool m_bInverseDirty = true;

    int m_nZOrder = 0;
    unsigned int m_uOrderOfArrival = 0;
    int m_nTag = kCCNodeTagInvalid;
    void* m_pUserData = nullptr;

    CCArray* m_pChildren = nullptr;
    CCNode* m_pParent = nullptr;
    bool m_bReorderChildDirty = false;

    bool m_bVisible = true;
    bool m_bRunning = false;
    bool m_bIgnoreAnchorPointForPosition = false;

    CCScheduler* m_pScheduler = nullptr;
    CCActionManager* m_pActionManager = nullptr;
};

NS_CC_END
