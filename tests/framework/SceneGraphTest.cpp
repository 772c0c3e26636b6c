/*
 * Checks node behaviour of the cocos2d-x style scene graph: transforms, space conversion, draw
 * order, tree edits, life-cycle calls, reference counts and opacity cascade. Apart from the
 * rectangle test, each test first makes a HeadlessStage, builds nodes by hand and often hangs them
 * under stage.scene(). Checks on drawing run a tick first and then read the quads recorded by the
 * backend, because quads exist only once a frame has been drawn. A tick also drains the
 * autorelease pool, so raw pointers kept across one stay valid only while a parent or a retain
 * holds the object.
 */
#include "HeadlessStage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

USING_NS_CC;
using kx9test::HeadlessStage;

namespace {

// Compares with a tolerance of 1e-3 because positions that went through sine, cosine and float
// matrix products are rarely exact. The text is printed on failure and names the table row, since
// the reported line is the one in this helper.
void expectPoint(const CCPoint& actual, const CCPoint& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// Origin and size are checked separately; the origin goes through expectPoint with its own suffix
// so that a failure tells a misplaced box from a wrongly sized one.
void expectRect(const CCRect& actual, const CCRect& expected, const std::string& what)
{
    expectPoint(actual.origin, expected.origin, what + " origin");
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f) << what;
}

// One row of the transform table: the node's settings, then the results they must give. The local
// point is measured from the node's lower left corner, before scale and rotation.
struct TransformCase {
    const char* name;
    CCPoint anchor;
    bool ignoreAnchor;
    CCPoint position;
    CCSize size;
    float scaleX, scaleY, rotation;
    CCPoint local;     // a point in the node
    CCPoint inParent;  // where it lands in the parent
    CCRect bounds;     // boundingBox
};

TEST(SceneGraph, TransformsPlaceTheAnchorAtThePosition)
{
    HeadlessStage stage;
    // With anchor (0.5, 0.5) and size 40 by 20 the anchor lies at (20, 10), so position (100, 100)
    // puts the corner at (80, 90); scale 2 doubles that distance and gives (60, 80). At 90
    // degrees, (40, 10) is 20 to the right of the anchor and turns to 20 below it, (100, 80). With
    // the anchor ignored, the corner goes to the position but scaling still pivots on the anchor:
    // 0 + 20 - 2 × 20 = -20.
    const TransformCase cases[] = {
        {"node default", {0, 0}, false, {10, 20}, {100, 50}, 1, 1, 0, {0, 0}, {10, 20}, {10, 20, 100, 50}},
        {"centred", {0.5f, 0.5f}, false, {100, 100}, {40, 20}, 1, 1, 0, {0, 0}, {80, 90}, {80, 90, 40, 20}},
        {"anchor ignored", {0.5f, 0.5f}, true, {100, 100}, {40, 20}, 1, 1, 0, {0, 0}, {100, 100}, {100, 100, 40, 20}},
        {"scaled about anchor", {0.5f, 0.5f}, false, {100, 100}, {40, 20}, 2, 2, 0, {0, 0}, {60, 80}, {60, 80, 80, 40}},
        {"scale x and y", {0, 0}, false, {0, 0}, {10, 10}, 3, 0.5f, 0, {10, 10}, {30, 5}, {0, 0, 30, 5}},
        {"rotated clockwise", {0.5f, 0.5f}, false, {100, 100}, {40, 20}, 1, 1, 90, {40, 10}, {100, 80}, {90, 80, 20, 40}},
        {"rotated top", {0.5f, 0.5f}, false, {100, 100}, {40, 20}, 1, 1, 90, {20, 20}, {110, 100}, {90, 80, 20, 40}},
        {"ignored but pivots on anchor", {0.5f, 0.5f}, true, {0, 0}, {40, 20}, 2, 2, 0, {0, 0}, {-20, -10}, {-20, -10, 80, 40}},
        {"upside down", {1, 1}, false, {50, 50}, {10, 10}, 1, 1, 180, {10, 10}, {50, 50}, {50, 50, 10, 10}},
    };
    for (const auto& c : cases) {
        CCNode* node = CCNode::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->ignoreAnchorPointForPosition(c.ignoreAnchor);
        node->setPosition(c.position);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setRotation(c.rotation);
        expectPoint(CCPointApplyAffineTransform(c.local, node->nodeToParentTransform()), c.inParent, c.name);
        // The bounding box is the upright box around the transformed node, in parent space. That
        // is why a quarter turn swaps the size from 40 by 20 to 20 by 40.
        expectRect(node->boundingBox(), c.bounds, c.name);
    }
}

TEST(SceneGraph, DefaultAnchorsOfTheNodeKinds)
{
    HeadlessStage stage;
    struct Case {
        const char* name;
        CCNode* node;
        CCPoint anchor;
        bool ignored;
    };
    // The nodes are autoreleased and owned by nobody else. They can be read in the loop below
    // because no tick runs in this test to drain the pool.
    const Case cases[] = {
        {"node", CCNode::create(), {0, 0}, false},
        {"sprite", CCSprite::create(), {0.5f, 0.5f}, false},
        {"layer", CCLayer::create(), {0.5f, 0.5f}, true},
        {"colour layer", CCLayerColor::create(ccc4(1, 2, 3, 4)), {0.5f, 0.5f}, true},
        {"scene", CCScene::create(), {0.5f, 0.5f}, true},
    };
    for (const auto& c : cases) {
        expectPoint(c.node->getAnchorPoint(), c.anchor, c.name);
        EXPECT_EQ(c.node->isIgnoreAnchorPointForPosition(), c.ignored) << c.name;
    }
    // Layers and scenes cover the design area; a layer's position is its corner.
    CCLayer* layer = CCLayer::create();
    EXPECT_EQ(layer->getContentSize(), CCSize(1024, 768));
    layer->setPosition(CCPoint(10, 10));
    expectRect(layer->boundingBox(), CCRect(10, 10, 1024, 768), "layer");
    // The position stays (10, 10), but it now places the anchor, which lies 512 by 384 inside the
    // layer. The box therefore shifts left and down by half its size.
    layer->ignoreAnchorPointForPosition(false);
    expectRect(layer->boundingBox(), CCRect(10 - 512, 10 - 384, 1024, 768), "layer by its centre");
}

TEST(SceneGraph, ConvertingBetweenNodeAndWorldSpace)
{
    HeadlessStage stage;
    CCNode* parent = CCNode::create();
    parent->setPosition(CCPoint(100, 100));
    parent->setScale(2.f);
    CCNode* child = CCNode::create();
    child->setContentSize(CCSize(30, 10));
    child->setAnchorPoint(CCPoint(0.5f, 0.5f));
    child->setPosition(CCPoint(10, 20));
    parent->addChild(child);
    stage.scene()->addChild(parent);

    // The child's corner: anchor (15, 5) at (10, 20) in the parent → (-5, 15) → world 2×(-5,15)+(100,100).
    expectPoint(child->convertToWorldSpace(CCPoint(0, 0)), CCPoint(90, 130), "corner to world");
    expectPoint(child->convertToNodeSpace(CCPoint(90, 130)), CCPoint(0, 0), "corner from world");
    // The AR variants measure from the anchor instead of the corner. The anchor sits at the
    // child's position (10, 20) in the parent, which gives 2 × (10, 20) + (100, 100) = (120, 140).
    expectPoint(child->convertToWorldSpaceAR(CCPoint(0, 0)), CCPoint(120, 140), "anchor to world");
    expectPoint(child->convertToNodeSpaceAR(CCPoint(120, 140)), CCPoint(0, 0), "anchor from world");

    // Rotation and scale round-trip.
    parent->setRotation(30.f);
    // Scaling only x, together with two rotations, makes the order of the matrix products matter,
    // so an inverse built in the wrong order would miss the starting point.
    child->setScaleX(0.5f);
    child->setRotation(-75.f);
    // The last sample lies outside the child's 30 by 10 box, since conversion is not limited to
    // the content area.
    const CCPoint samples[] = {{0, 0}, {30, 10}, {-7.5f, 123.25f}};
    for (const auto& p : samples) {
        const CCPoint back = child->convertToNodeSpace(child->convertToWorldSpace(p));
        expectPoint(back, p, "round trip");
    }

    // A touch at window (90, 768 - 130) is the child's corner.
    struct Probe : CCLayer {
        CCPoint hit;
        // The conversion happens while the touch is being delivered, and the result is stored for
        // the test to read after the click. Returning false declines the touch, so the probe does
        // not claim the rest of the gesture.
        bool ccTouchBegan(CCTouch* touch, CCEvent*) override
        {
            hit = target->convertTouchToNodeSpace(touch);
            return false;
        }
        CCNode* target = nullptr;
    };
    // A local struct has no create() of its own, so the probe is made with new and init(). The
    // release after addChild gives up the test's reference, and the scene keeps the probe alive
    // for the final check.
    auto* probe = new Probe();
    probe->init();
    probe->target = child;
    // Undoes the round-trip settings so that the child's corner is back at world (90, 130). The
    // parent's scale of 2 was never changed.
    parent->setRotation(0.f);
    child->setScaleX(1.f);
    child->setRotation(0.f);
    probe->setTouchEnabled(true);
    stage.scene()->addChild(probe);
    probe->release();
    HeadlessStage::click(90, 768 - 130);
    expectPoint(probe->hit, CCPoint(0, 0), "touch in node space");
}

TEST(SceneGraph, RectanglesContainTheirEdges)
{
    const CCRect rect(10, 20, 30, 40);
    struct Case {
        CCPoint point;
        bool inside;
    };
    // The rectangle spans x 10 to 40 and y 20 to 60. The first row of points lies on its corners
    // or inside; the second steps 0.01 past the left, right, bottom and top edge in turn.
    const Case cases[] = {
        {{10, 20}, true}, {{40, 60}, true}, {{25, 40}, true},  {{10, 60}, true},
        {{9.99f, 30}, false}, {{40.01f, 30}, false}, {{25, 19.99f}, false}, {{25, 60.01f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rect.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    // Follows from both ends being inclusive: an empty rectangle still contains its own origin, as
    // 0 <= 0 <= 0 holds on both axes.
    EXPECT_TRUE(CCRect(0, 0, 0, 0).containsPoint(CCPoint(0, 0)));
}

// A layer of one colour whose red component names it in the recorded quads.
CCLayerColor* marker(GLubyte id, int width = 10)
{
    // The id must fit a byte, 0 to 255. The height is fixed at 10, which the expected vertices of
    // the transform test below rely on.
    return CCLayerColor::create(ccc4(id, 0, 0, 255), static_cast<float>(width), 10.f);
}

// Turns the recorded quads into a list of marker ids by reading the red of the bottom left vertex.
// The order of the list is the order of drawing, so call it after a tick.
std::vector<int> drawnIds()
{
    std::vector<int> ids;
    for (const auto& quad : HeadlessStage::backend()->quads())
        ids.push_back(quad.bl.colors.r);
    return ids;
}

TEST(SceneGraph, DrawOrderFollowsZThenInsertion)
{
    HeadlessStage stage;
    CCLayerColor* parent = marker(1);
    CCLayerColor* a = marker(10);
    CCLayerColor* b = marker(20);
    CCLayerColor* c = marker(30);
    CCLayerColor* d = marker(40);
    CCLayerColor* e = marker(50);
    parent->addChild(a, 0);
    parent->addChild(b, -1);  // before the parent's own quad
    parent->addChild(c, 0);
    parent->addChild(d, 1);
    // Added last but drawn first, because z is compared before insertion. Negative children come
    // before the parent's quad and the rest after it, giving 50, 20, 1, then 10 and 30 in
    // insertion order, then 40.
    parent->addChild(e, -5);
    stage.scene()->addChild(parent);

    HeadlessStage::tick();
    EXPECT_EQ(drawnIds(), (std::vector<int>{50, 20, 1, 10, 30, 40}));

    // Re-setting the same z moves a node last among its equals.
    a->setZOrder(0);
    HeadlessStage::tick();
    EXPECT_EQ(drawnIds(), (std::vector<int>{50, 20, 1, 30, 10, 40}));

    // An invisible node hides its whole subtree.
    c->addChild(marker(60));
    c->setVisible(false);
    // Joins b at z -1. As the node moved most recently it goes after b, so 40 follows 20 and both
    // now precede the parent's 1.
    d->setZOrder(-1);
    HeadlessStage::tick();
    EXPECT_EQ(drawnIds(), (std::vector<int>{50, 20, 40, 1, 10}));
    c->setVisible(true);
    HeadlessStage::tick();
    // Hiding did not cost c its place: 30 is again drawn before 10. Its child 60 comes directly
    // after it, because a subtree is finished before the next sibling starts.
    EXPECT_EQ(drawnIds(), (std::vector<int>{50, 20, 40, 1, 30, 60, 10}));
}

TEST(SceneGraph, ChildrenAreDrawnUnderTheirParentsTransforms)
{
    HeadlessStage stage;
    CCLayerColor* outer = marker(1, 100);
    outer->setPosition(CCPoint(100, 200));
    CCLayerColor* inner = marker(2, 20);
    inner->setPosition(CCPoint(5, 5));
    inner->setScale(2.f);
    outer->addChild(inner);
    stage.scene()->addChild(outer);
    HeadlessStage::tick();
    // The inner layer is 20 by 10, so its centre is (10, 5) from its corner and lands at (115,
    // 210) on the stage. Scale 2 makes the half size 20 by 10, which puts the corners at (95, 200)
    // and (135, 220).
    const auto quads = HeadlessStage::backend()->quads();
    // Stops the test on a wrong count, since quads[1] would otherwise be read out of range.
    ASSERT_EQ(quads.size(), 2u);
    // The inner layer ignores its anchor for the position but scales about its centre (20, 5).
    EXPECT_FLOAT_EQ(quads[1].bl.vertices.x, 100 + 5 + 10 - 20);
    EXPECT_FLOAT_EQ(quads[1].bl.vertices.y, 200 + 5 + 5 - 10);
    EXPECT_FLOAT_EQ(quads[1].tr.vertices.x, 100 + 5 + 10 + 20);
    EXPECT_FLOAT_EQ(quads[1].tr.vertices.y, 200 + 5 + 5 + 10);
}

TEST(SceneGraph, TreeOperationsAndTheirGuards)
{
    HeadlessStage stage;
    CCNode* root = CCNode::create();
    CCNode* a = CCNode::create();
    CCNode* b = CCNode::create();
    root->addChild(a, 0, 7);
    root->addChild(b, 3, 8);
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByTag(8), b);
    EXPECT_EQ(root->getChildByTag(9), nullptr);
    EXPECT_EQ(b->getZOrder(), 3);
    EXPECT_EQ(a->getParent(), root);

    // A node with a parent, or an ancestor, cannot be added again.
    CCNode* other = CCNode::create();
    other->addChild(a);
    EXPECT_EQ(a->getParent(), root);
    // Adding root below its own child would close a cycle, and a walk down the tree would never
    // end. The refusal shows in root still having no parent.
    a->addChild(root);
    EXPECT_EQ(root->getParent(), nullptr);
    a->addChild(a);
    EXPECT_EQ(a->getChildrenCount(), 0u);

    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    b->removeFromParent();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(b->getParent(), nullptr);
    // Null and an unknown tag must both be ignored. No expectation follows, so getting past these
    // two calls is the check.
    root->removeChild(nullptr);
    root->removeChildByTag(12345);
}

// Records its life-cycle calls into a shared log.
class LoggingNode : public CCNode {
public:
    // Builds the object by hand because CCNode::create() would return a plain CCNode. The
    // autorelease hands the reference to the pool, so the caller must add or retain the node
    // before a tick. The log is only borrowed and must outlive the calls made on the node.
    static LoggingNode* make(std::vector<std::string>* log, std::string name)
    {
        auto* node = new LoggingNode();
        node->m_log = log;
        node->m_name = std::move(name);
        node->autorelease();
        return node;
    }
    void onEnter() override
    {
        // Logged before the base call, because CCNode::onEnter passes the call on to the children.
        // With the lines swapped, c.enter would come before p.enter. The same holds for onExit and
        // cleanup.
        m_log->push_back(m_name + ".enter");
        CCNode::onEnter();
    }
    void onExit() override
    {
        m_log->push_back(m_name + ".exit");
        CCNode::onExit();
    }
    void cleanup() override
    {
        m_log->push_back(m_name + ".cleanup");
        CCNode::cleanup();
    }

private:
    std::vector<std::string>* m_log = nullptr;
    std::string m_name;
};

TEST(SceneGraph, LifeCycleFollowsTheStage)
{
    HeadlessStage stage;
    std::vector<std::string> log;
    LoggingNode* parent = LoggingNode::make(&log, "p");
    LoggingNode* child = LoggingNode::make(&log, "c");
    parent->addChild(child);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->isRunning());

    stage.scene()->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"p.enter", "c.enter"}));
    EXPECT_TRUE(child->isRunning());

    log.clear();
    // Passing false takes the node off the stage without cleanup, so only the exits are logged.
    // The pool still holds the parent, which lets it be added again below.
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"p.exit", "c.exit"}));
    EXPECT_FALSE(child->isRunning());

    log.clear();
    stage.scene()->addChild(parent);
    parent->removeFromParentAndCleanup(true);
    // The whole subtree leaves the stage before cleanup begins, so c.exit comes before p.cleanup.
    EXPECT_EQ(log, (std::vector<std::string>{"p.enter", "c.enter", "p.exit", "c.exit", "p.cleanup", "c.cleanup"}));
}

// Counts its destruction.
class Tracked : public CCObject {
public:
    // The counter belongs to the test and is written from the destructor, so it has to outlive the
    // object.
    explicit Tracked(int* destroyed) : m_destroyed(destroyed) {}
    ~Tracked() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

TEST(SceneGraph, AutoreleasedObjectsLiveUntilTheEndOfTheFrame)
{
    HeadlessStage stage;
    int destroyed = 0;

    auto* dropped = new Tracked(&destroyed);
    dropped->autorelease();
    auto* kept = new Tracked(&destroyed);
    kept->autorelease();
    // Now there are two references: the one from new, which the pool will drop, and this one.
    // After the tick the count is 1, and the test must release it itself.
    kept->retain();
    EXPECT_EQ(destroyed, 0);

    HeadlessStage::tick();
    EXPECT_EQ(destroyed, 1);  // the unretained one
    EXPECT_EQ(kept->retainCount(), 1u);
    kept->release();
    EXPECT_EQ(destroyed, 2);

    // Made during a frame (in a timer), still usable until the frame ends.
    struct Maker : CCNode {
        int* destroyed = nullptr;
        Tracked* made = nullptr;
        void make(float)
        {
            made = new Tracked(destroyed);
            made->autorelease();
            // Runs the timer once only, so that a single object is made and the later counts stay
            // predictable.
            unschedule(schedule_selector(Maker::make));
        }
        // The survival check has to happen inside the frame, as the pool has already been drained
        // when tick() returns. A count of 2 means that just the two earlier objects are gone and
        // the new one is alive; it turns 3 at the end of the frame.
        void draw() override { aliveAtDraw = made && *destroyed == 2; }
        bool aliveAtDraw = false;
    };
    auto* maker = new Maker();
    maker->destroyed = &destroyed;
    maker->schedule(schedule_selector(Maker::make));
    stage.scene()->addChild(maker);
    maker->release();
    HeadlessStage::tick();
    EXPECT_TRUE(maker->aliveAtDraw);
    EXPECT_EQ(destroyed, 3);

    // A nested pool drains at its pop.
    CCPoolManager::sharedPoolManager()->push();
    (new Tracked(&destroyed))->autorelease();
    // Destroys the object without any tick, since popping drains only the pool pushed above.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(destroyed, 4);

    // Nodes added to a parent survive the drain; removed, they go at once.
    CCNode* node = CCNode::create();
    int nodeGone = 0;
    auto* marker = new Tracked(&nodeGone);
    node->setUserData(marker);
    stage.scene()->addChild(node);
    // Drops the pool's reference from create() and leaves the scene as sole owner. After the
    // removal below, node must not be used any more.
    HeadlessStage::tick();
    EXPECT_EQ(node->retainCount(), 1u);
    node->removeFromParent();  // last reference
    marker->release();
    EXPECT_EQ(nodeGone, 1);
}

TEST(SceneGraph, CascadingOpacityAndColour)
{
    HeadlessStage stage;
    CCLayerRGBA* parent = CCLayerRGBA::create();
    CCLayerColor* child = CCLayerColor::create(ccc4(255, 255, 255, 200), 10, 10);
    CCLayerColor* grandChild = CCLayerColor::create(ccc4(255, 255, 255, 255), 10, 10);
    child->addChild(grandChild);
    parent->addChild(child);
    stage.scene()->addChild(parent);

    // Off by default: the parent's opacity does not reach the child.
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);

    parent->setCascadeOpacityEnabled(true);
    // Displayed opacity is the node's own times the parent's over 255, in whole numbers: 200 × 128
    // / 255 = 100. The node's own value is kept apart and stays 200.
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 128 / 255);
    EXPECT_EQ(child->getOpacity(), 200);
    // The child does not cascade, so the grandchild keeps its own.
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 255);
    child->setCascadeOpacityEnabled(true);
    // The grandchild multiplies by the child's displayed opacity, not its own: 255 × 100 / 255 =
    // 100.
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 200 * 128 / 255);

    parent->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 0);
    parent->setOpacity(255);
    child->setOpacity(100);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 100);

    // A child added under a cascading parent takes its values at once.
    parent->setOpacity(51);
    parent->setCascadeColorEnabled(true);
    parent->setColor(ccc3(255, 0, 128));
    CCSprite* late = CCSprite::create();
    parent->addChild(late);
    // The sprite's own opacity is 255 and its own colour white, so the parent's values come
    // through unchanged: 255 × 51 / 255 = 51.
    EXPECT_EQ(late->getDisplayedOpacity(), 51);
    EXPECT_EQ(late->getDisplayedColor(), ccc3(255, 0, 128));
    EXPECT_EQ(late->getColor(), ccWHITE);

    // Leaving the parent, or the parent stopping the cascade, restores its own.
    late->removeFromParent();
    EXPECT_EQ(late->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(false);
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
    EXPECT_EQ(child->getDisplayedColor(), ccWHITE);

    // A plain node between breaks the chain.
    parent->setCascadeOpacityEnabled(true);
    // The cascade passes only through nodes with the colour protocol, which a bare CCNode lacks.
    // The layer below it therefore keeps 255 although the parent is at 51.
    CCNode* plain = CCNode::create();
    CCLayerColor* below = CCLayerColor::create(ccc4(0, 0, 0, 255), 1, 1);
    plain->addChild(below);
    parent->addChild(plain);
    EXPECT_EQ(below->getDisplayedOpacity(), 255);

    // What is drawn uses the displayed opacity.
    CCLayerColor* drawn = CCLayerColor::create(ccc4(9, 9, 9, 255), 5, 5);
    parent->addChild(drawn);
    parent->setOpacity(102);
    HeadlessStage::tick();
    // Without this flag the test would pass if no quad matched. Red 9 picks out the right quad, as
    // the other layers here have red 255 or 0.
    bool found = false;
    for (const auto& quad : HeadlessStage::backend()->quads()) {
        if (quad.bl.colors.r == 9) {
            found = true;
            EXPECT_EQ(quad.bl.colors.a, 102);
        }
    }
    EXPECT_TRUE(found);
}

TEST(SceneGraph, RgbaProtocolIsFoundAtRunTime)
{
    HeadlessStage stage;
    CCNode* nodes[] = {CCSprite::create(), CCLayerColor::create(), CCLayerRGBA::create(), CCNodeRGBA::create()};
    for (CCNode* node : nodes) {
        // CCNode and the protocol are unrelated bases, so only dynamic_cast can get from one to
        // the other, and it yields null when the object lacks the protocol.
        auto* rgba = dynamic_cast<CCRGBAProtocol*>(node);
        ASSERT_NE(rgba, nullptr);
        rgba->setOpacity(100);
        EXPECT_EQ(rgba->getOpacity(), 100);
    }
    EXPECT_EQ(dynamic_cast<CCRGBAProtocol*>(CCLayer::create()), nullptr);
    EXPECT_EQ(dynamic_cast<CCRGBAProtocol*>(CCNode::create()), nullptr);
}

} // namespace
