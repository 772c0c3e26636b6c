/*
 * Checks when scheduled callbacks run: intervals, order between targets, changes made from inside
 * a callback, pausing off stage, and the place of timers within a frame. The tests drive time by
 * passing a dt to HeadlessStage::tick, and Ticker nodes record each dt they receive, so firings
 * and elapsed time can be compared with exact lists. Small probes write into a shared log to show
 * the order of the phases. The last test uses no stage: it runs a real application loop against
 * the clock until the director ends it.
 */
#include "HeadlessStage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

USING_NS_CC;
using kx9test::HeadlessStage;

namespace {

// A node whose selectors record the elapsed time they receive.
class Ticker : public CCNode {
public:
    static Ticker* make()
    {
        auto* node = new Ticker();
        node->autorelease();
        return node;
    }
    void tickA(float dt)
    {
        // Recorded before onA runs, so the hook sees a count that includes the current call.
        // Nothing touches the node after the hook, because the hook may remove it from its parent.
        a.push_back(dt);
        if (onA)
            onA(this);
    }
    void tickB(float dt) { b.push_back(dt); }
    void update(float dt) override { updates.push_back(dt); }

    std::vector<float> a, b, updates;
    std::function<void(Ticker*)> onA;
};

struct IntervalCase {
    float interval;
    std::vector<float> frames;     // dt of each frame
    std::vector<int> firingFrames; // 1-based frames in which the timer fires
};

TEST(Scheduler, IntervalsFireAtMostOncePerFrame)
{
    const float f = 1.f / 30.f;
    // The first frame of the first case lasts 0.0329 s, a little under 1/30, and must still fire,
    // so the comparison needs some slack. At 0.125 s three frames gather 0.1 and the fourth 0.133,
    // which gives frames 4 and 8. After the one-second frame the surplus is dropped: three more
    // frames are needed to gather 0.1 s again, hence 1 and 4.
    const IntervalCase cases[] = {
        // 1/30 s keeps up with a jittery 30-fps loop.
        {1.f / 30.f, {0.0329f, 0.0338f, 0.0331f, 0.0333f}, {1, 2, 3, 4}},
        // Faster than the frame rate: once per frame, never twice.
        {0.02f, {f, f, f}, {1, 2, 3}},
        {0.f, {f, 0.5f}, {1, 2}},
        {0.1f, std::vector<float>(7, f), {3, 6}},
        {0.125f, std::vector<float>(9, f), {4, 8}},
        {0.2f, std::vector<float>(13, f), {6, 12}},
        {0.5f, std::vector<float>(31, f), {15, 30}},
        // No catch-up after a long frame.
        {0.1f, {1.f, f, f, f}, {1, 4}},
    };
    for (const auto& c : cases) {
        // A stage per case keeps the timers and time gathered in one row out of the next.
        HeadlessStage stage;
        Ticker* t = Ticker::make();
        t->schedule(schedule_selector(Ticker::tickA), c.interval);
        stage.scene()->addChild(t);
        std::vector<int> fired;
        std::vector<float> expectedElapsed;
        float accumulated = 0.f;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // Comparing the count before and after tells whether this frame fired. Two calls in
            // one frame would add a single entry to the expected lists, and the size check after
            // the loop would then catch the difference.
            const std::size_t before = t->a.size();
            HeadlessStage::tick(c.frames[i]);
            accumulated += c.frames[i];
            if (t->a.size() > before) {
                fired.push_back(static_cast<int>(i + 1));
                // The callback must receive the time since its last call, not the nominal
                // interval: about 0.133 for an interval of 0.125.
                expectedElapsed.push_back(accumulated);
                accumulated = 0.f;
            }
        }
        EXPECT_EQ(fired, c.firingFrames) << "interval " << c.interval;
        ASSERT_EQ(t->a.size(), expectedElapsed.size());
        for (std::size_t i = 0; i < t->a.size(); ++i)
            EXPECT_NEAR(t->a[i], expectedElapsed[i], 1e-5f) << "interval " << c.interval;
    }
}

TEST(Scheduler, ReschedulingChangesOnlyTheInterval)
{
    HeadlessStage stage;
    Ticker* t = Ticker::make();
    stage.scene()->addChild(t);
    t->schedule(schedule_selector(Ticker::tickA), 0.5f);
    HeadlessStage::tick(0.1f, 3);
    t->schedule(schedule_selector(Ticker::tickA), 0.4f);  // keeps the 0.3 s gathered
    EXPECT_FLOAT_EQ(HeadlessStage::director()->getScheduler()->intervalOf(schedule_selector(Ticker::tickA), t), 0.4f);
    HeadlessStage::tick(0.1f);
    // The 0.3 s from before plus this 0.1 s reach the new interval at once. Had rescheduling
    // started from zero, nothing would have fired yet.
    ASSERT_EQ(t->a.size(), 1u);
    EXPECT_NEAR(t->a[0], 0.4f, 1e-5f);

    // Two selectors of one target run side by side at their own rates.
    t->schedule(schedule_selector(Ticker::tickB), 0.2f);
    // Four frames of 0.1 s bring tickA to 0.4 once more and tickB to 0.2 twice, so both end with
    // two calls.
    HeadlessStage::tick(0.1f, 4);
    EXPECT_EQ(t->a.size(), 2u);
    EXPECT_EQ(t->b.size(), 2u);
}

TEST(Scheduler, CallbacksMayUnscheduleThemselvesAndRemoveOthers)
{
    HeadlessStage stage;
    Ticker* self = Ticker::make();
    self->onA = [](Ticker* t) {
        if (t->a.size() == 3)
            t->unschedule(schedule_selector(Ticker::tickA));
    };
    self->schedule(schedule_selector(Ticker::tickA));
    stage.scene()->addChild(self);
    HeadlessStage::tick(0.1f, 6);
    EXPECT_EQ(self->a.size(), 3u);
    EXPECT_FALSE(HeadlessStage::director()->getScheduler()->isScheduled(schedule_selector(Ticker::tickA), self));

    // A first node removes (and so destroys) a second one that would run
    // later in the same frame: the second never runs again.
    Ticker* killer = Ticker::make();
    Ticker* victim = Ticker::make();
    int victimCalls = 0;
    victim->onA = [&victimCalls](Ticker*) { ++victimCalls; };
    stage.scene()->addChild(killer);
    stage.scene()->addChild(victim);
    killer->schedule(schedule_selector(Ticker::tickA));
    victim->schedule(schedule_selector(Ticker::tickA));
    // Proves that the victim's timer works before it is removed, and drains the pool, leaving the
    // scene as the victim's only owner.
    HeadlessStage::tick(0.1f);
    EXPECT_EQ(victimCalls, 1);
    // The killer was scheduled first, so it runs before the victim in the frame. The flag lives in
    // the mutable lambda and matters because the victim is destroyed by the first removal;
    // touching the pointer again would be a use after free.
    killer->onA = [victim, done = false](Ticker*) mutable {
        if (!done)
            victim->removeFromParentAndCleanup(true);
        done = true;
    };
    HeadlessStage::tick(0.1f, 3);
    EXPECT_EQ(killer->a.size(), 4u);
    // Reads the outside counter, as the victim's own list no longer exists.
    EXPECT_EQ(victimCalls, 1);

    // A callback removing its own node (the last reference) ends cleanly.
    Ticker* suicidal = Ticker::make();
    stage.scene()->addChild(suicidal);
    suicidal->onA = [](Ticker* t) { t->removeFromParentAndCleanup(true); };
    suicidal->schedule(schedule_selector(Ticker::tickA));
    // This second timer is still waiting on the same node when tickA removes it, so the
    // scheduler's list changes while it is being walked. Finishing the two frames is the whole
    // check.
    suicidal->schedule(schedule_selector(Ticker::tickB));
    HeadlessStage::tick(0.1f, 2);
}

TEST(Scheduler, WhatIsScheduledDuringAFrameStartsWithTheNext)
{
    HeadlessStage stage;
    Ticker* first = Ticker::make();
    Ticker* second = Ticker::make();
    stage.scene()->addChild(first);
    stage.scene()->addChild(second);
    first->onA = [second](Ticker*) { second->schedule(schedule_selector(Ticker::tickA)); };
    first->schedule(schedule_selector(Ticker::tickA));
    HeadlessStage::tick(0.1f);
    EXPECT_EQ(second->a.size(), 0u);
    HeadlessStage::tick(0.1f);
    ASSERT_EQ(second->a.size(), 1u);
    // Time counts from the frame after the scheduling, so the value is 0.1 and not 0.2. The
    // repeated schedule call made by the first ticker in this frame does not disturb the timer
    // already there.
    EXPECT_NEAR(second->a[0], 0.1f, 1e-6f);
}

TEST(Scheduler, TargetsRunInTheOrderTheyWereFirstScheduled)
{
    HeadlessStage stage;
    std::vector<std::string> order;
    Ticker* x = Ticker::make();
    Ticker* y = Ticker::make();
    Ticker* z = Ticker::make();
    // The stage order x, y, z differs on purpose from the scheduling order y, z, x below, so the
    // result shows which of the two decides.
    for (Ticker* t : {x, y, z})
        stage.scene()->addChild(t);
    x->onA = [&order](Ticker*) { order.push_back("x"); };
    y->onA = [&order](Ticker*) { order.push_back("y"); };
    z->onA = [&order](Ticker*) { order.push_back("z"); };
    y->schedule(schedule_selector(Ticker::tickA));
    z->schedule(schedule_selector(Ticker::tickA));
    x->schedule(schedule_selector(Ticker::tickA));
    y->schedule(schedule_selector(Ticker::tickA), 0.f);  // re-scheduling keeps the place
    // Per-frame updates come before the timers.
    z->scheduleUpdate();
    HeadlessStage::tick(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"y", "z", "x"}));
    EXPECT_EQ(z->updates.size(), 1u);
}

TEST(Scheduler, OffStageTimersWaitAndCleanupRemovesThem)
{
    HeadlessStage stage;
    Ticker* t = Ticker::make();
    // Keeps the node alive through the ticks while it has no parent; the release at the end
    // balances it.
    t->retain();
    t->schedule(schedule_selector(Ticker::tickA), 0.1f);
    t->scheduleUpdate();
    HeadlessStage::tick(0.1f, 3);
    EXPECT_TRUE(t->a.empty());
    EXPECT_TRUE(t->updates.empty());

    stage.scene()->addChild(t);
    HeadlessStage::tick(0.1f);
    // A single call: the 0.3 s spent off stage neither fired nor piled up calls to be made later.
    EXPECT_EQ(t->a.size(), 1u);
    EXPECT_EQ(t->updates.size(), 1u);

    t->removeFromParentAndCleanup(false);  // paused, kept
    HeadlessStage::tick(0.1f, 2);
    EXPECT_EQ(t->a.size(), 1u);
    stage.scene()->addChild(t);
    HeadlessStage::tick(0.1f);
    EXPECT_EQ(t->a.size(), 2u);

    t->removeFromParentAndCleanup(true);
    EXPECT_FALSE(HeadlessStage::director()->getScheduler()->isScheduled(schedule_selector(Ticker::tickA), t));
    stage.scene()->addChild(t);
    HeadlessStage::tick(0.1f, 2);
    // Coming back on stage does not revive what cleanup removed, so both counts stay at 2. Without
    // cleanup, as above, the timer went on by itself.
    EXPECT_EQ(t->a.size(), 2u);
    EXPECT_EQ(t->updates.size(), 2u);
    t->release();
}

// Logs where in the frame it is called from.
class FrameProbe : public CCNode {
public:
    std::vector<std::string>* log = nullptr;
    void timer(float) { log->push_back("timer"); }
    void draw() override { log->push_back("draw"); }
};

class LoggingAction : public CCActionInterval {
public:
    std::vector<std::string>* log = nullptr;
    void update(float) override { log->push_back("action"); }
};

class KeyProbe : public CCLayer {
public:
    std::vector<std::string>* log = nullptr;
    void keyBackClicked() override { log->push_back("event"); }

    // A probe on the stage that logs the back key.
    static void addTo(CCNode* parent, std::vector<std::string>* log)
    {
        // The layer starts with the test's reference, addChild gives it the parent's, and the
        // release leaves the parent as owner. The log pointer is borrowed.
        auto* keys = new KeyProbe();
        keys->log = log;
        keys->init();
        keys->setKeypadEnabled(true);
        parent->addChild(keys);
        keys->release();
    }
};

// Marks the moment the pool is drained: it is autoreleased with no other owner, so its destructor
// runs exactly then.
class Gone : public CCObject {
public:
    std::vector<std::string>* log = nullptr;
    ~Gone() override { log->push_back("drained"); }
};

TEST(Scheduler, FrameOrderIsEventsActionsTimersDrawDrain)
{
    HeadlessStage stage;
    std::vector<std::string> log;
    auto* probe = new FrameProbe();
    probe->log = &log;
    probe->schedule(schedule_selector(FrameProbe::timer));
    stage.scene()->addChild(probe);
    probe->release();
    auto* action = new LoggingAction();
    // Far longer than the one frame of the test, so the action is still running and logs a single
    // step.
    action->initWithDuration(10.f);
    action->log = &log;
    probe->runAction(action);
    action->release();
    KeyProbe::addTo(stage.scene(), &log);
    auto* gone = new Gone();
    gone->log = &log;
    gone->autorelease();

    // Queued rather than sent, so that the event is handled by the tick itself and takes its place
    // in the frame order.
    HeadlessStage::queue(HeadlessStage::keyEvent(SDLK_ESCAPE));
    HeadlessStage::tick();
    EXPECT_EQ(log, (std::vector<std::string>{"event", "action", "timer", "draw", "drained"}));
}

TEST(Scheduler, StoppedAnimationHaltsTicksButNotEvents)
{
    HeadlessStage stage;
    Ticker* t = Ticker::make();
    stage.scene()->addChild(t);
    t->schedule(schedule_selector(Ticker::tickA));
    std::vector<std::string> log;
    KeyProbe::addTo(stage.scene(), &log);
    HeadlessStage::director()->stopAnimation();
    HeadlessStage::queue(HeadlessStage::keyEvent(SDLK_ESCAPE));
    HeadlessStage::tick(0.1f, 3);
    EXPECT_TRUE(t->a.empty());
    // The key was logged once over three halted frames, so the queue is still emptied while timers
    // stand still.
    EXPECT_EQ(log, std::vector<std::string>{"event"});
    HeadlessStage::director()->startAnimation();
    HeadlessStage::tick(0.1f);
    EXPECT_EQ(t->a.size(), 1u);

    // A minimised window keeps ticking and only skips the drawing.
    auto* drawn = CCLayerColor::create(ccc4(1, 1, 1, 255), 4, 4);
    stage.scene()->addChild(drawn);
    HeadlessStage::send(HeadlessStage::windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    // This counter grows only with drawn frames, which is how the test tells skipped drawing from
    // skipped ticking.
    const unsigned int frames = HeadlessStage::director()->getTotalFrames();
    HeadlessStage::tick(0.1f, 2);
    EXPECT_EQ(t->a.size(), 3u);
    EXPECT_EQ(HeadlessStage::director()->getTotalFrames(), frames);
    HeadlessStage::send(HeadlessStage::windowEvent(SDL_WINDOWEVENT_RESTORED));
    HeadlessStage::tick(0.1f);
    EXPECT_EQ(HeadlessStage::director()->getTotalFrames(), frames + 1);
}

// The program's delegate shape: launch sets the view up and runs a scene.
class TestApp : public CCApplication {
public:
    int frames = 0;
    bool applicationDidFinishLaunching() override
    {
        CCDirector* director = CCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        director->setAnimationInterval(1.0 / 30.0);
        CCScene* scene = CCScene::create();
        counter = Ticker::make();
        // Ends the loop from inside the fourth call. The timer has no interval and fires every
        // frame, so run() returns after four frames.
        counter->onA = [this](Ticker*) {
            if (++frames == 4)
                CCDirector::sharedDirector()->end();
        };
        counter->schedule(schedule_selector(Ticker::tickA));
        scene->addChild(counter);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    // Not owned: the scene holds the ticker, so the pointer is of no use once the scene is gone.
    Ticker* counter = nullptr;
};

TEST(Scheduler, ApplicationRunsFramesAtTheIntervalUntilEnd)
{
    // The view has to exist before run(), because the launch callback fetches it through
    // sharedOpenGLView(). There is no HeadlessStage here, so the test also purges it at the end.
    CCEGLView::createHeadless(1024, 768);
    TestApp app;
    EXPECT_EQ(CCApplication::sharedApplication(), &app);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(app.run(), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(app.frames, 4);
    // Four frames, three sleeps of 1/30 s between them.
    EXPECT_GE(seconds, 3.0 / 30.0 - 0.005);
    EXPECT_EQ(CCDirector::currentDirector(), nullptr);
    CCEGLView::purgeSharedOpenGLView();
}

} // namespace
