/*
 * Steps node actions through time on a headless stage and checks the opacity, position, scale or
 * frame they leave behind. A tick takes a step length and an optional repeat count, and the first
 * step after an action starts only sets its time to 0, so a run needs one tick more than its
 * duration suggests. Actions advance only while their node is on the stage, which is why the tests
 * add the node to the scene before ticking.
 */
#include "HeadlessStage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

USING_NS_CC;
using kx9test::HeadlessStage;

namespace {

// A colour layer with call-function targets for sequences.
class Target : public CCLayerColor {
public:
    // The autorelease pool holds the only reference, so the node lasts only if a parent or an
    // explicit retain takes hold of it.
    static Target* make()
    {
        auto* t = new Target();
        t->initWithColor(ccc4(255, 255, 255, 255), 10, 10);
        t->autorelease();
        return t;
    }
    void done()
    {
        ++calls;
        runningDuringCall = numberOfRunningActions();
        // Removal comes last because it may drop the last reference to this node, after which no
        // member may be touched.
        if (removeSelfOnDone)
            removeFromParentAndCleanup(true);
    }
    int calls = 0;
    unsigned int runningDuringCall = 0;
    bool removeSelfOnDone = false;
};

TEST(Actions, FadesStepFromTheirStartValue)
{
    HeadlessStage stage;
    Target* t = Target::make();
    stage.scene()->addChild(t);
    t->runAction(CCFadeTo::create(1.f, 55));
    // The first step counts as time 0.
    HeadlessStage::tick(0.25f);
    EXPECT_EQ(t->getOpacity(), 255);
    HeadlessStage::tick(0.25f);
    // A quarter of the way from 255 to 55: 255 - 200 * 0.25 = 205.
    EXPECT_EQ(t->getOpacity(), 205);
    HeadlessStage::tick(0.25f, 3);
    EXPECT_EQ(t->getOpacity(), 55);
    EXPECT_EQ(t->numberOfRunningActions(), 0u);

    struct Case {
        const char* name;
        // A function instead of a finished action, so that each action is created only when its
        // turn in the loop comes.
        CCAction* (*make)();
        GLubyte start;
        GLubyte half;
        GLubyte end;
    };
    const Case cases[] = {
        {"fade in ignores the start", [] { return static_cast<CCAction*>(CCFadeIn::create(1.f)); }, 200, 127, 255},
        {"fade out ignores the start", [] { return static_cast<CCAction*>(CCFadeOut::create(1.f)); }, 30, 127, 0},
        {"fade to", [] { return static_cast<CCAction*>(CCFadeTo::create(1.f, 100)); }, 200, 150, 100},
    };
    for (const auto& c : cases) {
        t->setOpacity(c.start);
        t->runAction(c.make());
        // Two steps of 0.5 reach only the halfway point, since the first one is time 0.
        HeadlessStage::tick(0.5f, 2);
        // Half of 255 is 127.5, so the tolerance of 1 accepts either way of rounding it.
        EXPECT_NEAR(t->getOpacity(), c.half, 1) << c.name;
        HeadlessStage::tick(0.5f);
        EXPECT_EQ(t->getOpacity(), c.end) << c.name;
    }
}

TEST(Actions, MovesAndScales)
{
    HeadlessStage stage;
    Target* t = Target::make();
    stage.scene()->addChild(t);
    t->setPosition(CCPoint(10, 10));
    t->runAction(CCMoveBy::create(1.f, CCPoint(100, -10)));
    // Both actions run side by side on the same node. Halfway, x is 10 + 50 = 60, y is 10 - 5 = 5,
    // and the x scale is midway between 1 and 3.
    t->runAction(CCScaleTo::create(1.f, 3.f, 0.5f));
    HeadlessStage::tick(0.5f, 2);
    EXPECT_FLOAT_EQ(t->getPositionX(), 60.f);
    EXPECT_FLOAT_EQ(t->getPositionY(), 5.f);
    EXPECT_FLOAT_EQ(t->getScaleX(), 2.f);
    HeadlessStage::tick(0.5f);
    EXPECT_FLOAT_EQ(t->getPositionX(), 110.f);
    EXPECT_FLOAT_EQ(t->getScaleY(), 0.5f);

    t->runAction(CCMoveTo::create(0.5f, CCPoint(0, 0)));
    HeadlessStage::tick(0.5f, 2);
    EXPECT_EQ(t->getPosition(), CCPoint(0, 0));
}

TEST(Actions, SequencesRunBackToBackAndEndWithTheirCall)
{
    HeadlessStage stage;
    Target* t = Target::make();
    stage.scene()->addChild(t);
    t->runAction(CCSequence::create(CCDelayTime::create(0.2f), CCMoveBy::create(0.2f, CCPoint(10, 0)),
                                    CCCallFunc::create(t, callfunc_selector(Target::done)), nullptr));
    HeadlessStage::tick(0.1f);  // time 0
    HeadlessStage::tick(0.1f);  // 0.1
    EXPECT_FLOAT_EQ(t->getPositionX(), 0.f);
    HeadlessStage::tick(0.15f);  // 0.25: the move started in this same step
    // The delay used 0.2 of the 0.25 seconds. The 0.05 left over is a quarter of the move, hence
    // 2.5 of 10 points.
    EXPECT_NEAR(t->getPositionX(), 2.5f, 1e-4f);
    EXPECT_EQ(t->calls, 0);
    HeadlessStage::tick(0.15f);  // 0.4: the move ends and the call runs at once
    EXPECT_FLOAT_EQ(t->getPositionX(), 10.f);
    EXPECT_EQ(t->calls, 1);
    // Still counted while its final call ran, gone right after.
    EXPECT_EQ(t->runningDuringCall, 1u);
    EXPECT_EQ(t->numberOfRunningActions(), 0u);
    HeadlessStage::tick(0.1f, 3);
    EXPECT_EQ(t->calls, 1);

    // A call at the start runs in the first step.
    t->runAction(CCSequence::create(CCCallFunc::create(t, callfunc_selector(Target::done)),
                                    CCFadeOut::create(1.f), nullptr));
    HeadlessStage::tick(0.1f);
    EXPECT_EQ(t->calls, 2);

    // The message box's pattern: a fade and a call that removes the node.
    Target* box = Target::make();
    box->removeSelfOnDone = true;
    stage.scene()->addChild(box);
    box->runAction(CCSequence::create(CCFadeOut::create(0.1f), CCCallFunc::create(box, callfunc_selector(Target::done)),
                                      nullptr));
    // The second step ends the fade and removes the box from inside its own action; the third
    // shows that stepping goes on without it. The one child left is the first target.
    HeadlessStage::tick(0.1f, 3);
    EXPECT_EQ(stage.scene()->getChildrenCount(), 1u);
}

TEST(Actions, RepeatForeverKeepsGoing)
{
    HeadlessStage stage;
    Target* caret = Target::make();
    stage.scene()->addChild(caret);
    caret->runAction(CCRepeatForever::create(
        CCSequence::create(CCFadeOut::create(0.3f), CCFadeIn::create(0.3f), nullptr)));
    std::vector<int> opacities;
    HeadlessStage::tick(0.1f);  // time 0
    // Twelve steps of 0.1 cover two rounds of 0.6 seconds. Each step changes the opacity by a
    // third of 255, which is 85.
    for (int i = 0; i < 12; ++i) {
        HeadlessStage::tick(0.1f);
        opacities.push_back(caret->getOpacity());
    }
    // Down over 0.3 s, up over 0.3 s, and again; overshoot carries into the next round.
    const std::vector<int> expected = {170, 85, 0, 85, 170, 255, 170, 85, 0, 85, 170, 255};
    ASSERT_EQ(opacities.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(opacities[i], expected[i], 2) << "step " << i;
    // The repeat counts as one action, however many rounds it has run.
    EXPECT_EQ(caret->numberOfRunningActions(), 1u);
}

TEST(Actions, TagsSelectWhatToStop)
{
    HeadlessStage stage;
    Target* t = Target::make();
    stage.scene()->addChild(t);
    CCAction* slide = CCMoveBy::create(1.f, CCPoint(100, 0));
    slide->setTag(1);
    CCAction* fade = CCFadeOut::create(1.f);
    fade->setTag(2);
    t->runAction(slide);
    t->runAction(fade);
    EXPECT_EQ(t->getActionByTag(1), slide);
    EXPECT_EQ(t->numberOfRunningActions(), 2u);
    HeadlessStage::tick(0.5f, 2);
    t->stopActionByTag(1);
    EXPECT_EQ(t->getActionByTag(1), nullptr);
    EXPECT_EQ(t->numberOfRunningActions(), 1u);
    const float stoppedAt = t->getPositionX();
    // The fade was already at 0.5, so these two steps finish it, while the stopped slide must not
    // move the node further.
    HeadlessStage::tick(0.25f, 2);
    EXPECT_EQ(t->getPositionX(), stoppedAt);
    EXPECT_EQ(t->getOpacity(), 0);
    t->stopActionByTag(99);  // nothing with that tag
}

TEST(Actions, PausedOffStageAndStoppedByCleanup)
{
    HeadlessStage stage;
    Target* t = Target::make();
    // Without a parent nothing else keeps the node alive across the ticks and the removal below.
    // The release at the end balances this.
    t->retain();
    t->runAction(CCMoveBy::create(1.f, CCPoint(100, 0)));
    HeadlessStage::tick(0.25f, 3);
    EXPECT_EQ(t->getPositionX(), 0.f);

    stage.scene()->addChild(t);
    // Time spent off the stage does not count: the steps here are 0, 0.25 and 0.5, so the move is
    // at half of 100.
    HeadlessStage::tick(0.25f, 3);
    EXPECT_FLOAT_EQ(t->getPositionX(), 50.f);

    // Without cleanup the action is kept but stands still, so it is still counted after the ticks.
    t->removeFromParentAndCleanup(false);
    HeadlessStage::tick(0.25f, 2);
    EXPECT_FLOAT_EQ(t->getPositionX(), 50.f);
    EXPECT_EQ(t->numberOfRunningActions(), 1u);

    stage.scene()->addChild(t);
    // A child's actions stop with the parent's cleanup.
    Target* child = Target::make();
    t->addChild(child);
    child->runAction(CCFadeOut::create(1.f));
    t->removeFromParentAndCleanup(true);
    EXPECT_EQ(t->numberOfRunningActions(), 0u);
    EXPECT_EQ(child->numberOfRunningActions(), 0u);
    t->release();
}

TEST(Actions, AnimateShowsTheFramesInTurn)
{
    HeadlessStage stage;
    unsigned char pixels[4 * 4 * 4] = {};
    auto* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithData(pixels, kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4)));
    texture->autorelease();
    CCArray* frames = CCArray::create();
    // Each frame is a column one pixel wide whose x equals its index, so the rectangle's origin
    // tells which frame is showing.
    for (int i = 0; i < 4; ++i)
        frames->addObject(CCSpriteFrame::createWithTexture(texture, CCRect(static_cast<float>(i), 0, 1, 4)));
    CCAnimation* animation = CCAnimation::createWithSpriteFrames(frames, 0.25f);
    animation->setRestoreOriginalFrame(true);
    EXPECT_FLOAT_EQ(animation->getDuration(), 1.f);

    // The full 4 by 4 rectangle differs from all the frames, so the check at the end can tell a
    // restored sprite from one left on the last frame.
    CCSprite* sprite = CCSprite::createWithTexture(texture, CCRect(0, 0, 4, 4));
    stage.scene()->addChild(sprite);
    sprite->runAction(CCAnimate::create(animation));
    std::vector<float> shown;
    HeadlessStage::tick(0.25f);
    // Reading before ticking catches the frames at 0, 0.25, 0.5 and 0.75 seconds. The last tick
    // then reaches 1.0 and ends the animation.
    for (int i = 0; i < 4; ++i) {
        shown.push_back(sprite->getTextureRect().origin.x);
        HeadlessStage::tick(0.25f);
    }
    EXPECT_EQ(shown, (std::vector<float>{0, 1, 2, 3}));
    // Done, and the original rectangle is back.
    EXPECT_EQ(sprite->getTextureRect(), CCRect(0, 0, 4, 4));
}

} // namespace
