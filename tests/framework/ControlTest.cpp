// Controls and buttons through real touches: states, the order in which
// targets hear events, highlight and touch-up inside or outside, the zoom,
// and the layout of titles and backgrounds per state.

#include "HeadlessStage.h"
#include "PngFile.h"

#include "device/TempDir.h"
#include "framework/cocos-ext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

USING_NS_CC;
USING_NS_CC_EXT;
using kx9test::HeadlessStage;
namespace fs = std::filesystem;

namespace {

// Records "<name>:<event>" for every event it hears.
class Recorder : public CCObject {
public:
    // The log is borrowed and must outlive the recorder. Several recorders write to the same one,
    // so it shows the order in which different targets were called.
    Recorder(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void onEvent(CCObject* sender, CCControlEvent event)
    {
        lastSender = sender;
        m_log->push_back(m_name + ":" + std::to_string(event));
        // The hook runs after the entry is written, so it can look at the end of the log to learn
        // which event it is reacting to.
        if (onHeard)
            onHeard();
    }
    CCObject* lastSender = nullptr;
    std::function<void()> onHeard;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// Counts layout passes.
class CountingControl : public CCControl {
public:
    static CountingControl* make()
    {
        auto* control = new CountingControl();
        control->init();
        control->autorelease();
        return control;
    }
    // Replaces the real layout with a count, so no child is placed or shown by this control.
    void needsLayout() override { ++layouts; }
    int layouts = 0;
};

// Overrides the background rule the way the program's button does: while
// enabled the selected flag picks the selected background.
class SelectedLookButton : public CCControlButton {
public:
    // The flag wins over the state passed in, even a highlighted one. A disabled button skips the
    // rule and leaves the choice to the base class.
    CCScale9Sprite* getBackgroundSpriteForState(CCControlState state) override
    {
        if (isEnabled() && isSelected())
            state = CCControlStateSelected;
        return CCControlButton::getBackgroundSpriteForState(state);
    }
};

// Gives the tests a stage, real images and fonts, and recorders that share one log. Members are
// destroyed in reverse order, so the recorders go before the log they point to.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.file("Resources/medium/Common"));
        CCFileUtils::sharedFileUtils()->setResourceRoot(std::string(KX9_SOURCE_DIR) + "/Resources");
        // Relative names such as Common/Button.png are looked up in these folders below the root,
        // so this must come before a label or background is created.
        CCFileUtils::sharedFileUtils()->setSearchPaths({"medium", "data"});
    }
    // Drops the shared file utilities, so that the root and search paths set here do not carry
    // over into the next test.
    void TearDown() override { CCFileUtils::purgeFileUtils(); }

    static CCLabelBMFont* title(const char* text)
    {
        return CCLabelBMFont::create(text, "Fonts/HelMid24pt.fnt");
    }
    static CCScale9Sprite* background(const char* file = "Common/Button.png")
    {
        return CCScale9Sprite::create(file);
    }
    // A 100 by 40 button centred at (300, 200).
    CCControlButton* button()
    {
        CCControlButton* b = CCControlButton::create(title("Go"), background());
        b->setPreferredSize(CCSize(100, 40));
        b->setPosition(CCPoint(300, 200));
        // Zooming would change the scale during a press. With it off, the button keeps covering x
        // 250 to 350 and y 180 to 220, which the touch positions in the tests rely on.
        b->setZoomOnTouchDown(false);
        stage.scene()->addChild(b);
        return b;
    }
    // Window coordinates are y down from the top of the 768-point window.
    static void press(float x, float y) { HeadlessStage::press(x, 768 - y); }
    static void drag(float x, float y) { HeadlessStage::drag(x, 768 - y); }
    static void release(float x, float y) { HeadlessStage::release(x, 768 - y); }

    Recorder* recorder(const std::string& name)
    {
        // Each recorder has its own allocation, so the pointers handed out stay valid when the
        // vector grows.
        recorders.push_back(std::make_unique<Recorder>(&log, name));
        return recorders.back().get();
    }

    kx9test::TempDir dir;
    HeadlessStage stage;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Recorder>> recorders;
};

TEST_F(ControlTest, StatesFlagsAndLayoutPasses)
{
    CountingControl* control = CountingControl::make();
    EXPECT_EQ(control->getState(), CCControlStateNormal);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_TRUE(control->isIgnoreAnchorPointForPosition()) << "a plain control positions its corner";
    EXPECT_EQ(control->getTouchPriority(), 1);

    control->setEnabled(false);
    EXPECT_EQ(control->getState(), CCControlStateDisabled);
    // The control is disabled at this point, and neither flag moves it out of that state.
    control->setSelected(true);
    control->setHighlighted(true);
    EXPECT_TRUE(control->isSelected());
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_EQ(control->getState(), CCControlStateDisabled) << "the flags alone do not change the state";
    // Enabling puts the state back to normal although the selected and highlighted flags are both
    // still set.
    control->setEnabled(true);
    EXPECT_EQ(control->getState(), CCControlStateNormal);
    // One pass for each of the four setter calls above; creating the control adds none.
    EXPECT_EQ(control->layouts, 4);

    // On stage it registers at its priority and swallows.
    stage.scene()->addChild(control);
    CCTouchDispatcher* touches = HeadlessStage::director()->getTouchDispatcher();
    EXPECT_TRUE(touches->isRegistered(control));
    EXPECT_EQ(touches->priorityOf(control), 1);
}

TEST_F(ControlTest, EventsReachTargetsBitByBitInRegistrationOrder)
{
    CCControl* control = CCControl::create();
    Recorder* a = recorder("a");
    Recorder* b = recorder("b");
    Recorder* c = recorder("c");
    Recorder* d = recorder("d");
    const auto handler = cccontrol_selector(Recorder::onEvent);
    control->addTargetWithActionForControlEvents(a, handler, CCControlEventValueChanged);
    control->addTargetWithActionForControlEvents(b, handler, CCControlEventTouchDown);
    // One registration with two bits makes two separate calls when both events are sent.
    control->addTargetWithActionForControlEvents(c, handler, CCControlEventTouchDown | CCControlEventTouchUpInside);
    control->addTargetWithActionForControlEvents(d, handler, CCControlEventValueChanged);

    // The bits are served from the lowest up, 1, 32 and then 256, and registration order counts
    // only within one bit. That is why the target registered first, which wants only 256, is heard
    // after the touch events.
    control->sendActionsForControlEvents(CCControlEventTouchDown | CCControlEventTouchUpInside |
                                         CCControlEventValueChanged);
    EXPECT_EQ(log, (std::vector<std::string>{"b:1", "c:1", "c:32", "a:256", "d:256"}));
    EXPECT_EQ(a->lastSender, control);

    // A handler that removes a target changes the next send, not this one.
    log.clear();
    // This target hears touch-down before the one it removes, so the removal happens while the
    // send is still under way.
    b->onHeard = [&] { control->removeTargetWithActionForControlEvents(c, handler, CCControlEventTouchDown); };
    control->sendActionsForControlEvents(CCControlEventTouchDown);
    EXPECT_EQ(log, (std::vector<std::string>{"b:1", "c:1"}));
    log.clear();
    // Without this the hook would repeat the removal in the next send.
    b->onHeard = nullptr;
    // Only the touch-down bit was taken away, so the other target still hears touch-up-inside.
    control->sendActionsForControlEvents(CCControlEventTouchDown | CCControlEventTouchUpInside);
    EXPECT_EQ(log, (std::vector<std::string>{"b:1", "c:32"}));

    // Null target and action clear an event.
    log.clear();
    control->removeTargetWithActionForControlEvents(nullptr, nullptr, CCControlEventValueChanged);
    control->sendActionsForControlEvents(CCControlEventValueChanged);
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlTest, TouchInsideIsTestedInTheParentsSpaceEdgesIncluded)
{
    CCNode* parent = CCNode::create();
    parent->setPosition(CCPoint(100, 100));
    parent->setScale(2.f);
    stage.scene()->addChild(parent);
    CCControl* control = CCControl::create();
    control->setContentSize(CCSize(50, 20));
    control->setPosition(CCPoint(10, 10));  // corner at (10, 10) in the parent: (120..220, 120..160) on screen
    parent->addChild(control);

    // The touch is filled in by hand and given straight to the control, so neither the dispatcher
    // nor the press helpers play a part.
    CCTouch touch;
    const struct {
        float x, y;
        // The parent's scale doubles the control: from 100 + 10 * 2 = 120 it reaches 120 + 50 * 2
        // = 220 across and 120 + 20 * 2 = 160 up. Points on those edges count as inside, one point
        // beyond does not.
        bool inside;
    } cases[] = {{121, 121, true}, {120, 120, true}, {220, 160, true}, {221, 150, false}, {150, 119, false}};
    for (const auto& c : cases) {
        touch.setTouchInfo(0, c.x, 768 - c.y);
        EXPECT_EQ(control->isTouchInside(&touch), c.inside) << c.x << "," << c.y;
    }
    EXPECT_TRUE(control->hasVisibleParents());
    // Hiding an ancestor is enough; the control's own visible flag stays set.
    parent->setVisible(false);
    EXPECT_FALSE(control->hasVisibleParents());
}

TEST_F(ControlTest, ButtonHighlightsOnTouchDownAndReportsTheReleaseInsideOrOutside)
{
    CCControlButton* b = button();
    Recorder* target = recorder("t");
    b->addTargetWithActionForControlEvents(target, cccontrol_selector(Recorder::onEvent),
                                           CCControlEventTouchDown | CCControlEventTouchUpInside |
                                               CCControlEventTouchUpOutside);
    // Noted from inside the handler, because a check after the press could not tell whether the
    // highlight came before the event or after it.
    bool highlightedWhenDown = false;
    target->onHeard = [&] {
        if (log.back() == "t:1")
            highlightedWhenDown = b->isHighlighted() && b->getState() == CCControlStateHighlighted;
        // A handler for the release may therefore change the button's look without a later
        // unhighlight undoing it.
        if (log.back() == "t:32") {
            EXPECT_FALSE(b->isHighlighted()) << "the highlight is cleared before touch-up-inside";
        }
    };

    press(300, 200);
    EXPECT_TRUE(highlightedWhenDown);
    release(300, 200);
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(b->getState(), CCControlStateNormal);
    EXPECT_EQ(log, (std::vector<std::string>{"t:1", "t:32"}));

    log.clear();
    // Off centre but still within the button. The position dragged to lies far outside, so the
    // release counts as touch-up-outside, event 64.
    press(260, 190);
    drag(500, 500);
    EXPECT_FALSE(b->isHighlighted()) << "dragging out unhighlights";
    release(500, 500);
    EXPECT_EQ(log, (std::vector<std::string>{"t:1", "t:64"}));

    // Out and back in again: up inside.
    log.clear();
    press(300, 200);
    drag(500, 500);
    // Coming back inside highlights the button again and sends no second touch-down; where the
    // finger is at the release decides the event.
    drag(340, 210);
    EXPECT_TRUE(b->isHighlighted());
    release(340, 210);
    EXPECT_EQ(log, (std::vector<std::string>{"t:1", "t:32"}));
}

TEST_F(ControlTest, ButtonIgnoresTouchesWhenDisabledHiddenOrOutside)
{
    CCControlButton* b = button();
    Recorder* target = recorder("t");
    b->addTargetWithActionForControlEvents(target, cccontrol_selector(Recorder::onEvent), CCControlEventTouchDown);
    CCTouchDispatcher* touches = HeadlessStage::director()->getTouchDispatcher();

    CCTouch touch;
    touch.setTouchInfo(0, 300, 768 - 200);
    // Shows first that this very touch is accepted, so the refusals below can come only from the
    // one condition changed each time.
    EXPECT_TRUE(b->ccTouchBegan(&touch, nullptr));
    // Ends the press, so the button is back to normal before the next attempt; the log is then
    // cleared of its touch-down.
    b->ccTouchEnded(&touch, nullptr);
    log.clear();

    b->setEnabled(false);
    EXPECT_FALSE(b->ccTouchBegan(&touch, nullptr));
    // Each condition is undone before the next is set, otherwise a refusal could still come from
    // the earlier one.
    b->setEnabled(true);
    b->getParent()->setVisible(false);
    EXPECT_FALSE(b->ccTouchBegan(&touch, nullptr));
    b->getParent()->setVisible(true);
    b->setVisible(false);
    EXPECT_FALSE(b->ccTouchBegan(&touch, nullptr));
    b->setVisible(true);
    // One point beyond the right edge, which is at 300 + 50 = 350.
    touch.setTouchInfo(0, 351, 768 - 200);
    EXPECT_FALSE(b->ccTouchBegan(&touch, nullptr));
    EXPECT_TRUE(log.empty());
    // Refusing touches does not take the button off the dispatcher: it stays registered at its
    // priority.
    EXPECT_EQ(touches->priorityOf(b), 1);
}

TEST_F(ControlTest, ZoomOnTouchDownScalesWhilePressed)
{
    CCControlButton* b = button();
    b->setZoomOnTouchDown(true);
    press(300, 200);
    // The tag lets the button find its running zoom. The check comes before any tick, while the
    // action cannot have ended yet.
    ASSERT_NE(b->getActionByTag(CCControlButton::kZoomActionTag), nullptr);
    // The three steps stand at 0, 0.03 and 0.06 seconds, by which time the zoom must have reached
    // its full 1.1.
    HeadlessStage::tick(0.03f, 3);
    EXPECT_FLOAT_EQ(b->getScale(), 1.1f);
    release(300, 200);
    HeadlessStage::tick(0.03f, 3);
    EXPECT_FLOAT_EQ(b->getScale(), 1.f);

    // Selected buttons do not zoom, nor do buttons with the zoom off.
    b->setSelected(true);
    press(300, 200);
    HeadlessStage::tick(0.03f, 3);
    EXPECT_FLOAT_EQ(b->getScale(), 1.f);
    release(300, 200);
    b->setSelected(false);
    b->setZoomOnTouchDown(false);
    press(300, 200);
    HeadlessStage::tick(0.03f, 3);
    EXPECT_FLOAT_EQ(b->getScale(), 1.f);
    // Shows that no zoom was started at all, which the scale alone could not tell from one that
    // ended where it began.
    EXPECT_EQ(b->getActionByTag(CCControlButton::kZoomActionTag), nullptr);
}

TEST_F(ControlTest, TitlesAndBackgroundsFollowTheStateWithNormalAsFallback)
{
    CCControlButton* b = button();
    // The background given at creation serves as the one for the normal state, and so as the
    // fallback for states without their own.
    CCScale9Sprite* normal = b->getBackgroundSprite();
    CCScale9Sprite* highlighted = background("Common/ButtonHighlighted.png");
    CCScale9Sprite* selected = background("Common/ButtonOn.png");
    b->setBackgroundSpriteForState(highlighted, CCControlStateHighlighted);
    b->setBackgroundSpriteForState(selected, CCControlStateSelected);
    b->setTitleForState(CCString::create("Off"), CCControlStateNormal);
    b->setTitleForState(CCString::create("On"), CCControlStateSelected);
    b->setTitleColorForState(ccc3(200, 200, 200), CCControlStateNormal);
    // The cast holds because the helper made the title as a bitmap font label. The button keeps
    // this one label and swaps its text and colour by state, so the pointer stays good for the
    // checks below.
    auto* label = static_cast<CCLabelBMFont*>(b->getTitleLabel());

    EXPECT_STREQ(label->getString(), "Off");
    EXPECT_EQ(label->getColor(), ccc3(200, 200, 200));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(highlighted->isVisible());

    // On a button, unlike on the plain control, setting the flag also changes the state.
    b->setSelected(true);
    EXPECT_EQ(b->getState(), CCControlStateSelected);
    EXPECT_STREQ(label->getString(), "On");
    EXPECT_TRUE(selected->isVisible());
    EXPECT_FALSE(normal->isVisible());

    // Pressing a selected button: highlighted background, and no highlighted
    // title, so the normal one.
    press(300, 200);
    EXPECT_TRUE(highlighted->isVisible());
    EXPECT_FALSE(selected->isVisible());
    EXPECT_STREQ(label->getString(), "Off");
    release(300, 200);

    // Every background takes the preferred size; the label sits at the centre
    // with its anchor.
    for (CCScale9Sprite* sprite : {normal, highlighted, selected})
        EXPECT_EQ(sprite->getContentSize(), CCSize(100, 40));
    EXPECT_EQ(b->getContentSize(), CCSize(100, 40));
    EXPECT_FALSE(b->isIgnoreAnchorPointForPosition());
    b->setLabelAnchorPoint(CCPoint(0.5f, 0.25f));
    // The position is half of 100 by 40 whatever the anchor is; the anchor only decides which
    // point of the label lies there.
    EXPECT_EQ(label->getPosition(), CCPoint(50, 20));
    EXPECT_EQ(label->getAnchorPoint(), CCPoint(0.5f, 0.25f));
    // The button's own anchor is its centre, so its corner is at 300 - 50 and 200 - 20.
    EXPECT_EQ(b->boundingBox().origin, CCPoint(250, 180));

    // Disabled: the disabled state, which has no parts of its own.
    b->setSelected(false);
    // Neither a background nor a title was set for this state, so the lookup falls back to the
    // normal ones.
    b->setEnabled(false);
    EXPECT_EQ(b->getState(), CCControlStateDisabled);
    EXPECT_TRUE(normal->isVisible());
}

TEST_F(ControlTest, OverriddenBackgroundRuleAndChildrenOfTheProgramSurviveLayout)
{
    // Created by hand because the create functions make the base class, whose background rule is
    // the one replaced here.
    auto* b = new SelectedLookButton();
    ASSERT_TRUE(b->initWithLabelAndBackgroundSprite(title("Mute"), background()));
    b->autorelease();
    CCScale9Sprite* selected = background("Common/ButtonOn.png");
    b->setBackgroundSpriteForState(selected, CCControlStateSelected);
    b->setPreferredSize(CCSize(106, 40));
    // A child added from outside, which the button does not know as one of its parts. The layout
    // passes set off below must leave it attached and visible.
    CCSprite* lamp = CCSprite::create("Common/LEDGreen.png");
    b->addChild(lamp, 1);

    // The base rule would show the normal background for the normal state.
    b->setSelected(true);
    b->setHighlighted(false);  // back to the normal state, still selected
    EXPECT_EQ(b->getState(), CCControlStateNormal);
    EXPECT_TRUE(selected->isVisible());

    // Setting a state's background again (the message box does so for every
    // message) keeps it in place.
    b->setBackgroundSpriteForState(selected, CCControlStateSelected);
    EXPECT_EQ(selected->getParent(), b);
    EXPECT_TRUE(selected->isVisible());

    b->setTitleForState(CCString::create("Muted"), CCControlStateNormal);
    b->setPreferredSize(CCSize(200, 50));
    // Disabling switches off the overridden rule, so the selected background is no longer the one
    // chosen.
    b->setEnabled(false);
    EXPECT_EQ(lamp->getParent(), b);
    EXPECT_TRUE(lamp->isVisible());

    // Opacity reaches the background and the title's glyphs.
    b->setOpacity(100);
    EXPECT_EQ(selected->getDisplayedOpacity(), 100);
    auto* label = static_cast<CCLabelBMFont*>(b->getTitleLabel());
    // Checked on a single letter, because the opacity has to pass through two levels: from the
    // button to the label, and from there to the glyphs.
    EXPECT_EQ(label->getGlyph(0)->getDisplayedOpacity(), 100);
}

TEST_F(ControlTest, ButtonsWithMissingPartsStillWork)
{
    // A background image that could not be loaded comes as null.
    CCControlButton* noBackground = CCControlButton::create(title("Only text"), nullptr);
    ASSERT_NE(noBackground, nullptr);
    // With no background there are no margins either: the button is exactly as large as its text
    // until a preferred size is set.
    EXPECT_EQ(noBackground->getContentSize(), noBackground->getTitleLabel()->getContentSize());
    noBackground->setPreferredSize(CCSize(120, 40));
    EXPECT_EQ(noBackground->getContentSize(), CCSize(120, 40));

    CCControlButton* onlyBackground = CCControlButton::create(background("Common/ButtonTransparent.png"));
    ASSERT_NE(onlyBackground, nullptr);
    onlyBackground->setPreferredSize(CCSize(200, 110));
    EXPECT_EQ(onlyBackground->getContentSize(), CCSize(200, 110));
    // A button made from a background alone still has a title label, an empty one of another class
    // than the bitmap font label, so code that asks for the title gets an object.
    EXPECT_EQ(dynamic_cast<CCLabelTTF*>(onlyBackground->getTitleLabel())->getContentSize(), CCSize(0, 0));

    // Without a preferred size the background wraps the label with margins.
    CCControlButton* wrapped = CCControlButton::create(title("Wrap"), background());
    const CCSize labelSize = wrapped->getTitleLabel()->getContentSize();
    // The margins add 48 points to the width and 24 to the height of the label, whatever the size
    // of the background image.
    EXPECT_EQ(wrapped->getContentSize(), CCSize(labelSize.width + 48, labelSize.height + 24));
}

} // namespace
