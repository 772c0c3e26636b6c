// Buttons on the headless stage through real touches: the program's state
// rules and looks, the factories, and the bound buttons against an offline
// unit (what a touch sends, when the look follows the unit, value-changed
// from the second value on, the disabled button).

#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/WidgetStage.h"

#include "widgets/AC2Button.h"
#include "widgets/AC2ButtonBump.h"
#include "widgets/KX9Colours.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/MakeButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

USING_NS_CC;
USING_NS_CC_EXT;
using namespace kx9test;

namespace {

// The look of a button: which background shows, and the title.
CCScale9Sprite* shownBackground(CCControlButton* button)
{
    return button->getBackgroundSprite();
}
std::string shownTitle(CCControlButton* button)
{
    // A button may have no title for its state; the null pointer becomes an empty text, since a
    // std::string can't be built from null.
    return button->getCurrentTitle() ? button->getCurrentTitle()->getCString() : "";
}

// Puts real buttons on a stage next to the offline unit. Tests build a button through dress(),
// which places it where tap() touches, then compare the background shown with the sprite pointers
// kept here. For bound buttons they alternate between feeding unit lines in and reading what was
// sent; sent() hands over only the lines since its last call, so a bare call discards earlier
// traffic.
class ButtonsOffline : public OfflineUnit {
protected:
    ~ButtonsOffline() override
    {
        // Bound buttons were given the address of the manager, which belongs to the base class.
        // They are taken off the stage here, and one more frame runs, while the stage and the
        // manager both still exist.
        stage.scene()->removeAllChildren();
        HeadlessStage::tick();
    }

    // A button with its own background per state, titled "Off" (normal) and
    // "On" (selected), 100 by 40 at (200, 300).
    template <class Button>
    Button* dress(Button* button)
    {
        // The normal sprite is the one the button was created with, so it is fetched rather than
        // made. Every call overwrites all four pointers: after dressing a second button,
        // comparisons hold for that one only.
        normal = button->getBackgroundSpriteForState(CCControlStateNormal);
        highlighted = CCScale9Sprite::create("Common/ButtonHighlighted.png");
        selected = CCScale9Sprite::create("Common/ButtonOn.png");
        disabled = CCScale9Sprite::create("Common/Button_mobile.png");
        button->setBackgroundSpriteForState(highlighted, CCControlStateHighlighted);
        button->setBackgroundSpriteForState(selected, CCControlStateSelected);
        button->setBackgroundSpriteForState(disabled, CCControlStateDisabled);
        button->setTitleForState(CCString::create("Off"), CCControlStateNormal);
        // The highlighted state gets a background but no title, which is why a highlighted button
        // is expected to read "Off".
        button->setTitleForState(CCString::create("On"), CCControlStateSelected);
        button->setPreferredSize(CCSize(100, 40));
        button->setPosition(CCPoint(200, 300));
        stage.scene()->addChild(button);
        return button;
    }
    static CCLabelBMFont* label(const char* text) { return CCLabelBMFont::create(text, "Fonts/HelNeue22.fnt"); }
    static CCScale9Sprite* plain() { return CCScale9Sprite::create("Common/Button.png"); }

    // A press writes the off value when the button is lit and the on value otherwise. Passing the
    // same number twice makes a button that writes it in both cases.
    AC2Button* onOffButton(double offValue = 0.0, double onValue = 1.0)
    {
        return dress(AC2Button::create(label("Comp"), plain(), &manager, path(kOnOff), offValue, onValue));
    }
    // Only the first character decides: "1" reports On at 100 percent, anything else Off at 0
    // percent.
    void reportOnOff(const char* units)
    {
        answerSubscribed(kOnOff, units[0] == '1' ? "On" : "Off", units, units[0] == '1' ? "100" : "0");
    }
    // The point is the position dress() gives a button. Press and release are both needed, since
    // bound buttons write on the press while touch-up-inside comes with the release.
    void tap()
    {
        pressAt(200, 300);
        releaseAt(200, 300);
    }

    // Declared before the stage, so the resources are set up first and, as members are destroyed
    // in reverse order, outlive it.
    ProgramResources resources;
    HeadlessStage stage;
    // Plain pointers for comparison; the button holds the sprites, so they must not be used once
    // it is gone.
    CCScale9Sprite* normal = nullptr;
    CCScale9Sprite* highlighted = nullptr;
    CCScale9Sprite* selected = nullptr;
    CCScale9Sprite* disabled = nullptr;
};

// The highlight covers the selected look without clearing the selected flag, so the release brings
// the selected look back with no further call.
TEST_F(ButtonsOffline, SelectedButtonShowsTheHighlightWhilePressedAndItsSelectedLookAfter)
{
    KX9ControlButton* button = dress(KX9ControlButton::create(label("Mute"), plain()));
    EXPECT_FALSE(button->getZoomOnTouchDown());
    button->setSelected(true);
    EXPECT_EQ(CCControlStateSelected, button->getState());
    EXPECT_EQ(selected, shownBackground(button));
    EXPECT_EQ("On", shownTitle(button));

    pressAt(200, 300);
    EXPECT_EQ(CCControlStateHighlighted, button->getState());
    EXPECT_EQ(highlighted, shownBackground(button));
    EXPECT_EQ("Off", shownTitle(button)); // no title of its own for the highlight
    HeadlessStage::tick(0.1f, 3);
    EXPECT_EQ(1.f, button->getScale()); // zoom off
    releaseAt(200, 300);
    EXPECT_EQ(CCControlStateSelected, button->getState());
    EXPECT_EQ(selected, shownBackground(button));
    EXPECT_EQ("On", shownTitle(button));

    // Unselecting while highlighted keeps the highlight.
    button->setHighlighted(true);
    button->setSelected(false);
    EXPECT_EQ(CCControlStateHighlighted, button->getState());
    // With the selected flag already cleared, dropping the highlight leads to the normal state and
    // not back to the selected one.
    button->setHighlighted(false);
    EXPECT_EQ(CCControlStateNormal, button->getState());
    EXPECT_EQ(normal, shownBackground(button));
}

// Disabled wins over the other states, and setters called meanwhile change flags without changing
// the state shown.
TEST_F(ButtonsOffline, DisabledButtonIsDimmedUsesItsStatesBackgroundAndTakesNoTouch)
{
    KX9ControlButton* button = dress(KX9ControlButton::create(label("Mute"), plain()));
    EventLog log;
    log.listenTo(button, CCControlEventTouchDown | CCControlEventTouchUpInside);
    button->setEnabled(false);
    EXPECT_EQ(100, button->getOpacity());
    EXPECT_EQ(CCControlStateDisabled, button->getState());
    EXPECT_EQ(disabled, shownBackground(button));
    // Neither selecting nor unhighlighting leaves the disabled state behind.
    button->setSelected(false);
    button->setHighlighted(false);
    EXPECT_EQ(CCControlStateDisabled, button->getState());
    tap();
    EXPECT_TRUE(log.events.empty());

    button->setEnabled(true);
    EXPECT_EQ(255, button->getOpacity());
    EXPECT_EQ(CCControlStateNormal, button->getState());
    EXPECT_EQ(normal, shownBackground(button));
    // The same tap that went unheard before now gives both events in order, which shows that the
    // disabling stopped it and not a missed position.
    tap();
    EXPECT_EQ((std::vector<unsigned>{CCControlEventTouchDown, CCControlEventTouchUpInside}), log.events);
    // Enabled, the flags choose the background: a selected flag left from
    // before shows the selected background in the normal state.
    button->setEnabled(false);
    // The flag is set while the button is disabled. Enabling then yields the normal state with the
    // selected background, so getState() alone does not tell which background is visible.
    button->setSelected(true);
    button->setEnabled(true);
    EXPECT_EQ(CCControlStateNormal, button->getState());
    EXPECT_EQ(selected, shownBackground(button));
}

// The two buttons differ in the zoom argument and stand 400 apart, so a touch on one can't reach
// the other.
TEST_F(ButtonsOffline, ControlButtonFactoryDressesPlacesAndZoomsOnlyWhenAsked)
{
    CCLayer* layer = CCLayer::create();
    stage.scene()->addChild(layer);
    EventLog log;
    KX9ControlButton* zooming = makeControlButton(layer, "OK", 200, 300, cccontrol_selector(EventLog::onEvent), &log,
                                                  7, 130, 3, true);
    KX9ControlButton* still = makeControlButton(layer, "Cancel", 600, 300, cccontrol_selector(EventLog::onEvent),
                                                &log, 8, 130, 3, false);
    ASSERT_NE(nullptr, zooming);
    ASSERT_NE(nullptr, still);
    EXPECT_EQ(layer, zooming->getParent());
    EXPECT_EQ(7, zooming->getTag());
    EXPECT_EQ(3, zooming->getZOrder());
    EXPECT_EQ(CCPoint(200, 300), zooming->getPosition());
    // Only the width comes from the caller; the height of 40 is the factory's.
    EXPECT_EQ(CCSize(130, 40), zooming->getPreferredSize());
    EXPECT_EQ(CCSize(130, 40), zooming->getContentSize());
    EXPECT_EQ("OK", shownTitle(zooming));
    EXPECT_EQ(kButtonLabelColor, zooming->getCurrentTitleColor());
    auto* title = dynamic_cast<CCLabelBMFont*>(zooming->getTitleLabel());
    ASSERT_NE(nullptr, title);
    // Only the file name is looked for, so a directory in front of it does not matter.
    EXPECT_NE(std::string::npos, std::string(title->getFntFile()).find("HelMid24pt.fnt"));
    // The texture cache returns the same texture for the same file, so comparing pointers tells
    // which image a background uses.
    CCTexture2D* on = CCTextureCache::sharedTextureCache()->addImage("Common/ButtonOn.png");
    CCTexture2D* off = CCTextureCache::sharedTextureCache()->addImage("Common/Button.png");
    EXPECT_EQ(on, zooming->getBackgroundSpriteForState(CCControlStateNormal)->getTexture());
    EXPECT_EQ(on, zooming->getBackgroundSpriteForState(CCControlStateSelected)->getTexture());
    zooming->setEnabled(false);
    EXPECT_EQ(off, shownBackground(zooming)->getTexture());
    // The touches below need the button enabled again.
    zooming->setEnabled(true);

    pressAt(200, 300);
    // Three frames of a thirtieth of a second make 0.1 seconds, enough for the zoom to reach its
    // end value of 1.1.
    HeadlessStage::tick(1.f / 30.f, 3);
    EXPECT_FLOAT_EQ(1.1f, zooming->getScale());
    releaseAt(200, 300);
    HeadlessStage::tick(1.f / 30.f, 3);
    EXPECT_FLOAT_EQ(1.f, zooming->getScale());
    // The press is not logged: the factory connects the handler to touch-up-inside alone.
    EXPECT_EQ(std::vector<unsigned>{CCControlEventTouchUpInside}, log.events);
    EXPECT_EQ(zooming, log.lastSender);

    // A selected button does not zoom; one made without zoom never does.
    zooming->setSelected(true);
    pressAt(200, 300);
    HeadlessStage::tick(1.f / 30.f, 3);
    EXPECT_FLOAT_EQ(1.f, zooming->getScale());
    releaseAt(200, 300);
    pressAt(600, 300);
    HeadlessStage::tick(1.f / 30.f, 3);
    EXPECT_FLOAT_EQ(1.f, still->getScale());
    releaseAt(600, 300);
    EXPECT_EQ(still, log.lastSender);
}

// The look follows the unit and not the finger. A press only sends a request, and the button
// changes when the answer arrives, so a lost or refused set can't leave it showing a value the
// unit does not have.
TEST_F(ButtonsOffline, BoundButtonWritesOnTouchDownAndLightsOnlyWhenTheUnitReports)
{
    AC2Button* button = onOffButton();
    EventLog log;
    log.listenTo(button, CCControlEventValueChanged);
    EXPECT_EQ(Lines{protocolLine("sub", kOnOff + "\\*")}, sent());
    tap(); // the unit has not reported yet: nothing leaves
    EXPECT_TRUE(sent().empty());

    reportOnOff("1");
    EXPECT_TRUE(button->isOn());
    // A bound button shows "on" through the highlighted background, not the selected one.
    EXPECT_EQ(highlighted, shownBackground(button)); // the lit look
    EXPECT_EQ("Off", shownTitle(button));           // with the normal title
    EXPECT_TRUE(log.events.empty());                // the first value fires nothing

    pressAt(200, 300);
    // The button is lit, so the press writes the off value.
    EXPECT_EQ(Lines{protocolLine("set", kOnOff + "\\f", {"0"})}, sent());
    releaseAt(200, 300);
    EXPECT_TRUE(button->isOn()); // still lit: the unit has not answered
    EXPECT_EQ(highlighted, shownBackground(button));

    answer(protocolLine("setr", kOnOff + "\\f", {"0"}));
    EXPECT_FALSE(button->isOn());
    EXPECT_EQ(normal, shownBackground(button));
    // One event for two reports: the first value only sets the look, the second is a change.
    EXPECT_EQ(std::vector<unsigned>{CCControlEventValueChanged}, log.events);
    tap();
    EXPECT_EQ(Lines{protocolLine("set", kOnOff + "\\f", {"1"})}, sent());
}

// A new binding to a known value gets it during creation, without waiting for another line from
// the unit.
TEST_F(ButtonsOffline, ButtonOnAValueTheUnitHasReportedAlreadyLightsAtOnce)
{
    AC2Button* first = onOffButton();
    reportOnOff("1");
    ASSERT_TRUE(first->isOn());
    // Drops the first button's subscription, so that the check below sees only what the second one
    // causes.
    sent();

    AC2Button* second = dress(AC2Button::create(label("Comp"), plain(), &manager, path(kOnOff), 0.0, 1.0));
    EXPECT_TRUE(sent().empty()); // the handle is subscribed already
    EXPECT_TRUE(second->isOn());
    EXPECT_TRUE(second->isHighlighted());
    EXPECT_EQ(highlighted, shownBackground(second));
    EXPECT_EQ(255, second->getOpacity());
}

// The reported float is widened to double and compared without tolerance. 0.5 is exact in both
// types and matches; 0.1f widens to about 0.1000000015, which is not the double 0.1, so that
// button stays dark.
TEST_F(ButtonsOffline, OnValueMatchesTheUnitsValueOnlyExactlyAfterWidening)
{
    struct Case {
        double onValue;
        float reported;
        bool lit;
    };
    for (const Case c : {Case{0.0, 0.f, true}, Case{1.0, 1.f, true}, Case{0.5, 0.5f, true}, Case{0.1, 0.1f, false},
                         Case{1.0, 0.f, false}, Case{-3.0, -3.f, true}}) {
        // With an empty path the value is handed over directly by setValue(), and no unit line is
        // involved.
        AC2Button* button = AC2Button::create(label("x"), plain(), &manager, Crossroads::NetPath(), 0.0, c.onValue);
        ASSERT_NE(nullptr, button);
        button->setValue(c.reported);
        EXPECT_EQ(c.lit, button->isOn()) << c.onValue;
        EXPECT_EQ(c.lit, button->isHighlighted()) << c.onValue;
    }
}

// On and off value are both 1, so a press sends 1 from either state. Pressing a lit choice
// therefore can't switch it off.
TEST_F(ButtonsOffline, ChoiceButtonsWriteTheirOwnValueWhetherLitOrNot)
{
    AC2Button* choice = onOffButton(1.0, 1.0);
    reportOnOff("0");
    sent();
    tap();
    EXPECT_EQ(Lines{protocolLine("set", kOnOff + "\\f", {"1"})}, sent());
    answer(protocolLine("setr", kOnOff + "\\f", {"1"}));
    EXPECT_TRUE(choice->isOn());
    tap();
    EXPECT_EQ(Lines{protocolLine("set", kOnOff + "\\f", {"1"})}, sent());
    // The unit keeps its value and reports no change: the choice stays lit.
    answer(protocolLine("setr", kOnOff + "\\f", {"1"}));
    EXPECT_TRUE(choice->isHighlighted());
    EXPECT_EQ(highlighted, shownBackground(choice));
}

// A bump is relative, so the button sends its step of -2 and never a value of its own. It still
// subscribes, and like the other bound buttons sends nothing before the unit has reported.
TEST_F(ButtonsOffline, BumpButtonSendsItsStepsAndIgnoresTheUnitsValues)
{
    AC2ButtonBump* down = dress(AC2ButtonBump::create(label("-"), plain(), &manager, path(kThreshold), -2.0));
    EventLog log;
    log.listenTo(down, CCControlEventValueChanged);
    EXPECT_EQ(Lines{protocolLine("sub", kThreshold + "\\*")}, sent());
    tap();
    EXPECT_TRUE(sent().empty());
    answerThreshold();
    tap();
    EXPECT_EQ(Lines{protocolLine("bump", kThreshold + "\\step", {"-2"})}, sent());
    // Both the answer to a bump and a plain set arrive here; neither may light the button or fire
    // value-changed.
    answer(protocolLine("bumpr", kThreshold + "\\%", {"63.3"}));
    answer(protocolLine("set", kThreshold + "\\%", {"50"}));
    EXPECT_EQ(normal, shownBackground(down));
    EXPECT_FALSE(down->isHighlighted());
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ButtonsOffline, ButtonTheUnitDisablesIsDimmedAndTakesNoTouchUntilEnabledAgain)
{
    AC2Button* button = onOffButton();
    EventLog log;
    log.listenTo(button, CCControlEventTouchDown);
    reportOnOff("0");
    sent();
    answer(protocolLine("set", kOnOff + "\\Enabled", {"false"}));
    // The name is qualified because the bound control and the button each have an enabled flag.
    // The unit's line has to reach both, or the button would look disabled and still take touches.
    EXPECT_FALSE(button->AC2GuiControl::isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->isTouchEnabled());
    EXPECT_EQ(100, button->getOpacity());
    EXPECT_EQ(disabled, shownBackground(button));
    tap();
    EXPECT_TRUE(log.events.empty()); // the touch is not claimed
    EXPECT_TRUE(sent().empty());

    answer(protocolLine("set", kOnOff + "\\Enabled", {"true"}));
    EXPECT_EQ(255, button->getOpacity());
    tap();
    EXPECT_EQ(std::vector<unsigned>{CCControlEventTouchDown}, log.events);
    // The value was 0 throughout, so the first press after enabling asks for 1; the tap made while
    // disabled was not kept for later.
    EXPECT_EQ(Lines{protocolLine("set", kOnOff + "\\f", {"1"})}, sent());
}

// Both buttons share one path but only one has a target. Passing 300 and 160 as widths gives 106
// in both cases.
TEST_F(ButtonsOffline, BoundButtonFactoriesMakeTheFixedSizeAndTellTheScreenAfterTheBinding)
{
    CCLayer* layer = CCLayer::create();
    stage.scene()->addChild(layer);
    EventLog log;
    AC2Button* plainBound = makeBoundButton(layer, "Store", 600, 300, path(kOnOff), &manager, 4, 300, 2, false);
    AC2Button* withTarget = makeButtonWithTarget(layer, "Recall", 200, 300, path(kOnOff), &manager,
                                                 cccontrol_selector(EventLog::onEvent), &log, 11, 160, 2, false);
    ASSERT_NE(nullptr, plainBound);
    ASSERT_NE(nullptr, withTarget);
    EXPECT_EQ(CCSize(106, 40), plainBound->getPreferredSize()); // the width is not used
    EXPECT_EQ(CCSize(106, 40), withTarget->getPreferredSize());
    EXPECT_EQ(11, withTarget->getTag());
    EXPECT_EQ(layer, withTarget->getParent());
    EXPECT_EQ(0.0, withTarget->offValue());
    EXPECT_EQ(1.0, withTarget->onValue());
    sent();
    // One report serves both buttons, since they are bound to the same value.
    reportOnOff("0");

    pressAt(200, 300);
    // The set leaves on the press, the target hears of the release. A handler can thus rely on the
    // write having been sent, but not on the unit having answered it.
    EXPECT_EQ(Lines{protocolLine("set", kOnOff + "\\f", {"1"})}, sent()); // on touch-down
    EXPECT_TRUE(log.events.empty());
    releaseAt(200, 300);
    EXPECT_EQ(std::vector<unsigned>{CCControlEventTouchUpInside}, log.events);
    EXPECT_EQ(withTarget, log.lastSender);
}

} // namespace
