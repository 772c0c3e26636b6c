// The delay screens on the simulated unit: the input face (sub-state 0) and
// the output face (sub-states 1 to 3, always all three output delays), the
// unit's three figures in the boxes, the marker placed by the percentage,
// typed figures sent with their unit label, the groups of the output
// configuration, and sub-states that name no delay.

#include "tests/screens/ModuleScreenOnSim.h"
#include "tests/widgets/InputStage.h"

#include "screens/DelayLayer.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9TextBox.h"

#include "device/AC2Exception.h"
#include "framework/CCIMEDispatcher.h"
#include "framework/CCLabelProtocol.h"
#include "framework/CCTextureCache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace kx9test;
using ::testing::ElementsAre;

namespace {

constexpr int kInputDelayScreen = 15;
constexpr int kOutputDelayScreen = 19;
// Indexed by band, as are the suffixes below: band 1 is "Mid Outputs Delay" and its controls end
// in "Mid", as in "OnOffButtonMid".
const char* const kOutputObjects[] = {"High Outputs Delay", "Mid Outputs Delay", "Low Outputs Delay"};
const char* const kSuffixes[] = {"High", "Mid", "Low"};

class DelayScreen : public ModuleScreenOnSim {
protected:
    DelayLayer* delay() const { return screen<DelayLayer>(); }

    // The three boxes of a band, as shown.
    std::vector<std::string> figures(int band) const
    {
        // The figures come in unit order: milliseconds, feet, metres. A box that is missing gives
        // a text of its own, so the comparison fails readably instead of following a null pointer.
        std::vector<std::string> out;
        for (int unit = 0; unit < DelayLayer::kUnits; ++unit) {
            KX9TextBox* box = delay()->textBox(band, static_cast<DelayLayer::Unit>(unit));
            out.push_back(box == nullptr ? "(no box)" : box->getString());
        }
        return out;
    }
    // Sends one text event per character, as a keyboard would, so the box judges each character as
    // it arrives. An empty text sends no event at all.
    static void type(const std::string& text)
    {
        for (char c : text)
            HeadlessStage::text(std::string(1, c).c_str());
    }
};

TEST_F(DelayScreen, SubStateZeroIsTheInputDelayOfTheBackLine)
{
    open(kInputDelayScreen, 0);
    ASSERT_NE(nullptr, delay());
    EXPECT_TRUE(delay()->isInputFace());
    EXPECT_STREQ("Input Delay", delay()->title());
    EXPECT_STREQ("PreDelay", delay()->panelName());
    EXPECT_EQ("Back Line Delay", delay()->objectName());
    EXPECT_STREQ("Input Delay", control<cocos2d::CCLabelBMFont>("title")->getString());
    ASSERT_EQ(1, delay()->bandCount());
    EXPECT_EQ(svPath("Back Line Delay", "Amount"), delay()->amountText(0)->getControlSV()->getPath().toString(false, false));
    // The input face has a single band, so its control ids carry no suffix. The switch follows
    // "Delay", while the nudge button and the amount text follow "Amount".
    EXPECT_EQ(svPath("Back Line Delay", "Delay"), boundTo("OnOffButton"));
    EXPECT_EQ(svPath("Back Line Delay", "Amount"), boundTo("DelayLeft"));
    for (int unit = 0; unit < DelayLayer::kUnits; ++unit) {
        const auto u = static_cast<DelayLayer::Unit>(unit);
        EXPECT_NE(nullptr, delay()->textBox(0, u)) << unit;
        EXPECT_NE(nullptr, delay()->unitLabel(0, u)) << unit;
        EXPECT_NE(nullptr, delay()->setButton(0, u)) << unit;
    }
    EXPECT_THAT(figures(0), ElementsAre("0.00", "0.00", "0.00"));
}

TEST_F(DelayScreen, EveryOutputSubStateServesAllThreeOutputDelays)
{
    // Indexed by the sub-state. Slot 0 is never read here, because sub-state 0 is the input face
    // and the loop starts at 1.
    const char* const objects[] = {"", "High Outputs Delay", "Mid Outputs Delay", "Low Outputs Delay"};
    for (int subState = 1; subState <= 3; ++subState) {
        SCOPED_TRACE("sub-state " + std::to_string(subState));
        open(kOutputDelayScreen, subState);
        ASSERT_NE(nullptr, delay());
        EXPECT_FALSE(delay()->isInputFace());
        EXPECT_STREQ("Output Delay", delay()->title());
        EXPECT_STREQ("Delay", delay()->panelName());
        // The object name is the only answer that differs between the three output sub-states. The
        // bindings checked below are the same for each of them.
        EXPECT_EQ(objects[subState], delay()->objectName());
        ASSERT_EQ(3, delay()->bandCount());
        for (int band = 0; band < 3; ++band) {
            const std::string object = kOutputObjects[band];
            const std::string suffix = kSuffixes[band];
            EXPECT_EQ(svPath(object, "Delay"), boundTo("OnOffButton" + suffix));
            EXPECT_EQ(svPath(object, "Amount"), boundTo("DelayLeft" + suffix));
            EXPECT_EQ(svPath(object, "Amount"), boundTo("DelayRight" + suffix));
            EXPECT_EQ(svPath(object, "Amount"),
                      delay()->amountText(band)->getControlSV()->getPath().toString(false, false));
            // The text and the percentage listen to the same state variable: one answer from the
            // unit supplies both the figures and the marker's place.
            EXPECT_EQ(svPath(object, "Amount"),
                      delay()->amountPercent(band)->getControlSV()->getPath().toString(false, false));
            EXPECT_NE(nullptr, delay()->layoutNode(band));
        }
    }
}

TEST_F(DelayScreen, TheUnitsFiguresFillTheBoxesAndItsPercentagePlacesTheMarker)
{
    open(kOutputDelayScreen, 1);
    ASSERT_NE(nullptr, delay());
    // 5 ms of the mid outputs' 10: the unit reports "5.00ms/5.63ft/1.72m" and 50 %.
    sim.setValue(svPath("Mid Outputs Delay", "Amount"), "5");
    // The value travels to the unit and back, so the test runs frames until the first box shows
    // it. The other bands' boxes must still read zero then.
    ASSERT_TRUE(framesUntil([&] { return figures(1)[0] == "5.00"; }));
    EXPECT_THAT(figures(1), ElementsAre("5.00", "5.63", "1.72"));
    EXPECT_THAT(figures(0), ElementsAre("0.00", "0.00", "0.00"));
    cocos2d::CCNode* marker = delay()->speakerMarker(1);
    ASSERT_NE(nullptr, marker);
    const float track = marker->getParent()->getContentSize().width;
    EXPECT_FLOAT_EQ(track / 2.f, marker->getPositionX());
    EXPECT_FLOAT_EQ(0.f, delay()->speakerMarker(0)->getPositionX());
    // A percentage beyond the range keeps the marker on its track, at the end it points to.
    for (const float percent : {150.f, 3e9f, 1e30f, -20.f, -3e38f}) {
        // Called directly, as the unit would not report such values. 3e9 is more than a 32-bit int
        // can hold, and -3e38 is close to the lowest float, so the limit has to hold before any
        // narrowing or scaling can spoil the figure.
        delay()->onAmountPercent(1, percent);
        EXPECT_FLOAT_EQ(percent > 0.f ? track : 0.f, marker->getPositionX()) << percent;
    }

    // One figure fills the milliseconds box only; figures read from their start.
    delay()->showDelayValue(1, "7.126 ms");
    // 7.126 is rounded to two decimals. With no slash in the text there is no second or third
    // figure, so the feet and metres boxes keep 5.63 and 1.72.
    EXPECT_THAT(figures(1), ElementsAre("7.13", "5.63", "1.72"));
    delay()->showDelayValue(1, "x/2.5ft/");
    // A part that is present but holds no number counts as zero: "x" gives 0.00, and so does the
    // empty part after the last slash. That differs from a part that is absent, which leaves its
    // box alone.
    EXPECT_THAT(figures(1), ElementsAre("0.00", "2.50", "0.00"));
    // A fourth figure never reaches the next band's boxes.
    delay()->showDelayValue(0, "1/2/3/4");
    // If the boxes were counted on in one run, the 4 would land in band 1's milliseconds box. That
    // box still reads 0.00 from the step before.
    EXPECT_THAT(figures(0), ElementsAre("1.00", "2.00", "3.00"));
    EXPECT_THAT(figures(1), ElementsAre("0.00", "2.50", "0.00"));
}

TEST_F(DelayScreen, ATypedFigureGoesOutWithItsUnitLabel)
{
    open(kInputDelayScreen, 0);
    ASSERT_NE(nullptr, delay());
    const std::string amount = svPath("Back Line Delay", "Amount");

    // Metres with the set button: "3" and the label "m"; the keyboard closes.
    KX9TextBox* metres = delay()->textBox(0, DelayLayer::kMetres);
    tap(metres);
    ASSERT_TRUE(metres->isFocused());
    metres->setString(""); // the user clears the unit's figure first
    type("3");
    // Counts the lines the unit has received so far, so the check below looks only at what came
    // after the tap.
    std::uint64_t mark = sim.receivedCount();
    tap(delay()->setButton(0, DelayLayer::kMetres));
    EXPECT_FALSE(metres->isFocused());
    EXPECT_FALSE(cocos2d::CCEGLView::existingView()->isIMEKeyboardOpen());
    // The typed text is "3", so waiting for "3.00" tells the figure shown after the set apart from
    // what was typed.
    ASSERT_TRUE(framesUntil([&] { return delay()->textBox(0, DelayLayer::kMetres)->getString() == "3.00"; }));
    EXPECT_EQ("8.75ms/9.84ft/3.00m", sim.value(amount)); // 3 m at 0.343 m/ms
    EXPECT_TRUE(unitReceived(protocolLine("set", amount + "\\$", {"3m"}), mark));
    // Setting one unit refreshes all three boxes: 3 / 0.343 gives 8.75 ms, and 3 m is 9.84 ft.
    EXPECT_THAT(figures(0), ElementsAre("8.75", "9.84", "3.00"));

    // Milliseconds with the return key.
    KX9TextBox* milliseconds = delay()->textBox(0, DelayLayer::kMilliseconds);
    tap(milliseconds);
    milliseconds->setString("");
    type("12.5");
    mark = sim.receivedCount();
    HeadlessStage::key(SDLK_RETURN);
    // 12.5 ms at 0.343 m/ms is 4.2875 m, reported as 4.29 m and 14.07 ft. The line sent carries
    // the figure as typed, "12.5ms", not the two-decimal form.
    ASSERT_TRUE(framesUntil([&] { return sim.value(amount) == "12.50ms/14.07ft/4.29m"; }));
    EXPECT_TRUE(unitReceived(protocolLine("set", amount + "\\$", {"12.5ms"}), mark));
    EXPECT_FALSE(milliseconds->isFocused());
}

// A box left empty, with a sign alone or with a figure it refuses sends
// nothing: no bare unit label reaches the unit, whichever way the box is left.
TEST_F(DelayScreen, AnEmptyOrRefusedFigureSendsNothing)
{
    open(kInputDelayScreen, 0);
    ASSERT_NE(nullptr, delay());
    const std::string amount = svPath("Back Line Delay", "Amount");
    enum class Leave { ReturnKey, SetButton, TouchElsewhere };
    // Each way of leaving the box is tried with no text and with a figure ending in a bare point.
    // The return key and the set button also meet a sign alone.
    const struct {
        DelayLayer::Unit unit;
        const char* typed;
        Leave leave;
    } cases[] = {
        {DelayLayer::kMilliseconds, "", Leave::ReturnKey},     {DelayLayer::kFeet, "", Leave::SetButton},
        {DelayLayer::kMetres, "", Leave::TouchElsewhere},      {DelayLayer::kMilliseconds, "-", Leave::ReturnKey},
        {DelayLayer::kFeet, "+", Leave::SetButton},            {DelayLayer::kMilliseconds, "12.", Leave::ReturnKey},
        {DelayLayer::kMetres, "3.", Leave::SetButton},         {DelayLayer::kFeet, "7.", Leave::TouchElsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(static_cast<int>(c.leave)));
        KX9TextBox* box = delay()->textBox(0, c.unit);
        tap(box);
        ASSERT_TRUE(box->isFocused());
        // Removes the figure the unit put there. Without this the typed characters would join an
        // existing number and could form a valid one.
        box->setString("");
        type(c.typed);
        // Taken after the typing and just before the box is left, so only what the leaving itself
        // sends is looked at.
        const std::uint64_t mark = sim.receivedCount();
        switch (c.leave) {
        case Leave::ReturnKey:
            HeadlessStage::key(SDLK_RETURN);
            // The test does not count on the return key to close a box with a refused figure. It
            // detaches the box itself, so the focus check below holds for this way too.
            box->detachWithIME();
            break;
        case Leave::SetButton:
            tap(delay()->setButton(0, c.unit));
            break;
        case Leave::TouchElsewhere:
            pressAt(5.f, 5.f);
            releaseAt(5.f, 5.f);
            break;
        }
        EXPECT_FALSE(box->isFocused());
        settle();
        // Looks only for this delay's amount, so set lines for other state variables do not fail
        // the case.
        for (const std::string& line : sets(mark))
            EXPECT_EQ(std::string::npos, line.find(amount)) << line;
    }
    // The same box with a figure sends it.
    KX9TextBox* box = delay()->textBox(0, DelayLayer::kMilliseconds);
    // The counterpart to the cases above: the same box does send once it holds a figure, so their
    // silence comes from the text and not from a box that is not connected.
    tap(box);
    box->setString("");
    type("4");
    const std::uint64_t mark = sim.receivedCount();
    HeadlessStage::key(SDLK_RETURN);
    settle();
    EXPECT_TRUE(unitReceived(protocolLine("set", amount + "\\$", {"4ms"}), mark));
}

TEST_F(DelayScreen, TheScreenSlidesABoxOutOfTheKeyboardsWayAndBack)
{
    // Configuration 5 shows all three groups, so the boxes of band 0 and band 2 can both be
    // tapped.
    loadOutputConfig(5);
    open(kOutputDelayScreen, 1);
    ASSERT_NE(nullptr, delay());
    cocos2d::CCIMEDispatcher* ime = cocos2d::CCIMEDispatcher::sharedDispatcher();
    // The keyboard's rectangle before and after, then the duration in seconds: it grows from no
    // height to 300 within 0.2 s.
    cocos2d::CCIMEKeyboardNotificationInfo keyboard{cocos2d::CCRect(0, 0, 1024, 0), cocos2d::CCRect(0, 0, 1024, 300),
                                                    0.2f};

    // A box above the keyboard: nothing moves.
    KX9TextBox* high = delay()->textBox(0, DelayLayer::kMilliseconds);
    tap(high);
    ASSERT_TRUE(high->isFocused());
    ime->dispatchKeyboardWillShow(keyboard);
    stage->tick(10);
    // The same notice is sent for both boxes. Only the focused box's position decides whether the
    // screen moves, and the ten ticks give the slide time to finish.
    EXPECT_FLOAT_EQ(0.f, delay()->getPositionY());

    // A box the keyboard would cover: the screen rises by the keyboard's height.
    KX9TextBox* low = delay()->textBox(2, DelayLayer::kFeet);
    tap(low);
    ASSERT_TRUE(low->isFocused());
    ime->dispatchKeyboardWillShow(keyboard);
    stage->tick(10);
    // The screen rises by the full 300, not just by as much as the box needs.
    EXPECT_FLOAT_EQ(300.f, delay()->getPositionY());

    // The keyboard leaves: the screen slides back.
    ime->dispatchKeyboardSizeChanged(1024.f, 0.f);
    stage->tick(10);
    EXPECT_FLOAT_EQ(0.f, delay()->getPositionY());
}

TEST_F(DelayScreen, TheOutputConfigurationShowsTheGroupsOfItsBands)
{
    struct Case {
        int outputConfig;
        bool high, mid, low;
    };
    // One band shows the high group alone, two bands show high and low, and three show all. The
    // mid group therefore appears only with configurations 4 and 5.
    const Case cases[] = {
        {1, true, false, false}, {2, true, false, true}, {3, true, false, true},
        {4, true, true, true},   {5, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("output configuration " + std::to_string(c.outputConfig));
        // Leaves the delay screen first, so that it is opened anew under each configuration.
        stage->show(MainScene::kHomeScreen);
        loadOutputConfig(c.outputConfig);
        // The sub-state stays at 2, the mid outputs, for every case. Configuration 1 still hides
        // the mid group, so visibility follows the configuration and not the sub-state.
        open(kOutputDelayScreen, 2);
        ASSERT_NE(nullptr, delay());
        EXPECT_EQ(c.high, delay()->layoutNode(0)->isVisible());
        EXPECT_EQ(c.mid, delay()->layoutNode(1)->isVisible());
        EXPECT_EQ(c.low, delay()->layoutNode(2)->isVisible());
    }
}

TEST_F(DelayScreen, WithoutAConfigurationTheGroupsStayAsTheyAre)
{
    open(kOutputDelayScreen, 3);
    ASSERT_EQ(0, scene->outputConfig());
    ASSERT_NE(nullptr, delay());
    // Hidden by hand so that a change would be noticed: if the running frames applied some default
    // set of groups, this one would come back.
    delay()->layoutNode(1)->setVisible(false);
    framesFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(delay()->layoutNode(0)->isVisible());
    EXPECT_FALSE(delay()->layoutNode(1)->isVisible());
    EXPECT_TRUE(delay()->layoutNode(2)->isVisible());
}

TEST_F(DelayScreen, ASubStateThatNamesNoDelayBuildsNoScreenAndTheSceneGoesOn)
{
    // The values just outside the known sub-states 0 to 3, one on each side.
    for (int subState : {-1, 4}) {
        SCOPED_TRACE("sub-state " + std::to_string(subState));
        open(kOutputDelayScreen, subState);
        // The scene still moves to the delay state, but with no layer in it. Opening a valid
        // sub-state after the loop shows that it recovers.
        EXPECT_EQ(kOutputDelayScreen, scene->menuState());
        EXPECT_EQ(nullptr, scene->currentLayer());
        // The screen's own answers.
        DelayLayer* probe = DelayLayer::create();
        ASSERT_NE(nullptr, probe);
        expectFailure("Unknown delay layer menu sub state", [&] { probe->title(); });
        expectFailure("Unknown delay layer menu sub state", [&] { probe->panelName(); });
        expectFailure("Unknown delay layer menu sub state", [&] { probe->objectName(); });
    }
    open(kOutputDelayScreen, 1);
    EXPECT_NE(nullptr, delay());
}

} // namespace

namespace {

// The box of a node on the screen.
cocos2d::CCRect onScreen(cocos2d::CCNode* node)
{
    // boundingBox() is given in the parent's coordinates, so both corners are converted through
    // the parent, not through the node. Taking the size from the converted corners includes any
    // scale on the way up, and it holds as long as nothing is rotated.
    const cocos2d::CCRect box = node->boundingBox();
    const cocos2d::CCPoint low = node->getParent()->convertToWorldSpace(cocos2d::CCPoint(box.getMinX(), box.getMinY()));
    const cocos2d::CCPoint high = node->getParent()->convertToWorldSpace(cocos2d::CCPoint(box.getMaxX(), box.getMaxY()));
    return cocos2d::CCRect(low.x, low.y, high.x - low.x, high.y - low.y);
}

bool within(const cocos2d::CCRect& inner, const cocos2d::CCRect& outer)
{
    // Edges may touch, and this much overlap is put down to float rounding: 0.0005 outside still
    // counts as inside, 0.002 does not.
    constexpr float kSlack = 1e-3f;
    return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
           inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
}

} // namespace

// The figures sit whole inside their boxes on both faces: every glyph drawn in
// the boxes' font lies inside a box and inside the clip of that box's text,
// so none is cut. Before, the 24 pt figures in boxes one grid row high were
// clipped at their top.
TEST_F(DelayScreen, TheFiguresSitWholeInsideTheirBoxes)
{
    using Command = cocos2d::CCRecordingBackend::Command;
    // All nine output boxes are expected below, so the configuration has to be one that shows
    // every group.
    loadOutputConfig(5);
    struct Case {
        int screen, subState;
        std::size_t boxes;
    };
    for (const Case& c : {Case{kInputDelayScreen, 0, 3}, Case{kOutputDelayScreen, 1, 9}}) {
        SCOPED_TRACE("screen " + std::to_string(c.screen));
        open(c.screen, c.subState);
        ASSERT_NE(nullptr, delay());
        // Five characters such as "99.99" are wider than the usual "0.00", so the first band tests
        // the width as well as the height. The tick after it draws the new text.
        delay()->showDelayValue(0, "99.99ms/32.81ft/10.00m");
        stage->tick();
        std::vector<cocos2d::CCRect> boxes;
        for (int band = 0; band < delay()->bandCount(); ++band) {
            for (int unit = 0; unit < DelayLayer::kUnits; ++unit) {
                KX9TextBox* box = delay()->textBox(band, static_cast<DelayLayer::Unit>(unit));
                if (box != nullptr && box->getBackground() != nullptr)
                    boxes.push_back(onScreen(box->getBackground())); // the black box drawn
            }
        }
        // A box that is missing or has no background would otherwise drop out silently, so the
        // count is fixed: one band of three on the input face, three bands of three on the output
        // face.
        ASSERT_EQ(c.boxes, boxes.size());

        // The name of the font's texture tells glyph quads from all other drawing. The cache hands
        // back the texture already loaded for that file, so the names can be compared.
        const unsigned font =
            cocos2d::CCTextureCache::sharedTextureCache()->addImage("Fonts/HelMid24pt_0.png")->getName();
        cocos2d::CCRecordingBackend* backend = HeadlessStage::backend();
        bool clipped = false;
        cocos2d::CCRect clip;
        std::size_t glyphs = 0;
        // The commands are read in drawing order. A scissor command applies to the quads after it,
        // so the last one seen is remembered and each glyph is measured against it.
        for (const Command& command : backend->commands()) {
            if (command.type == Command::Type::Scissor) {
                clipped = command.scissorEnabled;
                clip = command.scissor;
            }
            if (command.type != Command::Type::Quad || command.texture != font)
                continue;
            ++glyphs;
            const cocos2d::CCRect glyph = backend->bounds(command);
            // Text drawn with no scissor active fails too, since the remembered rectangle would
            // then mean nothing.
            EXPECT_TRUE(clipped);
            EXPECT_TRUE(within(glyph, clip)) << "a glyph at (" << glyph.getMinX() << " " << glyph.getMinY() << ") to ("
                                             << glyph.getMaxX() << " " << glyph.getMaxY() << ") is cut by its clip ("
                                             << clip.getMinY() << " to " << clip.getMaxY() << ")";
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                                    [&](const cocos2d::CCRect& box) { return within(glyph, box); }));
        }
        // At least "0.00" in every box: a glyph a character.
        EXPECT_GE(glyphs, 4 * c.boxes);
    }
}
