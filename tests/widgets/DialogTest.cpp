// The modal dialog and the message box on a headless stage through real
// touches and keys: the dialog's layout, showing and hiding with their fades,
// touches swallowed at the highest priority and handed to its buttons and
// text box, the owner's handler per tag; the message box's flags, fades,
// queueing, blocking, busy animation and the cut of long texts.

#include "tests/widgets/InputStage.h"

#include "widgets/KX9Colours.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Dialog.h"
#include "widgets/KX9MessageBox.h"
#include "widgets/KX9TextBox.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

// Drives a real dialog and message box with simulated touches, typed keys and fixed frames of a
// thirtieth of a second, then reads back opacity, titles, textures and the calls that reached the
// owner. A touch floor on the scene counts what nobody swallowed, which is how blocking and
// passing are told apart. The message box tests build on the dialog's fixture, so both share the
// stage, the owner and the floor. Fades take one second and their first frame counts as no time,
// so 31 frames finish one.
USING_NS_CC;
USING_NS_CC_EXT;
using namespace kx9test;

namespace {

// The three tags differ so that the owner's record tells which control sent a call.
constexpr int kOk = 3000;
constexpr int kCancel = 3001;
constexpr int kEnter = 3002;
// The touch dispatcher serves lower numbers first, so this value puts its holder ahead of ordinary
// screens.
constexpr int kTopPriority = INT_MIN + 1;
const CCPoint kCentre(512.f, 500.f);
constexpr float kFrame = 1.f / 30.f;

// The screen that owns the dialog: records the tag of every sender.
class Owner : public CCLayer {
public:
    static Owner* create() { return ccCreate<Owner>([](Owner* owner) { return owner->init(); }); }
    void onButton(CCObject* sender, CCControlEvent event)
    {
        // The sender arrives as a plain object, and the tag belongs to the node. Both lists grow
        // together, so the same index in each describes one call.
        tags.push_back(dynamic_cast<CCNode*>(sender)->getTag());
        events.push_back(event);
    }
    std::vector<int> tags;
    std::vector<unsigned int> events;
};


// Half the content size in the node's own space, converted to world coordinates, which the
// simulated touches use.
CCPoint centreOf(CCNode* node)
{
    const CCSize& size = node->getContentSize();
    return node->convertToWorldSpace(CCPoint(size.width / 2.f, size.height / 2.f));
}
// A text box lays itself out around its origin.
CCPoint centreOf(KX9TextBox* box)
{
    // The overload is chosen by the static type: passed as a plain node, a text box would get the
    // half-size offset and the touch would land off its middle.
    return box->convertToWorldSpace(CCPointZero);
}

class DialogTest : public InputStage {
protected:
    DialogTest()
    {
        owner = Owner::create();
        stage.scene()->addChild(owner);
        floor = TouchFloor::create();
        floor->setTouchEnabled(true);
        stage.scene()->addChild(floor);
    }
    // Checked after each test of this fixture: one that shows a dialog with a text box must hide
    // it or take the focus away before it ends.
    ~DialogTest() override { EXPECT_EQ(KX9TextBox::focusedBox(), nullptr); }

    KX9Dialog* makeDialog(int textBoxTag = kEnter, int inputType = 9)
    {
        KX9Dialog* dialog = KX9Dialog::create(owner, kCentre, cccontrol_selector(Owner::onButton), kOk, kCancel,
                                              textBoxTag, "Preset name", "Name", inputType, INT_MAX - 1);
        // A failed ASSERT returns without a value, which a function returning a pointer cannot do,
        // so this check only records the failure.
        EXPECT_NE(dialog, nullptr);
        owner->addChild(dialog);
        return dialog;
    }
    static void tick(float seconds)
    {
        // Runs whole frames, 15 of them for 0.5 s. The small tolerance absorbs rounding in the
        // summed time, which could otherwise fall just short of the end and add a frame.
        for (float t = 0.f; t < seconds - 1e-4f; t += kFrame)
            HeadlessStage::tick(kFrame);
    }
    static int priorityOf(CCTouchDelegate* delegate)
    {
        return CCDirector::sharedDirector()->getTouchDispatcher()->priorityOf(delegate);
    }

    Owner* owner = nullptr;
    TouchFloor* floor = nullptr;
};

// --- Dialog ------------------------------------------------------------------------

TEST_F(DialogTest, TheBoxIsSizedByWhetherItHasATextBoxAndLaidOutAroundItsCentre)
{
    KX9Dialog* plain = makeDialog(KX9Dialog::kNoTextBox);
    EXPECT_FALSE(plain->hasTextBox());
    EXPECT_EQ(plain->getTextBox(), nullptr);
    EXPECT_EQ(plain->getBox()->getContentSize().width, 400.f);
    EXPECT_EQ(plain->getBox()->getContentSize().height, 175.f);

    KX9Dialog* dialog = makeDialog();
    const CCSize box = dialog->getBox()->getContentSize();
    EXPECT_EQ(box.width, 450.f);
    EXPECT_EQ(box.height, 225.f);
    // The box is centred on the given point: 450 by 225 around (512, 500) covers x 287 to 737 and
    // y 387.5 to 612.5. The dialog node itself spans the full 1024 by 768, since it does the
    // dimming.
    EXPECT_EQ(dialog->getBox()->boundingBox().getMidX(), kCentre.x);
    EXPECT_EQ(dialog->getBox()->boundingBox().getMidY(), kCentre.y);
    EXPECT_EQ(dialog->getContentSize().width, 1024.f);
    EXPECT_EQ(dialog->getContentSize().height, 768.f);
    EXPECT_EQ(dialog->getOpacity(), 0);
    EXPECT_EQ(dialog->getColor().r, kTableHeaderColor.r);
    EXPECT_EQ(dialog->getBox()->getColor().r, kRowColorOdd.r);
    EXPECT_EQ(dialog->getZOrder(), INT_MAX - 1);

    KX9TextBox* text = dialog->getTextBox();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getTag(), kEnter);
    EXPECT_EQ(text->getInputType(), 9);
    EXPECT_EQ(text->getContentSize().width, 285.f);
    EXPECT_EQ(text->getContentSize().height, 32.f);
    EXPECT_EQ(text->getPosition().x, 225.f);
    EXPECT_EQ(text->getPosition().y, 122.f);

    const CCRect ok = dialog->getOkButton()->boundingBox();
    const CCRect cancel = dialog->getCancelButton()->boundingBox();
    // The buttons stand either side of the box's middle at 225 with a gap of 25: OK covers x 82.5
    // to 212.5 and Cancel starts at 237.5.
    EXPECT_FLOAT_EQ(ok.getMaxX(), 225.f - 12.5f);
    EXPECT_FLOAT_EQ(cancel.getMinX(), 225.f + 12.5f);
    EXPECT_FLOAT_EQ(ok.getMinY(), 33.f);
    EXPECT_FLOAT_EQ(cancel.getMinY(), 33.f);
    EXPECT_FLOAT_EQ(ok.size.width, 130.f);
    EXPECT_FLOAT_EQ(ok.size.height, 40.f);
    EXPECT_EQ(dialog->getOkButton()->getTag(), kOk);
    EXPECT_EQ(dialog->getCancelButton()->getTag(), kCancel);
    // The cache hands back the same texture for the same path, so comparing pointers tells which
    // image a button uses.
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    EXPECT_EQ(dialog->getOkButton()->getBackgroundSpriteForState(CCControlStateNormal)->getTexture(),
              textures->addImage("Common/ButtonOn.png"));
    EXPECT_EQ(dialog->getCancelButton()->getBackgroundSpriteForState(CCControlStateNormal)->getTexture(),
              textures->addImage("Common/Button.png"));

    EXPECT_FLOAT_EQ(dialog->getTitleLabel()->getPositionY(), 225.f - 33.f);
    // A new height must move the title too, since it hangs 33 below the top edge: from 192 at
    // height 225 to 227 at height 260.
    dialog->setHeight(260.f);
    EXPECT_EQ(dialog->getBox()->getContentSize().height, 260.f);
    EXPECT_EQ(dialog->getShadow()->getContentSize().height, 260.f);
    EXPECT_FLOAT_EQ(dialog->getTitleLabel()->getPositionY(), 260.f - 33.f);
    EXPECT_FLOAT_EQ(dialog->getTitleLabel()->getPositionX(), 225.f);
    EXPECT_EQ(dialog->getShadow()->getPosition().x, -4.f);
    EXPECT_EQ(dialog->getShadow()->getOpacity(), 30);
}

TEST_F(DialogTest, AHiddenDialogTakesNoTouchAndItsTextBoxNoFocus)
{
    KX9Dialog* dialog = makeDialog();
    HeadlessStage::tick();
    clickAt(centreOf(dialog->getOkButton()));
    clickAt(centreOf(dialog->getTextBox()));
    EXPECT_TRUE(owner->tags.empty());
    EXPECT_EQ(KX9TextBox::focusedBox(), nullptr);
    // Both clicks fell through to the floor, so neither the OK button nor the text box swallowed
    // one while hidden.
    EXPECT_EQ(floor->touches, 2);
    EXPECT_FALSE(CCDirector::sharedDirector()->getTouchDispatcher()->isRegistered(dialog));
}

TEST_F(DialogTest, ShowingFadesInTakesEveryTouchFirstAndFocusesTheTextBox)
{
    KX9Dialog* dialog = makeDialog();
    dialog->show(true, nullptr, nullptr);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_TRUE(dialog->getBox()->isVisible());
    // The focus and the keyboard come with the call itself, before any frame of the fade has run.
    EXPECT_EQ(KX9TextBox::focusedBox(), dialog->getTextBox());
    EXPECT_TRUE(keyboardOpen());
    EXPECT_EQ(priorityOf(dialog), kTopPriority);

    tick(0.5f);  // the first frame of an action counts as no time: 14 frames of 1 s
    EXPECT_NEAR(dialog->getOpacity(), 170 * 14 / 30, 2);
    EXPECT_NEAR(dialog->getBox()->getDisplayedOpacity(), 170 * 14 / 30, 2) << "the box fades with the dimming";
    // Now 33 frames have run and 32 count, past the 30 the fade needs, so the dimming rests at its
    // full 170.
    tick(0.6f);
    EXPECT_EQ(dialog->getOpacity(), 170);

    // Outside the box, on a button of the screen below, on the box itself.
    KX9ControlButton* below = KX9ControlButton::create(CCLabelBMFont::create("Below", "Fonts/HelMid15pt.fnt"),
                                                       CCScale9Sprite::create("Common/Button.png"));
    below->setPreferredSize(CCSize(100, 40));
    // Left of the box, which starts at x 287, so the first click tests the area outside the
    // dialog.
    below->setPosition(CCPoint(100, 100));
    owner->addChild(below);
    EventLog belowLog;
    belowLog.listenTo(below, CCControlEventTouchDown | CCControlEventTouchUpInside);
    clickAt(CCPoint(100, 100));
    // At y 600 this is inside the box, near its top edge and above both the text box and the
    // buttons, so it must be swallowed without pressing anything.
    clickAt(CCPoint(kCentre.x, kCentre.y + 100.f));
    EXPECT_TRUE(belowLog.events.empty());
    EXPECT_EQ(floor->touches, 0);
    EXPECT_TRUE(owner->tags.empty());
    EXPECT_EQ(KX9TextBox::focusedBox(), nullptr) << "a touch outside the text box takes its focus";
}

TEST_F(DialogTest, TheButtonsAndTheTextBoxCallTheOwnersHandlerWithTheirTags)
{
    KX9Dialog* dialog = makeDialog();
    dialog->show(true, nullptr, nullptr);
    type("Live set");
    // Return works only while the text box has the focus, so it has to come before the clicks on
    // the buttons.
    pressReturn();
    clickAt(centreOf(dialog->getOkButton()));
    clickAt(centreOf(dialog->getCancelButton()));
    EXPECT_EQ(owner->tags, (std::vector<int>{kEnter, kOk, kCancel}));
    // The Return key reaches the same handler with the text box's own event, so an owner can tell
    // it from a button press by event as well as by tag.
    EXPECT_EQ(owner->events, (std::vector<unsigned int>{KX9TextBox::kEventReturn, CCControlEventTouchUpInside,
                                                        CCControlEventTouchUpInside}));
    EXPECT_EQ(dialog->text(), "Live set");
    EXPECT_TRUE(dialog->isInputValid());

    // A touch on the text box gives it the focus again.
    clickAt(centreOf(dialog->getTextBox()));
    EXPECT_EQ(KX9TextBox::focusedBox(), dialog->getTextBox());
    dialog->show(false, nullptr, nullptr);
}

TEST_F(DialogTest, OnlyATouchThatBeginsAndEndsOnAButtonPressesIt)
{
    KX9Dialog* dialog = makeDialog(KX9Dialog::kNoTextBox);
    dialog->show(true, nullptr, nullptr);
    const CCPoint ok = centreOf(dialog->getOkButton());
    const CCPoint cancel = centreOf(dialog->getCancelButton());

    // Begun beside the buttons, slid onto "OK", lifted there.
    pressAt(ok.x, ok.y + 60.f);
    dragTo(ok.x, ok.y);
    // Sliding onto a button does not arm it. The touch has to begin there, or the release would
    // count as a press.
    EXPECT_FALSE(dialog->getOkButton()->isHighlighted());
    releaseAt(ok.x, ok.y);
    // Begun on "Cancel", lifted on "OK".
    pressAt(cancel.x, cancel.y);
    dragTo(ok.x, ok.y);
    releaseAt(ok.x, ok.y);
    // Neither gesture reached the owner: the first began on no button, and the second ended on a
    // different one from where it began.
    EXPECT_TRUE(owner->tags.empty());
    EXPECT_FALSE(dialog->getCancelButton()->isHighlighted());

    pressAt(ok.x, ok.y);
    EXPECT_TRUE(dialog->getOkButton()->isHighlighted());
    releaseAt(ok.x, ok.y);
    EXPECT_EQ(owner->tags, std::vector<int>{kOk});
}

// One answer per showing: a second tap on OK (or Cancel, or Enter) before the
// owner has closed the dialog is no second answer, by touch or by event.
// The owner that refuses the answer waits for another; showing again does too.
TEST_F(DialogTest, ADialogOfOneAnswerTakesNoPressAfterItsAnswer)
{
    struct Case {
        const char* what;
        int first;  // the answer taken
        int second; // a press after it
    };
    // Each kind of answer comes first at least once, and Enter also comes second, so the lock is
    // tested for keys as well as for touches.
    const Case cases[] = {
        {"OK, OK", kOk, kOk}, {"OK, Cancel", kOk, kCancel}, {"Cancel, OK", kCancel, kOk},
        {"Enter, OK", kEnter, kOk}, {"OK, Enter", kOk, kEnter},
    };
    KX9Dialog* dialog = makeDialog();
    dialog->setOneAnswer(true);
    // Enter goes through the keyboard and so needs the text box to have the focus; the other two
    // are clicks on the buttons.
    const auto press = [&](int tag) {
        if (tag == kEnter)
            pressReturn();
        else
            clickAt(centreOf(tag == kOk ? dialog->getOkButton() : dialog->getCancelButton()));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner->tags.clear();
        dialog->show(true, "Live", nullptr);
        ASSERT_TRUE(dialog->isWaitingForAnswer());
        press(c.first);
        HeadlessStage::tick(3 * kFrame); // 100 ms
        press(c.second);
        // Sends the event straight from the button, past all touch handling, so the dialog itself
        // has to drop it.
        dialog->getOkButton()->sendActionsForControlEvents(CCControlEventTouchUpInside);
        EXPECT_EQ(owner->tags, std::vector<int>{c.first});
        EXPECT_FALSE(dialog->isWaitingForAnswer());
        EXPECT_TRUE(dialog->isShown());
        // The count is not reset between cases, so it covers the presses of the earlier rounds as
        // well.
        EXPECT_EQ(floor->touches, 0) << "the answered dialog still holds every touch";
        type("x");
        EXPECT_EQ(dialog->text(), "Live") << "nor keys";

        // Refused: the dialog takes the next answer, and again only one.
        dialog->waitForAnswer();
        // Of these two presses just the first is passed on, so the list ends as the case's first
        // answer plus one OK.
        press(kOk);
        press(kOk);
        EXPECT_EQ(owner->tags, (std::vector<int>{c.first, kOk}));
        dialog->show(false, nullptr, nullptr);
        dialog->getOkButton()->sendActionsForControlEvents(CCControlEventTouchUpInside);
        EXPECT_EQ(owner->tags.size(), 2u) << "hidden, it passes nothing on";
    }

    // Without one answer per showing, every press counts, as ever.
    KX9Dialog* plain = makeDialog(KX9Dialog::kNoTextBox);
    plain->show(true, nullptr, nullptr);
    owner->tags.clear();
    clickAt(centreOf(plain->getOkButton()));
    clickAt(centreOf(plain->getOkButton()));
    EXPECT_EQ(owner->tags, (std::vector<int>{kOk, kOk}));
    plain->show(false, nullptr, nullptr);
}

TEST_F(DialogTest, ShowingPutsAnAcceptedTextAndATitleHidingFadesOut)
{
    KX9Dialog* dialog = makeDialog();
    dialog->show(true, "Bad:name", "Rename preset");
    // A refused text is dropped whole rather than stripped of its bad character, so the box stays
    // empty and its input counts as invalid.
    EXPECT_EQ(dialog->text(), "") << "the preset-name check refuses the colon";
    EXPECT_STREQ(dialog->getTitleLabel()->getString(), "Rename preset");
    EXPECT_FALSE(dialog->isInputValid());
    dialog->show(false, nullptr, nullptr);
    dialog->show(true, "Good name", nullptr);
    EXPECT_EQ(dialog->text(), "Good name");
    // A null title keeps the one from the showing before.
    EXPECT_STREQ(dialog->getTitleLabel()->getString(), "Rename preset");
    dialog->setPasswordMode(true);
    // One star per character: "Good name" has nine, counting the space.
    EXPECT_STREQ(dynamic_cast<CCLabelProtocol*>(dialog->getTextBox()->getLabel())->getString(), "*********");
    dialog->clearText();
    EXPECT_EQ(dialog->text(), "");
    // Lets the fade-in finish first, so that the fade-out below starts from the full 170.
    tick(1.1f);
    ASSERT_EQ(dialog->getOpacity(), 170);

    dialog->show(false, "ignored", "ignored");
    EXPECT_FALSE(dialog->isShown());
    EXPECT_FALSE(dialog->getBox()->isVisible()) << "the box goes at once";
    EXPECT_EQ(KX9TextBox::focusedBox(), nullptr);
    EXPECT_FALSE(keyboardOpen());
    // The buttons are off at once, although the dimming still has a second to fade.
    EXPECT_FALSE(dialog->getOkButton()->isEnabled());
    EXPECT_STREQ(dialog->getTitleLabel()->getString(), "Rename preset");
    tick(0.5f);
    // 15 frames with 14 counted leave 16 of 30, so 170 has come down to about 90.
    EXPECT_NEAR(dialog->getOpacity(), 170 * 16 / 30, 2);
    tick(0.6f);
    EXPECT_EQ(dialog->getOpacity(), 0);
    clickAt(CCPoint(100, 100));
    EXPECT_EQ(floor->touches, 1) << "touches pass again";
}

TEST_F(DialogTest, ADialogWithoutTextBoxIgnoresTheText)
{
    KX9Dialog* dialog = makeDialog(KX9Dialog::kNoTextBox);
    dialog->show(true, "some text", "Confirm delete preset");
    EXPECT_EQ(dialog->text(), "");
    // Without a text box there is nothing to validate and the answer is false, so an owner must
    // not make OK on a plain confirmation depend on it.
    EXPECT_FALSE(dialog->isInputValid());
    // Both calls must be harmless without a text box, so an owner need not ask first.
    dialog->clearText();
    dialog->setPasswordMode(true);
    EXPECT_STREQ(dialog->getTitleLabel()->getString(), "Confirm delete preset");
    EXPECT_EQ(KX9TextBox::focusedBox(), nullptr);
}

TEST_F(DialogTest, ShowingTheDialogHidesItsMessageBoxAtOnceEvenDuringAFade)
{
    KX9MessageBox* message = KX9MessageBox::create("", nullptr);
    owner->addChild(message);
    KX9Dialog* dialog = makeDialog();
    dialog->setMessageBox(message);
    message->showMessage("Saving", 0);
    tick(0.3f);
    // These two make sure the message is in the middle of its fade; otherwise the test would pass
    // without touching the case it is for.
    ASSERT_TRUE(message->isVisible());
    ASSERT_GT(message->numberOfRunningActions(), 0u);
    dialog->show(true, nullptr, nullptr);
    EXPECT_FALSE(message->isVisible());
    EXPECT_FALSE(message->isActive());
    dialog->show(false, nullptr, nullptr);
}

// --- Message box ------------------------------------------------------------------------

class MessageBoxTest : public DialogTest {
protected:
    MessageBoxTest()
    {
        box = KX9MessageBox::create("", nullptr);
        owner->addChild(box);
    }
    // A control may have no title for its state, which reads as an empty string here.
    std::string title() const { return box->getCurrentTitle() ? box->getCurrentTitle()->getCString() : ""; }
    CCTexture2D* background() const
    {
        return box->getBackgroundSpriteForState(CCControlStateNormal)->getTexture();
    }

    KX9MessageBox* box = nullptr;
};

TEST_F(MessageBoxTest, StartsInvisibleInTheMiddleAboveEverything)
{
    EXPECT_EQ(box->getOpacity(), 0);
    EXPECT_FALSE(box->isActive());
    EXPECT_EQ(box->getZOrder(), INT_MAX);
    // 512 times 1.15 is 588.8 wide, placed at the middle of the 1024 by 768 stage.
    EXPECT_FLOAT_EQ(box->getPreferredSize().width, 512.f * 1.15f);
    EXPECT_FLOAT_EQ(box->getPreferredSize().height, 240.f);
    EXPECT_EQ(box->getPosition().x, 512.f);
    EXPECT_EQ(box->getPosition().y, 384.f);
    // Unlike the hidden dialog, the idle message box stays registered at top priority. It must
    // therefore let touches go by itself, as the click below shows.
    EXPECT_EQ(priorityOf(box), kTopPriority);
    EXPECT_EQ(background(), CCTextureCache::sharedTextureCache()->addImage("Common/Button.png"));
    clickAt(CCPoint(512, 384));
    EXPECT_EQ(floor->touches, 1);
}

TEST_F(MessageBoxTest, APlainMessageFadesOutWithinASecondAndAPersistentOneStays)
{
    box->showMessage("Preset stored", 0);
    EXPECT_EQ(title(), "Preset stored");
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->getOpacity(), 240);
    tick(0.5f);  // a fade-out starts from 255; its first frame counts as no time
    EXPECT_NEAR(box->getOpacity(), 255 * 16 / 30, 2);
    EXPECT_NEAR(dynamic_cast<CCRGBAProtocol*>(box->getTitleLabel())->getDisplayedOpacity(), 255 * 16 / 30, 2)
        << "the text fades with the panel";
    // 16 more frames make 31, of which 30 count: exactly the second the fade takes.
    tick(0.5f + kFrame);
    EXPECT_EQ(box->getOpacity(), 0);
    EXPECT_EQ(box->numberOfRunningActions(), 0u);
    // Opacity and activity are separate. The end of a fade does not deactivate the box; that takes
    // a call to hide.
    EXPECT_TRUE(box->isActive()) << "faded out, still active";

    box->showMessage("Connected", KX9MessageBox::kPersistent);
    tick(2.f);
    EXPECT_EQ(box->getOpacity(), 240);
    EXPECT_EQ(title(), "Connected");
    // Hiding after the fade has no fade to wait for here, so it takes effect within the call.
    box->hide(true);  // nothing runs: at once
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->isActive());
}

TEST_F(MessageBoxTest, ATransparentBusyMessageShowsTheTwelveFramesUntilHidden)
{
    box->showMessage("Searching", KX9MessageBox::kPersistent | KX9MessageBox::kBusy | KX9MessageBox::kTransparent);
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    EXPECT_EQ(background(), textures->addImage("Common/ButtonTransparent.png"));
    ASSERT_TRUE(box->getBusySprite()->isVisible());
    std::vector<CCTexture2D*> frames;
    for (int i = 1; i <= 12; ++i)
        frames.push_back(textures->addImage(("Common/BusyProgressFrame" + std::to_string(i) + ".png").c_str()));
    std::vector<CCTexture2D*> seen;
    // Twelve pictures of 0.125 s make 1.5 s, which is 45 frames.
    for (int frame = 0; frame < 45; ++frame) {  // 1.5 s: one round
        HeadlessStage::tick(kFrame);
        CCTexture2D* shown = box->getBusySprite()->getTexture();
        // Each picture stays for three or four frames, so repeats are folded into one entry and
        // the list can be compared with the expected order.
        if (seen.empty() || seen.back() != shown)
            seen.push_back(shown);
    }
    EXPECT_EQ(seen, frames) << "the twelve frames in order, 0.125 s each";
    tick(3.f);
    EXPECT_EQ(box->getOpacity(), 240);

    box->showMessage("Done", 0);
    // The looks follow the flags of the newest message: without the busy and transparent flags,
    // the animation goes and the normal panel returns.
    EXPECT_FALSE(box->getBusySprite()->isVisible());
    EXPECT_EQ(background(), textures->addImage("Common/Button.png"));
    box->hide(false);
}

TEST_F(MessageBoxTest, AQueuedMessageWaitsForTheRunningFadeAndOnlyTheNewestWaits)
{
    box->showMessage("first", 0);
    tick(0.5f);
    box->showMessage("second", KX9MessageBox::kQueued);
    // There is one waiting place, so this text replaces "second" while "first" is still fading.
    box->showMessage("third", KX9MessageBox::kQueued);
    EXPECT_EQ(title(), "first");
    EXPECT_TRUE(box->hasPendingMessage());
    // This completes the 31 frames of the first fade, and the waiting text appears in the frame
    // that ends it, back at opacity 240.
    tick(0.5f + kFrame);
    EXPECT_EQ(title(), "third") << "the replaced message is never shown";
    EXPECT_FALSE(box->hasPendingMessage());
    EXPECT_EQ(box->getOpacity(), 240);
    tick(1.f + kFrame);
    EXPECT_EQ(box->getOpacity(), 0) << "a queued message without the persistent flag fades too";

    box->showMessage("now", KX9MessageBox::kQueued);  // nothing runs: shows at once
    EXPECT_EQ(title(), "now");
    box->hide(false);
}

TEST_F(MessageBoxTest, ABlockingQueuedBusyMessageBlocksAtOnceAndStaysAfterTheFade)
{
    box->showMessage("Saved", 0);
    tick(0.2f);
    // Only the text waits for the running fade. The animation and the blocking start with this
    // call, while "Saved" is still on the panel.
    box->showMessage("Uploading", 15);
    EXPECT_TRUE(box->getBusySprite()->isVisible()) << "the looks apply at once";
    clickAt(CCPoint(100, 100));
    EXPECT_EQ(floor->touches, 0) << "blocking at once, anywhere";
    EXPECT_EQ(title(), "Saved");
    // 6 frames before and 25 now make the 31 that end the fade of "Saved".
    tick(0.8f + kFrame);
    EXPECT_EQ(title(), "Uploading");
    // Two seconds are twice the length of a fade, so a message that was going to fade would be
    // gone by now.
    tick(2.f);
    EXPECT_EQ(box->getOpacity(), 240);
    box->hide(false);
    clickAt(CCPoint(100, 100));
    EXPECT_EQ(floor->touches, 1);
}

TEST_F(MessageBoxTest, ABlockingMessageBlocksAfterItsFadeUntilHidden)
{
    box->showMessage("Please wait", KX9MessageBox::kBlocking);
    tick(1.f + kFrame);
    // The panel can no longer be seen, yet the next click is still swallowed: blocking lasts until
    // the box is hidden or another message without the flag replaces this one.
    EXPECT_EQ(box->getOpacity(), 0);
    clickAt(CCPoint(100, 100));
    EXPECT_EQ(floor->touches, 0);
    box->showMessage("Info", 0);  // not blocking
    clickAt(CCPoint(100, 100));
    EXPECT_EQ(floor->touches, 1);
}

TEST_F(MessageBoxTest, HidingAfterTheFadeWaitsForItsEnd)
{
    box->showMessage("Bye", 0);
    tick(0.4f);
    // With a fade running the request is only noted, so the box stays visible and active until the
    // last frame.
    box->hide(true);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isActive());
    // 12 frames before and 19 now reach the 31 at which the fade ends and the postponed hiding
    // takes place.
    tick(0.6f + kFrame);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->isActive());
}

// A failure's message stays readable before its fade.
TEST_F(MessageBoxTest, AMessageShownForAWhileFadesOnlyThen)
{
    box->showMessage("Error deleting Live", 0, 4.f);
    // One frame short of the four seconds, the message must still be at full strength.
    tick(4.f - kFrame);
    EXPECT_EQ(box->getOpacity(), 240);
    EXPECT_TRUE(box->isVisible());
    // 119 and 33 frames make 152, enough for the four-second wait (120 frames) and the fade (30)
    // with a frame to spare for the start.
    tick(1.1f);
    EXPECT_EQ(box->getOpacity(), 0);
    EXPECT_EQ(box->numberOfRunningActions(), 0u);

    // A persistent message stays for good all the same.
    box->showMessage("Connected", KX9MessageBox::kPersistent, 4.f);
    tick(6.f);
    EXPECT_EQ(box->getOpacity(), 240);
    box->hide(false);
}

TEST_F(MessageBoxTest, TextsLongerThan32CharactersAreCut)
{
    const std::string exact(32, 'x');
    box->showMessage(exact, KX9MessageBox::kPersistent);
    // The limit is inclusive: 32 characters stay whole, and the dots come in only from the 33rd.
    EXPECT_EQ(title(), exact);
    box->showMessage(exact + "y", KX9MessageBox::kPersistent);
    EXPECT_EQ(title(), exact + "...");
    std::string accented;
    for (int i = 0; i < 33; ++i)
        accented += "\xc3\xa9";
    box->showMessage(accented, KX9MessageBox::kPersistent);
    // Each accented letter takes two bytes in UTF-8, so 32 of them are the first 64 bytes. Cutting
    // at 32 bytes would keep just 16 letters.
    EXPECT_EQ(title(), accented.substr(0, 64) + "...") << "characters, not bytes";
    // A fixed text known to fit is shown whole.
    box->showMessage("The unit did not confirm the recall.", KX9MessageBox::kWhole);
    // At 36 characters this text is over the limit and would lose its end without the flag.
    EXPECT_EQ(title(), "The unit did not confirm the recall.");
    box->hide(false);
}

} // namespace
