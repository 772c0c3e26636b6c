// The text box on a headless stage: validation of every input type (whole
// texts and texts typed key by key), the focus moving by touches and keys
// with its events in order, clearing an invalid text on focus loss, password
// mode, the owner's veto, keyboard notifications and scrolling a long text.

#include "tests/widgets/InputStage.h"

#include "widgets/KX9ScrollView.h"
#include "widgets/KX9TextBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each test puts boxes into the fixture's scene, acts on them through touches, the shared input
// method dispatcher or direct calls, and then compares the stored string, the visible label and
// the recorded events. Keys sent through the dispatcher reach the box that holds the focus, so a
// box has to be focused before anything is typed. The focus and the dispatcher outlive a single
// box, which is why tests give the focus up before they end and the fixture's destructor checks
// it. Between steps TextBoxLog::take hands out the events so far and empties the log, so the next
// expectation sees new ones alone.
USING_NS_CC;
using kx9test::TextBoxLog;
using kx9test::TouchFloor;
using kx9test::HeadlessStage;
using Events = std::vector<unsigned int>;

namespace {

// The three greys differ in their red component, which is all the label colour checks compare: 63
// is the background, 255 a text and 111 the placeholder.
const ccColor3B kBackground = {63, 63, 63};
const ccColor3B kText = {255, 255, 255};
const ccColor3B kPlaceholder = {111, 111, 111};
// The hit test and the corner checks work with half of this: a box at (300, 600) reaches from 200
// to 400 across and from 584 to 616 upwards.
const CCSize kSize(200.f, 32.f);
// Taken off on both sides, so the scrolling view inside a box is 200 - 2 * 2 = 196 points wide.
constexpr float kMargin = 2.f;


// Answering true refuses the request. Both change callbacks record what was offered before they
// answer, so a refused key still appears in the lists.
class Veto : public KX9TextBoxDelegate {
public:
    bool onTextBoxAttachWithIME(KX9TextBox*) override { return refuseAttach; }
    bool onTextBoxInsertText(KX9TextBox*, const char* text, int length) override
    {
        // The string is built from the given length and not up to a terminator, so it holds
        // exactly the bytes that were offered.
        inserted.emplace_back(text, static_cast<std::size_t>(length));
        return refuseInsert;
    }
    bool onTextBoxDeleteBackward(KX9TextBox*, const char* deleted, int length) override
    {
        // The parameter hides the member of the same name, hence the this.
        this->deleted.emplace_back(deleted, static_cast<std::size_t>(length));
        return refuseDelete;
    }
    // All three start by allowing everything; a test flips them between steps while the box keeps
    // pointing at the same delegate.
    bool refuseAttach = false;
    bool refuseInsert = false;
    bool refuseDelete = false;
    std::vector<std::string> inserted;
    std::vector<std::string> deleted;
};

class TextBoxTest : public kx9test::InputStage {
protected:
    // Runs before the base fixture is destroyed, so a box left focused in the scene is noticed
    // here and not hidden by its own destruction.
    ~TextBoxTest() override { EXPECT_EQ(KX9TextBox::focusedBox(), nullptr) << "a box kept the focus after the test"; }

    // The scene holds the box once it is added, so tests keep a plain pointer and do not release
    // it. One font file serves both the text and the placeholder; passing null leaves the choice
    // of font to the box.
    KX9TextBox* makeBox(CCPoint at, int type = KX9TextBox::kInputTypeAny, const char* fontFile = "Fonts/HelMid24pt.fnt")
    {
        KX9TextBox* box = KX9TextBox::create(kBackground, "Name", kSize, kCCTextAlignmentLeft, fontFile, fontFile, 24.f,
                                             kMargin, kText, kPlaceholder);
        // ASSERT_NE returns without a value, which a function returning a pointer does not allow,
        // so the check is a non-fatal one.
        EXPECT_NE(box, nullptr);
        box->setInputType(type);
        box->setPosition(at);
        stage.scene()->addChild(box);
        return box;
    }
    // Reads what is visible, which may be the placeholder or asterisks where getString gives the
    // stored text. The cast goes to the label protocol and not to a label class, so it works for
    // bitmap and TrueType labels alike.
    static std::string shown(KX9TextBox* box)
    {
        return dynamic_cast<CCLabelProtocol*>(box->getLabel())->getString();
    }
    static ccColor3B shownColour(KX9TextBox* box)
    {
        return dynamic_cast<CCRGBAProtocol*>(box->getLabel())->getColor();
    }

    // The first two are 200 points apart in height, far more than the 32 of a box, so boxes placed
    // there do not overlap. The third lies outside both.
    const CCPoint here{300.f, 600.f};
    const CCPoint there{300.f, 400.f};
    const CCPoint nowhere{800.f, 100.f};
};

// --- Validation ------------------------------------------------------------------------

struct WholeCase {
    int type;
    std::string text;
    // Also decides what the box must hold afterwards: the text itself, or nothing.
    bool valid;
};

TEST_F(TextBoxTest, EveryInputTypeAcceptsExactlyTheTextsOfItsPattern)
{
    // 128 characters are the most a type 9 text may have; the row with one more n, 129 in all,
    // must be refused.
    const std::string longestName(128, 'n');
    // Many rows sit on both sides of a limit. Type 4 takes 9 and 15 digits but neither 8 nor 16,
    // type 7 takes 255 but not 256, and four numbers satisfy type 7 while type 8 needs six.
    const std::vector<WholeCase> cases = {
        {1, "anything at all: ?*/", true},
        {2, "0", true}, {2, "120", true}, {2, "01", false}, {2, "-1", false}, {2, "1.5", false}, {2, " 1", false},
        {3, "-1.5", true}, {3, "+2", true}, {3, ".5", true}, {3, "1.", false}, {3, "1.5.2", false}, {3, "1e3", false},
        {4, "+441234567", true}, {4, "123456789012345", true}, {4, "12345678", false},
        {4, "1234567890123456", false}, {4, "12-34567890", false},
        {5, "first.last@example.com", true}, {5, "a_b-c@mail.example.org", true}, {5, "User@example.com", false},
        {5, "a@b", false}, {5, "a@b.toolongtld", false},
        {6, "http://example.com/a", true}, {6, "www.example.com", true}, {6, "ftp://files.example.org/", true},
        {6, "exa mple.com/", false},
        {7, "192.168.0.1", true}, {7, "255.255.255.255", true}, {7, "0.0.0.0", true}, {7, "10.0.0.199", true},
        {7, "256.1.1.1", false}, {7, "1.1.1.260", false}, {7, "192.168.0.", false}, {7, "1.2.3", false},
        {7, "1.2.3.4.5", false}, {7, "1.2.3.x", false}, {7, "1,2,3,4", false},
        {8, "1.2.3.4.5.6", true}, {8, "255.0.255.0.255.0", true}, {8, "1.2.3.4", false},
        {8, "1.2.3.4.5.256", false},
        {9, "My Preset (2)", true}, {9, "a@b`c~[x]{y}^_=+,-.!#$%&'", true}, {9, longestName, true},
        {9, longestName + "n", false}, {9, "a:b", false}, {9, "a/b", false}, {9, "a\\b", false},
        {9, "a\"b", false}, {9, "a*b", false}, {9, "a?b", false}, {9, "a|b", false}, {9, "a;b", false},
        {9, "a<b>", false}, {9, "caf\xc3\xa9", false}, {9, "tab\there", false},
    };
    KX9TextBox* box = makeBox(here);
    for (const WholeCase& c : cases) {
        box->setInputType(c.type);
        // Had the type not been taken, the previous pattern would still be in force and the
        // results below would say nothing about this one.
        ASSERT_EQ(box->getInputType(), c.type);
        // The empty text is accepted under every type, so this resets the box. Without it a
        // refused text would leave the previous case's text to be read back.
        ASSERT_TRUE(box->setString(""));
        EXPECT_EQ(box->setString(c.text), c.valid) << "type " << c.type << ": \"" << c.text << "\"";
        EXPECT_EQ(box->getString(), c.valid ? c.text : "") << "type " << c.type << ": \"" << c.text << "\"";
        // After a refusal the box is empty, and an empty text need not be valid: the numeric type,
        // for one, says it is not.
        if (c.valid) {
            EXPECT_TRUE(box->isTextValid()) << "type " << c.type << ": \"" << c.text << "\"";
        }
    }
}

struct TypedCase {
    int type;
    std::string typed;
    std::string kept;  // what the box holds after every key was offered
};

// A key is dropped when the text including it could no longer begin a match, and the next key is
// tried on what remained. For "300.1" under type 7 the box takes 3 and 30, refuses 300, then takes
// the dot and the 1, which leaves "30.1".
TEST_F(TextBoxTest, TypingKeepsOnlyKeysThatCanStillLeadToAValidText)
{
    const std::vector<TypedCase> cases = {
        {2, "012", "0"},  // after 0 nothing can follow
        {2, "12", "12"},
        {2, "1a2", "12"},
        {3, "-1.5.2", "-1.52"},
        {4, "+44x123", "+44123"},
        {5, "Ab@c.de", "b@c.de"},
        {7, "192.168.0.256", "192.168.0.25"},
        {7, "1..2.3.4", "1.2.3.4"},
        {7, "300.1", "30.1"},
        {7, "192.168.0.", "192.168.0."},  // a valid beginning is kept while typing
        {9, "Bad:Name*?", "BadName"},
        {9, "Caf\xc3\xa9 1", "Caf 1"},
    };
    KX9TextBox* box = makeBox(here);
    box->setFocused(true);
    ASSERT_TRUE(keyboardOpen());
    for (const TypedCase& c : cases) {
        // The type changes while the box keeps the focus, so each new pattern has to apply from
        // the very next key.
        box->setInputType(c.type);
        box->setString("");
        type(c.typed);
        EXPECT_EQ(box->getString(), c.kept) << "type " << c.type << ": typed \"" << c.typed << "\"";
        // The kept texts are plain ASCII, where bytes and characters count the same. The two-byte
        // letter in the last case is dropped as a whole.
        EXPECT_EQ(box->getCharCount(), static_cast<int>(c.kept.size()));
    }
    box->setFocused(false);
}

TEST_F(TextBoxTest, ARejectedTextKeepsTheOldOneAndTheEmptyTextIsAlwaysTaken)
{
    KX9TextBox* box = makeBox(here, 2);
    ASSERT_TRUE(box->setString("12"));
    EXPECT_FALSE(box->setString("1a"));
    EXPECT_EQ(box->getString(), "12");
    EXPECT_EQ(shown(box), "12");
    // Being accepted and being valid are separate answers: the empty text is stored although the
    // numeric pattern does not match it.
    EXPECT_TRUE(box->setString(""));
    EXPECT_EQ(box->getString(), "");
    EXPECT_FALSE(box->isTextValid()) << "the numeric pattern needs a digit";
}

TEST_F(TextBoxTest, ABrokenPatternOrAnUnknownTypeChangesNothing)
{
    KX9TextBox* box = makeBox(here, 7);
    // An unclosed group does not compile as a pattern, so the call fails before the type or the
    // pattern in use is touched.
    EXPECT_FALSE(box->setRegex("("));
    EXPECT_EQ(box->getInputType(), 7);
    EXPECT_FALSE(box->setString("abc")) << "still the IPv4 pattern";
    // The values on either side of types 1 to 9, which the whole-text cases cover; neither may
    // replace type 7.
    box->setInputType(10);
    box->setInputType(0);
    EXPECT_EQ(box->getInputType(), 7);
    EXPECT_TRUE(box->setString("10.0.0.1"));

    // A pattern that compiles moves the box to the custom type by itself, with no call to
    // setInputType.
    EXPECT_TRUE(box->setRegex("[a-c]+"));
    EXPECT_EQ(box->getInputType(), KX9TextBox::kInputTypeCustom);
    EXPECT_TRUE(box->setString("abc"));
    // The pattern has to match the whole text: "ab" alone would match, but the d after it makes
    // the text fail.
    EXPECT_FALSE(box->setString("abd"));
}

// --- Focus and events -------------------------------------------------------------------

TEST_F(TextBoxTest, ReturnWithAValidTextEndsEditingWithItsEventsInOrder)
{
    KX9TextBox* box = makeBox(here, 2);
    TextBoxLog log;
    log.listenTo(box);

    click(here);
    EXPECT_EQ(log.take(), (Events{KX9TextBox::kEventFocusGained, KX9TextBox::kEventKeyboardShown}));
    EXPECT_TRUE(box->isFocused());
    EXPECT_EQ(KX9TextBox::focusedBox(), box);
    EXPECT_TRUE(keyboardOpen());
    EXPECT_TRUE(box->getCaret()->isVisible());

    type("42");
    // One event for each key, not one for the pair.
    EXPECT_EQ(log.take(), (Events{KX9TextBox::kEventTextChanged, KX9TextBox::kEventTextChanged}));
    pressReturn();
    // The members are read directly because take would empty the recorded texts together with the
    // events, and the next check needs them. It expects one text per event, each already the final
    // "42".
    EXPECT_EQ(log.events, (Events{KX9TextBox::kEventReturn, KX9TextBox::kEventFocusLost,
                                  KX9TextBox::kEventKeyboardHidden}));
    EXPECT_EQ(log.texts, (std::vector<std::string>{"42", "42", "42"}));
    EXPECT_FALSE(box->isFocused());
    EXPECT_FALSE(keyboardOpen());
    EXPECT_FALSE(box->getCaret()->isVisible());
    EXPECT_EQ(box->getString(), "42");

    type("7");  // nobody listens to the keyboard any more
    EXPECT_EQ(box->getString(), "42");
}

TEST_F(TextBoxTest, AnUnfinishedAddressSurvivesReturnButIsClearedBeforeEditingEnds)
{
    KX9TextBox* box = makeBox(here, 7);
    TextBoxLog log;
    // Text changes are left out of the mask, so the keys typed below leave no entries in the log.
    log.listenTo(box, KX9TextBox::kEventReturn | KX9TextBox::kEventFocusLost | KX9TextBox::kEventKeyboardHidden);
    box->setFocused(true);
    type("192.168.0.");
    // The return event is sent whether or not the text is valid; only the end of editing depends
    // on validity.
    pressReturn();
    EXPECT_EQ(log.take(), Events{KX9TextBox::kEventReturn});
    EXPECT_TRUE(box->isFocused()) << "an invalid text keeps the focus on return";
    EXPECT_EQ(box->getString(), "192.168.0.");

    // A touch outside takes the focus away even from an invalid text, unlike return, so this is
    // the point where the box has to drop it.
    click(nowhere);
    EXPECT_EQ(log.events, (Events{KX9TextBox::kEventFocusLost, KX9TextBox::kEventKeyboardHidden}));
    // Whoever takes the text when editing ends never sees the invalid one.
    EXPECT_EQ(log.texts, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(box->getString(), "");
    EXPECT_EQ(shown(box), "Name");
}

TEST_F(TextBoxTest, TheFocusMovesBetweenBoxesAndTouchesStillReachNodesBelow)
{
    TouchFloor* floor = TouchFloor::create();
    floor->setTouchEnabled(true);
    stage.scene()->addChild(floor);
    KX9TextBox* first = makeBox(here);
    KX9TextBox* second = makeBox(there);
    TextBoxLog firstLog;
    TextBoxLog secondLog;
    firstLog.listenTo(first);
    secondLog.listenTo(second);

    click(here);
    click(there);
    // The second click takes the focus from the first box, which therefore reports a complete
    // cycle from gained to hidden, while the second box reports only its beginning.
    EXPECT_EQ(firstLog.take(), (Events{KX9TextBox::kEventFocusGained, KX9TextBox::kEventKeyboardShown,
                                       KX9TextBox::kEventFocusLost, KX9TextBox::kEventKeyboardHidden}));
    EXPECT_EQ(secondLog.take(), (Events{KX9TextBox::kEventFocusGained, KX9TextBox::kEventKeyboardShown}));
    EXPECT_EQ(KX9TextBox::focusedBox(), second);
    // The keyboard has to follow the focus, or the x typed next would land in the first box.
    EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->attachedDelegate(), second);
    type("x");
    EXPECT_EQ(first->getString(), "");
    EXPECT_EQ(second->getString(), "x");

    // The box's rectangle is centred on its position: its edges count, a
    // point just outside does not.
    click(CCPoint(there.x - kSize.width / 2.f + 1.f, there.y));
    // The click was at 300 - 100 + 1 = 201, one point inside the left edge.
    EXPECT_TRUE(second->isFocused());
    // 400 + 16 + 2 = 418 is two points above the top edge at 416.
    click(CCPoint(there.x, there.y + kSize.height / 2.f + 2.f));
    EXPECT_FALSE(second->isFocused());
    EXPECT_EQ(KX9TextBox::focusedBox(), nullptr);
    // Four clicks were made, three on a box and one beside it, and each one has to arrive here.
    EXPECT_EQ(floor->touches, 4) << "a text box never claims a touch";
}

TEST_F(TextBoxTest, ALineBreakInsideTypedTextEndsTheInsertion)
{
    KX9TextBox* box = makeBox(here);
    TextBoxLog log;
    log.listenTo(box, KX9TextBox::kEventTextChanged | KX9TextBox::kEventReturn);
    box->setFocused(true);
    // The two letters before the break go in as one change, the break acts as return, and "cd" is
    // discarded.
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("ab\ncd", 5);
    EXPECT_EQ(log.take(), (Events{KX9TextBox::kEventTextChanged, KX9TextBox::kEventReturn}));
    EXPECT_EQ(box->getString(), "ab");
    EXPECT_FALSE(box->isFocused());

    // Carriage return and the byte 3 count as line breaks too. The z is no hex digit, so the
    // escape ends before it and both literals are 4 bytes long, as passed below.
    for (const char* breaking : {"xy\rz", "xy\x03z"}) {
        // Clearing by a call sends no text-changed event; otherwise the two events expected at the
        // end of the loop would be three.
        box->setString("");
        box->setFocused(true);
        CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(breaking, 4);
        EXPECT_EQ(box->getString(), "xy");
        EXPECT_EQ(log.take(), (Events{KX9TextBox::kEventTextChanged, KX9TextBox::kEventReturn}));
    }
    EXPECT_FALSE(box->isFocused());
}

TEST_F(TextBoxTest, BackspaceRemovesTheLastWholeCharacter)
{
    KX9TextBox* box = makeBox(here);
    TextBoxLog log;
    log.listenTo(box, KX9TextBox::kEventTextChanged);
    box->setFocused(true);
    type("a\xc3\xa9\xe2\x82\xac");  // a, e acute (two bytes), euro sign (three bytes)
    log.take();
    // The text shrinks from 6 bytes to 3 and then to 1. Removing single bytes would leave a broken
    // sequence behind.
    backspace();
    EXPECT_EQ(box->getString(), "a\xc3\xa9");
    backspace();
    EXPECT_EQ(box->getString(), "a");
    EXPECT_EQ(box->getCharCount(), 1);
    backspace();
    backspace();  // nothing left: no event
    EXPECT_EQ(box->getString(), "");
    // The round brackets matter: they build three copies of the event, where braces would build a
    // list of the two numbers.
    EXPECT_EQ(log.take(), (Events(3, KX9TextBox::kEventTextChanged)));
    EXPECT_EQ(shown(box), "Name");
    box->setFocused(false);
}

TEST_F(TextBoxTest, TheOwnersDelegateCanRefuseTheKeyboardAndEveryChange)
{
    KX9TextBox* box = makeBox(here);
    Veto veto;
    // The box gets a pointer to a local object and outlives it in the scene, so the delegate has
    // to be reset to null before the test returns.
    box->setDelegate(&veto);
    TextBoxLog log;
    log.listenTo(box);

    veto.refuseAttach = true;
    // A refused keyboard does not stop the focus: the box gains it and merely sends no keyboard
    // event.
    box->setFocused(true);
    EXPECT_TRUE(box->isFocused());
    EXPECT_EQ(log.take(), Events{KX9TextBox::kEventFocusGained}) << "no keyboard";
    EXPECT_FALSE(keyboardOpen());
    box->setFocused(false);
    log.take();

    veto.refuseAttach = false;
    box->setFocused(true);
    veto.refuseInsert = true;
    type("ab");
    pressReturn();
    EXPECT_EQ(box->getString(), "");
    // Return is offered to the delegate as an inserted "\n", so refusing insertions also blocks
    // the end of editing.
    EXPECT_EQ(veto.inserted, (std::vector<std::string>{"a", "b", "\n"}));
    EXPECT_TRUE(box->isFocused()) << "a refused line break is no return";
    veto.refuseInsert = false;
    type("ab");
    veto.refuseDelete = true;
    backspace();
    EXPECT_EQ(box->getString(), "ab");
    // The delegate is told which character would go before it is removed, here the last one of
    // "ab".
    EXPECT_EQ(veto.deleted, std::vector<std::string>{"b"});
    // Just the two accepted letters appear; the refused insertions, the refused return and the
    // refused deletion send nothing.
    EXPECT_EQ(log.take(), (Events{KX9TextBox::kEventFocusGained, KX9TextBox::kEventKeyboardShown,
                                  KX9TextBox::kEventTextChanged, KX9TextBox::kEventTextChanged}));
    box->setFocused(false);
    box->setDelegate(nullptr);
}

TEST_F(TextBoxTest, ListenersAreRemovedByTargetByActionOrAllAtOnce)
{
    KX9TextBox* box = makeBox(here);
    TextBoxLog one;
    TextBoxLog two;
    one.listenTo(box, KX9TextBox::kEventTextChanged | KX9TextBox::kEventSpare);
    two.listenTo(box, KX9TextBox::kEventTextChanged | KX9TextBox::kEventSpare);
    // A mask has no order of its own, so both logs get the text change first although it is named
    // second here. The bit 128 brings no event.
    box->sendEvents(KX9TextBox::kEventSpare | KX9TextBox::kEventTextChanged | 128);
    EXPECT_EQ(one.take(), (Events{KX9TextBox::kEventTextChanged, KX9TextBox::kEventSpare}));
    EXPECT_EQ(two.take(), (Events{KX9TextBox::kEventTextChanged, KX9TextBox::kEventSpare}));

    // A null action matches whatever action the target registered. The first log keeps its other
    // event, and the second log is untouched.
    box->removeTargetWithActionForEvents(&one, nullptr, KX9TextBox::kEventTextChanged);
    box->sendEvents(KX9TextBox::kEventTextChanged | KX9TextBox::kEventSpare);
    EXPECT_EQ(one.take(), Events{KX9TextBox::kEventSpare});
    EXPECT_EQ(two.take(), (Events{KX9TextBox::kEventTextChanged, KX9TextBox::kEventSpare}));

    // A null target matches both logs, since they share the same action. After this the second log
    // still listens for text changes and the first for nothing.
    box->removeTargetWithActionForEvents(nullptr, cccontrol_selector(TextBoxLog::onEvent), KX9TextBox::kEventSpare);
    box->sendEvents(KX9TextBox::kEventSpare);
    EXPECT_TRUE(one.take().empty());
    EXPECT_TRUE(two.take().empty());

    // With neither target nor action given, whatever is left for these seven bits goes.
    box->removeTargetWithActionForEvents(nullptr, nullptr, 127);
    box->sendEvents(127);
    EXPECT_TRUE(two.take().empty());
}

// --- Look ---------------------------------------------------------------------------------

TEST_F(TextBoxTest, PlaceholderTextAndPasswordModeAreShownInTheirColours)
{
    KX9TextBox* box = makeBox(here);
    EXPECT_EQ(shown(box), "Name");
    EXPECT_EQ(shownColour(box).r, kPlaceholder.r);
    ASSERT_TRUE(box->setString("abc"));
    EXPECT_EQ(shown(box), "abc");
    EXPECT_EQ(shownColour(box).r, kText.r);

    box->setPasswordMode(true);
    EXPECT_EQ(shown(box), "***");
    // The asterisks exist in the label alone; the stored text stays readable for the owner and for
    // the input method.
    EXPECT_STREQ(box->getContentText(), "abc");
    box->setFocused(true);
    type("d");
    EXPECT_EQ(shown(box), "****");
    EXPECT_STREQ(CCIMEDispatcher::sharedDispatcher()->getContentText(), "abcd");
    box->setFocused(false);
    box->setPasswordMode(false);
    EXPECT_EQ(shown(box), "abcd");

    // A new placeholder is remembered but stays hidden until the box becomes empty.
    box->setPlaceholder("Password");
    EXPECT_EQ(shown(box), "abcd");
    box->setString("");
    EXPECT_EQ(shown(box), "Password");
    // Null acts as an empty placeholder, so an empty box then shows nothing.
    box->setPlaceholder(nullptr);
    EXPECT_EQ(shown(box), "");
}

TEST_F(TextBoxTest, TheBackgroundIsARectangleOfTheBoxSizeCentredOnItsPosition)
{
    makeBox(here);
    // Quads exist only once a frame has been drawn.
    HeadlessStage::tick();
    bool found = false;
    for (const ccV2F_C4B_T2F_Quad& quad : HeadlessStage::backend()->quads()) {
        // Other things drawn in the frame are skipped by colour. For the box at (300, 600) the
        // corners checked below are (200, 584) and (400, 616).
        if (quad.bl.colors.r != kBackground.r || quad.bl.colors.g != kBackground.g)
            continue;
        found = true;
        EXPECT_FLOAT_EQ(quad.bl.vertices.x, here.x - kSize.width / 2.f);
        EXPECT_FLOAT_EQ(quad.bl.vertices.y, here.y - kSize.height / 2.f);
        EXPECT_FLOAT_EQ(quad.tr.vertices.x, here.x + kSize.width / 2.f);
        EXPECT_FLOAT_EQ(quad.tr.vertices.y, here.y + kSize.height / 2.f);
    }
    EXPECT_TRUE(found) << "no quad in the background colour";
}

TEST_F(TextBoxTest, ALongTextScrollsToItsEndOnlyWhileTheBoxHasTheFocus)
{
    KX9TextBox* box = makeBox(here);
    const float view = box->getScrollView()->getViewSize().width;
    EXPECT_FLOAT_EQ(view, kSize.width - 2.f * kMargin);
    box->setFocused(true);
    type("The quick brown fox jumps over the lazy dog");
    const float label = box->getLabel()->getContentSize().width;
    // A text that fits would not scroll, and the offsets below would prove nothing.
    ASSERT_GT(label, view);
    // Fifteen steps of a thirtieth of a second, half a second in all, give the animated scroll
    // time to finish.
    HeadlessStage::tick(1.f / 30.f, 15);
    // The offset is negative by the width that does not fit: a label of 400 points in the view of
    // 196 would sit at -204.
    EXPECT_NEAR(box->getScrollView()->getContentOffset().x, view - label, 0.01f);
    // The caret's position counts from the middle of the box, so the expected value is 196 - 100 =
    // 96, just inside the right edge at 100.
    EXPECT_NEAR(box->getCaret()->getPositionX(), view - kSize.width / 2.f, 0.01f) << "the caret stays in the view";

    box->setFocused(false);
    HeadlessStage::tick(1.f / 30.f, 15);
    EXPECT_NEAR(box->getScrollView()->getContentOffset().x, 0.f, 0.01f) << "the beginning shows again";

    box->setFocused(true);
    ASSERT_TRUE(box->setString("Another sentence that is far too long for the box"));
    const float longer = box->getLabel()->getContentSize().width;
    // No frame runs between setting the text and this check, so an animated scroll would still
    // show the old offset.
    EXPECT_FLOAT_EQ(box->getScrollView()->getContentOffset().x, view - longer) << "at once, not animated";
    box->setFocused(false);
}

TEST_F(TextBoxTest, TheCaretBlinksWhileTheBoxHasTheFocus)
{
    KX9TextBox* box = makeBox(here);
    box->setFocused(true);
    std::vector<int> opacities;
    for (int frame = 0; frame < 20; ++frame) {
        HeadlessStage::tick();
        opacities.push_back(box->getCaret()->getOpacity());
    }
    // The limits are loose because a frame rarely falls exactly on the darkest or brightest moment
    // of the fade; both must be passed within 20 frames.
    EXPECT_LT(*std::min_element(opacities.begin(), opacities.end()), 60);
    EXPECT_GT(*std::max_element(opacities.begin(), opacities.end()), 200);
    box->setFocused(false);
}

// --- Keyboard notifications and destruction ---------------------------------------------

TEST_F(TextBoxTest, KeyboardNotificationsReachOnlyTheFocusedBoxInDesignPoints)
{
    // A window twice the design size: window pixels are half as many points.
    stage.view()->setFrameSize(2048.f, 1536.f);
    // 2048 / 1024 and 1536 / 768 are both 2, so the scale is the same in both directions and
    // nothing is cropped.
    stage.view()->setDesignResolutionSize(1024.f, 768.f, kResolutionNoBorder);
    KX9TextBox* focused = makeBox(here);
    KX9TextBox* other = makeBox(there);
    TextBoxLog log;
    TextBoxLog otherLog;
    log.listenTo(focused, KX9TextBox::kEventKeyboardShown | KX9TextBox::kEventKeyboardHidden);
    otherLog.listenTo(other);
    focused->setFocused(true);
    log.take();

    CCIMEDispatcher* ime = CCIMEDispatcher::sharedDispatcher();
    // 600 window pixels become 300 points below. The height grows from 0, so the change is
    // reported as the keyboard being shown.
    ime->dispatchKeyboardSizeChanged(2048.f, 600.f);
    EXPECT_EQ(log.take(), Events{KX9TextBox::kEventKeyboardShown});
    const CCIMEKeyboardNotificationInfo& info = focused->keyboardInfo();
    EXPECT_FLOAT_EQ(info.end.size.width, 1024.f);
    EXPECT_FLOAT_EQ(info.end.size.height, 300.f);
    EXPECT_FLOAT_EQ(info.begin.size.height, 0.f);
    EXPECT_FLOAT_EQ(info.duration, 0.1f);
    // Height 0 reports the keyboard as hidden but leaves the focus where it is; the notification
    // sent next still reaches this box.
    ime->dispatchKeyboardSizeChanged(2048.f, 0.f);
    EXPECT_EQ(log.take(), Events{KX9TextBox::kEventKeyboardHidden});

    CCIMEKeyboardNotificationInfo shown{CCRect(0, 0, 1024, 0), CCRect(0, 0, 1024, 250), 0.25f};
    ime->dispatchKeyboardWillShow(shown);
    EXPECT_EQ(log.take(), Events{KX9TextBox::kEventKeyboardShown});
    EXPECT_FLOAT_EQ(focused->keyboardInfo().duration, 0.25f);
    EXPECT_FLOAT_EQ(other->keyboardInfo().duration, 0.f);
    EXPECT_TRUE(otherLog.take().empty());

    // Unlike the change to height 0, this ends the focus. The loss itself is not logged, as the
    // mask covers the keyboard events alone.
    ime->dispatchKeyboardWillHide(shown);
    EXPECT_FALSE(focused->isFocused());
    EXPECT_EQ(log.take(), Events{KX9TextBox::kEventKeyboardHidden});
}

TEST_F(TextBoxTest, DestroyingTheFocusedBoxReleasesTheFocusAndTheKeyboard)
{
    KX9TextBox* box = makeBox(here);
    box->setFocused(true);
    ASSERT_TRUE(keyboardOpen());
    // The pointer must not be used after this. A further frame runs before the checks, so they
    // also hold where the destruction waits for a frame to end.
    box->removeFromParent();
    HeadlessStage::tick();
    EXPECT_EQ(KX9TextBox::focusedBox(), nullptr);
    EXPECT_FALSE(keyboardOpen());
    EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->attachedDelegate(), nullptr);
    type("x");  // reaches nobody
}

TEST_F(TextBoxTest, WithoutAnyFontTheBoxUsesTheDefaultTrueTypeFont)
{
    KX9TextBox* box = makeBox(here, KX9TextBox::kInputTypeAny, nullptr);
    ASSERT_NE(box, nullptr);
    auto* label = dynamic_cast<CCLabelTTF*>(box->getLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getString(), "Name");
    EXPECT_GT(label->getContentSize().width, 0.f);
    // No font name leads to the default font, but a named bitmap font that is missing is a failure
    // and is not replaced.
    EXPECT_EQ(KX9TextBox::create(kBackground, "x", kSize, kCCTextAlignmentLeft, "Fonts/Missing.fnt", nullptr, 15.f,
                                 0.f, kText, kPlaceholder),
              nullptr)
        << "a bitmap font that cannot be loaded gives no box";
}

} // namespace
