// The node mix-in and the layer that carries it, on a headless stage.

#include "tests/framework/HeadlessStage.h"
#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/TestControls.h"

#include "widgets/AC2Layer.h"

#include <gtest/gtest.h>

#include <vector>

using kx9test::HeadlessStage;
using kx9test::TestKnob;
using Nodes = std::vector<AC2Node*>;

namespace {

// Adds nothing to the mix-in, so the tests can exercise AC2Node with no cocos2d node behind it.
class PlainNode : public AC2Node {};

TEST(AC2NodeRegistration, ANodeRegisteredWithAnOwnedNodeGoesIntoTheOwnersList)
{
    PlainNode z;
    PlainNode y;
    PlainNode x;
    PlainNode w;
    z.registerNode(&y);
    // x has no owner yet, so w lands in x's own list. That gives x a registration to bring along
    // when it is itself registered below.
    x.registerNode(&w);
    y.registerNode(&x); // y has an owner: x and what x registered go to z

    EXPECT_EQ(&y, x.owner());
    EXPECT_EQ(&z, y.owner());
    EXPECT_EQ(&x, w.owner());
    // A node comes before the nodes it brought: z held y, then gained x, then x's w.
    EXPECT_EQ((Nodes{&y, &x, &w}), z.registeredNodes());
    EXPECT_TRUE(y.registeredNodes().empty());
    // Passing w on to z does not empty x's list, so w is now in both.
    EXPECT_EQ(Nodes{&w}, x.registeredNodes());
}

TEST(AC2LayerChildren, EveryAddOnALayerRegistersTheChildrenThatCarryTheMixIn)
{
    HeadlessStage stage;
    AC2Layer* page = AC2Layer::create();
    stage.scene()->addChild(page);
    AC2Layer* group = AC2Layer::create();
    TestKnob* knob = TestKnob::create();
    TestKnob* tagged = TestKnob::create();
    cocos2d::CCNode* plain = cocos2d::CCNode::create();

    // The group is still unowned here, so the knob waits in the group's list and reaches the page
    // only when the group is added.
    group->addChild(knob);
    page->addChild(plain);
    page->addChildWithZOrder(group, 3);
    page->addChildWithTag(tagged, 2, 77);

    // Direct children only: plain, group and tagged. The knob counts under the group.
    EXPECT_EQ(3u, page->getChildrenCount());
    EXPECT_EQ(static_cast<cocos2d::CCNode*>(page), plain->getParent());
    EXPECT_EQ(3, group->getZOrder());
    EXPECT_EQ(2, tagged->getZOrder());
    EXPECT_EQ(77, tagged->getTag());
    // Also three entries, but different ones: plain lacks the mix-in and is left out, while the
    // knob is listed through the group.
    EXPECT_EQ((Nodes{group, knob, tagged}), page->registeredNodes());
    EXPECT_EQ(page, group->owner());
    EXPECT_EQ(group, knob->owner());

    // The framework's own addChild (through a CCNode) does not register.
    TestKnob* unregistered = TestKnob::create();
    static_cast<cocos2d::CCNode*>(page)->addChild(unregistered);
    EXPECT_EQ(4u, page->getChildrenCount());
    EXPECT_EQ(3u, page->registeredNodes().size());
    stage.tick();
}

TEST(AC2LayerChildren, ANodeWithoutAFrameworkPartTakesNoChildren)
{
    HeadlessStage stage;
    PlainNode node;
    cocos2d::CCNode* child = cocos2d::CCNode::create();
    kx9test::expectFailure("AC2Node is not a framework node and cannot take children",
                           [&] { node.addChild(child); });
    EXPECT_EQ(nullptr, child->getParent());
    EXPECT_TRUE(node.registeredNodes().empty());
    // The refused child has no parent to keep it, so it goes with the pool on this tick.
    stage.tick();
}

class CountingScreen : public AC2Layer {
public:
    static CountingScreen* create()
    {
        return cocos2d::ccCreate<CountingScreen>([](CountingScreen* screen) { return screen->init(); });
    }
    // This one override serves both bases. Summing dt shows which calls arrived: 0.25 from the
    // scheduler plus 0.5 through the mix-in gives 0.75, and losing either changes the total.
    void update(float dt) override { elapsed += dt; }
    float elapsed = 0.f;
};

TEST(AC2LayerUpdate, TheSchedulerAndTheMixInReachTheSameUpdate)
{
    HeadlessStage stage;
    CountingScreen* screen = CountingScreen::create();
    stage.scene()->addChild(screen);
    // Without this the tick would not call update at all.
    screen->scheduleUpdate();
    stage.tick(0.25f);
    static_cast<AC2Node*>(screen)->update(0.5f);
    EXPECT_FLOAT_EQ(0.75f, screen->elapsed);
}

} // namespace
