/*
 * Feeds synthetic SDL mouse, key and text events into a headless view and checks which delegates
 * hear them, in what order and at which coordinates. Handler stands for a touch and keypad
 * listener and TextField for a text input; both append to a string log that the tests compare with
 * an exact sequence. Events given to send() are handled before it returns, so a result can be
 * checked without ticking a frame. The dispatchers are shared, so tests unregister their delegates
 * or let destruction and leaving the scene do it. Touch handlers keep a raw pointer to the log,
 * which is destroyed before the stage.
 */
#include "HeadlessStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

USING_NS_CC;
using kx9test::HeadlessStage;

namespace {

// A targeted delegate that logs every call as "<name>.<phase>".
class Handler : public CCLayer {
public:
    // The handler belongs to the autorelease pool on return. To outlive a drain of the pool it
    // must be registered with the touch dispatcher or added to the scene. The log is not owned and
    // must exist for as long as calls can arrive.
    static Handler* make(std::vector<std::string>* log, std::string name, bool claims = true)
    {
        auto* h = new Handler();
        h->init();
        h->m_log = log;
        h->m_name = std::move(name);
        h->m_claims = claims;
        h->autorelease();
        return h;
    }
    bool ccTouchBegan(CCTouch* touch, CCEvent*) override
    {
        m_log->push_back(m_name + ".began");
        // Both forms of the position are stored so that tests can compare them: getLocation has y
        // pointing up, getLocationInView has y pointing down.
        lastLocation = touch->getLocation();
        lastInView = touch->getLocationInView();
        // The hook runs after the entry is logged and while the dispatch is still going on, so
        // whatever it registers or removes hits the dispatcher in mid-loop.
        if (onBegan)
            onBegan();
        // The return value decides whether this handler owns the touch and gets its moved, ended
        // or cancelled calls.
        return m_claims;
    }
    void ccTouchMoved(CCTouch* touch, CCEvent*) override
    {
        m_log->push_back(m_name + ".moved");
        lastLocation = touch->getLocation();
    }
    void ccTouchEnded(CCTouch* touch, CCEvent*) override
    {
        m_log->push_back(m_name + ".ended");
        lastLocation = touch->getLocation();
    }
    void ccTouchCancelled(CCTouch*, CCEvent*) override { m_log->push_back(m_name + ".cancelled"); }
    void keyBackClicked() override { m_log->push_back(m_name + ".back"); }
    void keyMenuClicked() override { m_log->push_back(m_name + ".menu"); }

    std::function<void()> onBegan;
    CCPoint lastLocation;
    CCPoint lastInView;

private:
    std::vector<std::string>* m_log = nullptr;
    std::string m_name;
    bool m_claims = true;
};

CCTouchDispatcher* touches()
{
    return HeadlessStage::director()->getTouchDispatcher();
}

TEST(Input, LowerPriorityFirstAndNewestFirstAmongEquals)
{
    HeadlessStage stage;
    std::vector<std::string> log;
    // The priorities the program uses, registered in a shuffled order.
    const std::pair<const char*, int> registrations[] = {
        {"screen", 2}, {"button", 1}, {"combo", 1}, {"table", 0}, {"status", 1000},
        {"dialog", -2147483647}, {"menubar", -50},
    };
    // No handler claims the touch, so the swallow flag has no effect and the touch travels through
    // the whole list.
    for (const auto& [name, priority] : registrations)
        touches()->addTargetedDelegate(Handler::make(&log, name, false), priority, true);
    HeadlessStage::click(10, 10);
    // button and combo share priority 1; combo was registered later and so comes first. The other
    // entries follow their numbers, from -2147483647 up to 1000.
    EXPECT_EQ(log, (std::vector<std::string>{"dialog.began", "menubar.began", "table.began", "combo.began",
                                             "button.began", "screen.began", "status.began"}));
    // Unregisters while the log still exists, since locals are destroyed in reverse order and the
    // log goes before the stage.
    touches()->removeAllDelegates();
}

TEST(Input, OnlyAClaimerGetsMovesAndTheEndAndSwallowingHidesTheTouch)
{
    HeadlessStage stage;
    std::vector<std::string> log;
    Handler* watcher = Handler::make(&log, "watcher", false);
    Handler* sharer = Handler::make(&log, "sharer", true);
    Handler* swallower = Handler::make(&log, "swallower", true);
    Handler* hidden = Handler::make(&log, "hidden", true);
    // Swallowing takes effect only together with a claim: watcher has the flag set but returns
    // false, so the touch goes on to the next handler.
    touches()->addTargetedDelegate(watcher, -10, true);
    // Claims without swallowing, so it shares the touch with swallower, which then keeps it from
    // hidden.
    touches()->addTargetedDelegate(sharer, 0, false);
    touches()->addTargetedDelegate(swallower, 5, true);
    touches()->addTargetedDelegate(hidden, 10, true);

    HeadlessStage::press(100, 100);
    HeadlessStage::drag(110, 100);
    HeadlessStage::release(120, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"watcher.began", "sharer.began", "swallower.began", "sharer.moved",
                                             "swallower.moved", "sharer.ended", "swallower.ended"}));

    // Without the swallower the last one sees it.
    log.clear();
    touches()->removeDelegate(swallower);
    HeadlessStage::click(5, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"watcher.began", "sharer.began", "hidden.began", "sharer.ended",
                                             "hidden.ended"}));
    touches()->removeAllDelegates();
}

TEST(Input, ChangesDuringADispatchWaitForItsEnd)
{
    HeadlessStage stage;
    std::vector<std::string> log;
    Handler* first = Handler::make(&log, "first", false);
    Handler* second = Handler::make(&log, "second", true);
    Handler* late = Handler::make(&log, "late", false);
    touches()->addTargetedDelegate(first, 0, true);
    touches()->addTargetedDelegate(second, 1, true);

    // Registered during began: not part of this touch, first in the next.
    first->onBegan = [late] { touches()->addTargetedDelegate(late, -5, true); };
    HeadlessStage::click(1, 1);
    // late was added while first handled the press, yet it gets neither the rest of that press nor
    // the release. The next click reaches it first because of its priority of -5.
    EXPECT_EQ(log, (std::vector<std::string>{"first.began", "second.began", "second.ended"}));
    first->onBegan = nullptr;
    log.clear();
    HeadlessStage::click(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"late.began", "first.began", "second.began", "second.ended"}));

    // Removed during began: gets nothing more, also not the end of its claim.
    log.clear();
    // late runs first and removes second before its turn, so second does not even get the began
    // call of this press.
    late->onBegan = [second] { touches()->removeDelegate(second); };
    HeadlessStage::press(1, 1);
    // The removal is complete once the press returns: late and first remain.
    EXPECT_EQ(touches()->delegateCount(), 2u);
    HeadlessStage::release(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"late.began", "first.began"}));
    EXPECT_FALSE(touches()->isRegistered(second));

    // Removing a claimer between began and end drops its claim.
    log.clear();
    late->onBegan = nullptr;
    touches()->addTargetedDelegate(second, 1, true);
    HeadlessStage::press(1, 1);
    touches()->removeDelegate(second);
    // The same object is registered again between press and release. The release still does not
    // reach it, so a claim belongs to one registration and does not come back with a new one.
    touches()->addTargetedDelegate(second, 1, true);
    HeadlessStage::release(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"late.began", "first.began", "second.began"}));
    touches()->removeAllDelegates();
}

TEST(Input, DuplicatesAreIgnoredAndDestroyedDelegatesForgotten)
{
    HeadlessStage stage;
    std::vector<std::string> log;
    Handler* h = Handler::make(&log, "h", false);
    touches()->addTargetedDelegate(h, 0, true);
    // The second registration is dropped whole: the count stays at 1 and the priority stays 0
    // instead of becoming 3.
    touches()->addTargetedDelegate(h, 3, true);
    EXPECT_EQ(touches()->delegateCount(), 1u);
    EXPECT_EQ(touches()->priorityOf(h), 0);
    HeadlessStage::click(1, 1);
    EXPECT_EQ(log, std::vector<std::string>{"h.began"});
    touches()->removeDelegate(h);

    // A delegate that is not reference counted unregisters in its destructor.
    struct Plain : CCTouchDelegate {
        int began = 0;
        // Counts the call and claims the touch, as the incremented counter is above zero.
        bool ccTouchBegan(CCTouch*, CCEvent*) override { return ++began > 0; }
    };
    {
        Plain plain;
        touches()->addTargetedDelegate(&plain, 0, true);
        HeadlessStage::click(1, 1);
        EXPECT_EQ(plain.began, 1);
    }
    // The count is zero only because leaving the block unregistered plain. The click that follows
    // would otherwise call into a dead object.
    EXPECT_EQ(touches()->delegateCount(), 0u);
    HeadlessStage::click(1, 1);
}

// A layer that always registers at a fixed priority, like the modal boxes.
class FixedPriorityLayer : public CCLayer {
public:
    // Replaces the default registration, so the layer's own priority value plays no part in its
    // place in the list.
    void registerWithTouchDispatcher() override
    {
        CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, -2147483647, true);
    }
};

TEST(Input, LayersRegisterWhileOnStage)
{
    HeadlessStage stage;
    CCLayer* layer = CCLayer::create();
    layer->setTouchEnabled(true);
    EXPECT_FALSE(touches()->isRegistered(layer));  // not on stage yet
    stage.scene()->addChild(layer);
    EXPECT_TRUE(touches()->isRegistered(layer));
    // Enabling an enabled layer again must not add a second entry.
    layer->setTouchEnabled(true);
    EXPECT_EQ(touches()->delegateCount(), 1u);

    // A new priority reaches the dispatcher at once for a layer that is already registered.
    layer->setTouchPriority(7);
    EXPECT_EQ(touches()->priorityOf(layer), 7);
    layer->setTouchEnabled(false);
    EXPECT_FALSE(touches()->isRegistered(layer));
    layer->setTouchEnabled(true);
    // Leaving the stage unregisters the layer even though touch is still enabled and no cleanup is
    // asked for.
    layer->removeFromParentAndCleanup(false);
    EXPECT_FALSE(touches()->isRegistered(layer));

    auto* fixed = new FixedPriorityLayer();
    fixed->init();
    fixed->setTouchEnabled(true);
    stage.scene()->addChild(fixed);
    // The scene holds its own reference by now, so the one from new is given up. From here the
    // layer lives through the scene and the dispatcher.
    fixed->release();
    fixed->setTouchPriority(1000);
    // The stored value changes, while the registration keeps the fixed one, because registering
    // goes through the override.
    EXPECT_EQ(fixed->getTouchPriority(), 1000);
    EXPECT_EQ(touches()->priorityOf(fixed), -2147483647);

    // The dispatcher holds a reference while registered; leaving the stage
    // lets the layer go.
    fixed->removeFromParent();
    EXPECT_EQ(touches()->delegateCount(), 0u);
}

TEST(Input, TheMouseIsTouchZero)
{
    HeadlessStage stage;
    std::vector<std::string> log;
    Handler* h = Handler::make(&log, "h", true);
    touches()->addTargetedDelegate(h, 0, true);

    // The helper marks the left button as held in the motion event, but without an earlier press
    // there is no touch to move.
    HeadlessStage::drag(10, 10);  // motion without the button: nothing
    HeadlessStage::press(100, 200);
    EXPECT_EQ(h->lastInView, CCPoint(100, 200));
    // The design height is 768 and y is flipped: 768 - 200 = 568. In the same way 250 gives 518
    // and 260 gives 508 below.
    EXPECT_EQ(h->lastLocation, CCPoint(100, 568));
    HeadlessStage::press(300, 300);  // already down: ignored
    HeadlessStage::drag(150, 250);
    EXPECT_EQ(h->lastLocation, CCPoint(150, 518));
    // One release ends the touch although two presses came in, because the second press did not
    // start another one.
    HeadlessStage::release(160, 260);
    EXPECT_EQ(h->lastLocation, CCPoint(160, 508));
    EXPECT_EQ(log, (std::vector<std::string>{"h.began", "h.moved", "h.ended"}));

    // Only the left button; losing focus cancels a touch in progress.
    log.clear();
    SDL_Event right = HeadlessStage::mouseEvent(SDL_MOUSEBUTTONDOWN, 5, 5);
    // The helper builds left-button events, so the button is changed by hand before sending.
    right.button.button = SDL_BUTTON_RIGHT;
    HeadlessStage::send(right);
    HeadlessStage::press(5, 5);
    HeadlessStage::send(HeadlessStage::windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // The focus loss already ended the touch, so this release finds nothing to end and logs
    // nothing.
    HeadlessStage::release(5, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"h.began", "h.cancelled"}));
    touches()->removeAllDelegates();
}

TEST(Input, NoBorderScalingMapsWindowToDesign)
{
    // One row pairs a window size with a click and the expected results. The design size stays
    // 1024 by 768 throughout.
    struct Case {
        float frameW, frameH;
        CCPoint window;     // mouse position
        CCPoint inView;     // design points, y down
        CCSize visible;
        CCPoint origin;
    };
    // No-border scaling uses the larger of the two ratios. For 1280 by 768 that is 1.25, so 768 /
    // 1.25 = 614.4 points of height are visible and the origin is (768 - 614.4) / 2 = 76.8. The
    // click at y 384 becomes 384 / 1.25 + 76.8 = 384. For 1024 by 1024 the ratio is 4/3, so the
    // visible width is 768, the origin is 128 and x 512 becomes 384 + 128 = 512.
    const Case cases[] = {
        {1024, 768, {0, 0}, {0, 0}, {1024, 768}, {0, 0}},
        {2048, 1536, {1024, 768}, {512, 384}, {1024, 768}, {0, 0}},
        // Wider frame: width fits, height is cropped.
        {1280, 768, {640, 384}, {512, 384}, {1024, 614.4f}, {0, 76.8f}},
        // Taller frame: height fits, width is cropped.
        {1024, 1024, {512, 0}, {512, 0}, {768, 768}, {128, 0}},
    };
    for (const auto& c : cases) {
        // The stage is local to the loop body, so its destructor purges the director and the view
        // before the next size is set up.
        HeadlessStage stage(c.frameW, c.frameH);
        CCEGLView* view = stage.view();
        view->setDesignResolutionSize(1024, 768, kResolutionNoBorder);
        const CCSize visible = HeadlessStage::director()->getVisibleSize();
        const CCPoint origin = HeadlessStage::director()->getVisibleOrigin();
        EXPECT_NEAR(visible.width, c.visible.width, 1e-3f);
        EXPECT_NEAR(visible.height, c.visible.height, 1e-3f);
        EXPECT_NEAR(origin.x, c.origin.x, 1e-3f);
        EXPECT_NEAR(origin.y, c.origin.y, 1e-3f);
        // The window size in design points does not depend on the frame; only the visible part
        // does.
        EXPECT_EQ(HeadlessStage::director()->getWinSize(), CCSize(1024, 768));

        std::vector<std::string> log;
        Handler* h = Handler::make(&log, "h", true);
        touches()->addTargetedDelegate(h, 0, true);
        HeadlessStage::click(c.window.x, c.window.y);
        EXPECT_NEAR(h->lastInView.x, c.inView.x, 1e-3f) << c.frameW << "x" << c.frameH;
        EXPECT_NEAR(h->lastInView.y, c.inView.y, 1e-3f) << c.frameW << "x" << c.frameH;
        touches()->removeAllDelegates();
    }
    // A zoomed window: window pixels are divided by the zoom first.
    HeadlessStage stage;
    // With zoom 2 the click at (200, 100) lands on (100, 50).
    stage.view()->setFrameZoomFactor(2.f);
    std::vector<std::string> log;
    Handler* h = Handler::make(&log, "h", true);
    touches()->addTargetedDelegate(h, 0, true);
    HeadlessStage::click(200, 100);
    EXPECT_EQ(h->lastInView, CCPoint(100, 50));
    touches()->removeAllDelegates();
}

TEST(Input, KeypadBackAndMenu)
{
    HeadlessStage stage;
    std::vector<std::string> log;
    Handler* screen = Handler::make(&log, "screen");
    // Enabling the keypad before the layer is on stage only stores the wish; it starts to hear
    // keys when it is added to the scene.
    screen->setKeypadEnabled(true);
    HeadlessStage::key(SDLK_ESCAPE);
    EXPECT_TRUE(log.empty());  // not on stage
    stage.scene()->addChild(screen);

    struct Case {
        SDL_Keycode key;
        bool repeat;
        // Null means that the key must not reach the layer at all, as with a repeated Escape or an
        // unrelated key.
        const char* expected;
    };
    const Case cases[] = {
        {SDLK_ESCAPE, false, "screen.back"}, {SDLK_F2, false, "screen.menu"},
        {SDLK_MENU, false, "screen.menu"},   {SDLK_APPLICATION, false, "screen.menu"},
        {SDLK_ESCAPE, true, nullptr},        {SDLK_F1, false, nullptr},
        {SDLK_RETURN, false, nullptr},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so every comparison sees one key press only.
        log.clear();
        HeadlessStage::key(c.key, c.repeat);
        if (c.expected)
            EXPECT_EQ(log, std::vector<std::string>{c.expected}) << c.key;
        else
            EXPECT_TRUE(log.empty()) << c.key;
    }

    // Every registered delegate hears the key; leaving the stage unregisters.
    Handler* bar = Handler::make(&log, "bar");
    bar->setKeypadEnabled(true);
    stage.scene()->addChild(bar);
    log.clear();
    HeadlessStage::key(SDLK_ESCAPE);
    // A back key is not used up by the first listener. The order here is the order in which the
    // two layers were added.
    EXPECT_EQ(log, (std::vector<std::string>{"screen.back", "bar.back"}));
    screen->removeFromParent();
    log.clear();
    HeadlessStage::key(SDLK_ESCAPE);
    EXPECT_EQ(log, std::vector<std::string>{"bar.back"});
}

// An input-method delegate with switchable consent and a log.
class TextField : public CCIMEDelegate {
public:
    TextField(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    bool canAttachWithIME() override { return mayAttach; }
    bool canDetachWithIME() override { return mayDetach; }
    void didAttachWithIME() override { m_log->push_back(m_name + ".attached"); }
    void didDetachWithIME() override
    {
        m_log->push_back(m_name + ".detached");
        // The text box loses its focus here, which detaches again.
        detachWithIME();
    }
    // The length is passed on because the text need not be read up to a terminator.
    void insertText(const char* text, int len) override { content.append(text, static_cast<std::size_t>(len)); }
    void deleteBackward() override
    {
        // Removes one byte, not one character, so a two-byte UTF-8 letter takes two calls.
        if (!content.empty())
            content.pop_back();
    }
    const char* getContentText() override { return content.c_str(); }
    void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) override
    {
        m_log->push_back(m_name + ".willShow");
        lastInfo = info;
    }
    void keyboardSizeChanged(float, float height) override
    {
        m_log->push_back(m_name + ".size" + std::to_string(static_cast<int>(height)));
    }

    bool mayAttach = true;
    bool mayDetach = true;
    std::string content;
    CCIMEKeyboardNotificationInfo lastInfo{};

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

TEST(Input, OneAttachedInputMethodDelegate)
{
    HeadlessStage stage;
    CCIMEDispatcher* ime = CCIMEDispatcher::sharedDispatcher();
    std::vector<std::string> log;
    TextField a(&log, "a");
    TextField b(&log, "b");

    a.mayAttach = false;
    // A refused attach returns false and logs nothing.
    EXPECT_FALSE(a.attachWithIME());
    a.mayAttach = true;
    EXPECT_TRUE(a.attachWithIME());
    // Attaching again succeeds without a second attached entry, as the log comparison further down
    // shows.
    EXPECT_TRUE(a.attachWithIME());  // already attached: nothing new
    EXPECT_EQ(ime->attachedDelegate(), &a);

    // Moving the attachment needs both consents.
    a.mayDetach = false;
    // b is willing, but a refuses to let go, so a stays attached and b gets no call.
    EXPECT_FALSE(b.attachWithIME());
    EXPECT_EQ(ime->attachedDelegate(), &a);
    a.mayDetach = true;
    EXPECT_TRUE(b.attachWithIME());
    EXPECT_EQ(ime->attachedDelegate(), &b);
    // The old delegate is told before the new one. Its handler detaches again from inside the
    // call, and that does not disturb the hand-over to b.
    EXPECT_EQ(log, (std::vector<std::string>{"a.attached", "a.detached", "b.attached"}));

    // Detaching clears first, so the re-entrant detach does nothing.
    log.clear();
    // Only the attached delegate can detach; a lost the attachment earlier, so this returns false
    // and leaves b alone.
    EXPECT_FALSE(a.detachWithIME());
    EXPECT_TRUE(b.detachWithIME());
    EXPECT_EQ(log, std::vector<std::string>{"b.detached"});
    EXPECT_EQ(ime->attachedDelegate(), nullptr);

    // Notifications reach every delegate.
    log.clear();
    CCIMEKeyboardNotificationInfo info{CCRect(0, 0, 0, 0), CCRect(0, 0, 1024, 300), 0.25f};
    ime->dispatchKeyboardWillShow(info);
    ime->dispatchKeyboardSizeChanged(1024, 300);
    // Nothing is attached at this point, so these notifications depend on the delegate existing
    // and not on attachment. Each one goes to a and b before the next is sent.
    EXPECT_EQ(log, (std::vector<std::string>{"a.willShow", "b.willShow", "a.size300", "b.size300"}));
    EXPECT_FLOAT_EQ(b.lastInfo.end.size.height, 300.f);

    // A destroyed attached delegate leaves nothing attached.
    {
        TextField c(&log, "c");
        // c goes out of scope while attached, and its destruction has to clear the dispatcher's
        // pointer.
        c.attachWithIME();
        EXPECT_EQ(ime->attachedDelegate(), &c);
    }
    EXPECT_EQ(ime->attachedDelegate(), nullptr);
    // With no delegate attached the text has nowhere to go; the call must simply return.
    ime->dispatchInsertText("x", 1);
}

TEST(Input, TypedTextReachesTheAttachedDelegateWhileTextInputIsOn)
{
    HeadlessStage stage;
    std::vector<std::string> log;
    TextField field(&log, "f");
    field.attachWithIME();

    // An attached delegate is not enough: text is dropped until the view's keyboard state is
    // switched on.
    HeadlessStage::text("ignored");
    EXPECT_EQ(field.content, "");

    stage.view()->setIMEKeyboardState(true);
    // Two letters of two bytes each follow Gr. The two backspaces below remove the two bytes of
    // the last letter, and the repeat counts like a first press.
    HeadlessStage::text("Gr\xC3\xBC\xC3\x9F");
    HeadlessStage::key(SDLK_BACKSPACE);
    HeadlessStage::key(SDLK_BACKSPACE, true);  // held key repeats
    HeadlessStage::text("e");
    // Return and keypad Enter each insert a newline, which gives the two at the end of the
    // expected text.
    HeadlessStage::key(SDLK_RETURN);
    HeadlessStage::key(SDLK_KP_ENTER);
    // The literal is split because e is a hexadecimal digit and would otherwise be read as part of
    // the escape before it.
    EXPECT_EQ(field.content, "Gr\xC3\xBC" "e\n\n");
    EXPECT_STREQ(CCIMEDispatcher::sharedDispatcher()->getContentText(), field.content.c_str());

    stage.view()->setIMEKeyboardState(false);
    // With the keyboard state off, editing keys are ignored as well as text, so the content stays
    // as it was.
    HeadlessStage::key(SDLK_BACKSPACE);
    HeadlessStage::text("z");
    EXPECT_EQ(field.content, "Gr\xC3\xBC" "e\n\n");
    field.detachWithIME();
}

} // namespace
