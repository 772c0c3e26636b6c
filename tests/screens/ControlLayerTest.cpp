// The screen base: pages from the panel file with their dots and the strip
// that turns them, the named-control map per page, the title, the hooks and
// their order, the update wrapper that drops exceptions, buttons and bound
// controls found by id, and the back and menu keys handed to the main scene.

#include "tests/shell/PanelFiles.h"
#include "tests/shell/SceneFixture.h"
#include "tests/widgets/OfflineUnit.h"
#include "tests/widgets/TestControls.h"

#include "screens/ControlLayer.h"
#include "widgets/KX9ControlButton.h"

#include "framework/cocos-ext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kx9test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A screen whose facts the test sets and whose hooks write into a log.
class TestScreen : public ControlLayer {
public:
    // The log, the panel and the title are set before init() runs, because creating a screen
    // already calls onInit(), which writes through the log pointer.
    static TestScreen* create(Log* log, const char* panel, const char* title = nullptr)
    {
        return cocos2d::ccCreate<TestScreen>([&](TestScreen* s) {
            s->log = log;
            s->panel = panel;
            s->titleText = title;
            return s->init();
        });
    }

    const char* title() override { return titleText; }
    const char* panelName() override { return panel; }
    std::string objectName() override { return "Compressor"; }
    void onInit() override { log->push_back("onInit"); }
    void bindDevice() override { log->push_back("bindDevice"); }
    void unbindDevice() override { log->push_back("unbindDevice"); }
    // Records which names the map holds at the moment the hook runs. Each name is followed by a
    // space, so an empty map gives "buildControls " with the space still there, and the tests
    // compare that exact text.
    void buildControls() override
    {
        std::string names;
        for (const auto& entry : controlsByName())
            names += entry.first + " ";
        log->push_back("buildControls " + names);
    }
    void onExitScreen() override { log->push_back("onExitScreen"); }
    void onPageChanged(int page) override { log->push_back("onPageChanged " + std::to_string(page)); }
    void update(float dt) override
    {
        (void)dt;
        // Counted before the throw, so the number tells how often update() was entered even though
        // no call ever returns normally. Odd calls throw the program's exception, even ones a
        // plain int, so three calls go AC2Exception, int, AC2Exception.
        ++updates;
        if (updates % 2 == 1)
            throw AC2::AC2Exception("Unknown delay layer menu sub state");
        throw 42; // not even an exception class
    }

    void onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent)
    {
        log->push_back("button " + std::to_string(static_cast<cocos2d::CCNode*>(sender)->getTag()));
    }

    Log* log = nullptr;
    const char* panel = nullptr;
    const char* titleText = nullptr;
    int updates = 0;
};

// Both panels are written before a test body runs. "shared" stands on the first two pages of
// "Three" with different texts, which shows whose control the name map keeps. The title of "One"
// names no font file and so becomes a CCLabelTTF.
class ControlLayerTest : public PanelFiles {
protected:
    ControlLayerTest()
    {
        panel("Three", R"(<Settings gridX="32" gridY="24"/>
            <Panel><Label id="title" fontFile="Fonts/HelMid24pt.fnt" text="panel"/><Label id="shared" text="0"/></Panel>
            <Panel><Label id="second" text="2"/><Label id="shared" text="1"/></Panel>
            <Panel><Label id="third" text="3"/></Panel>)");
        panel("One", R"(<Settings gridX="32" gridY="24"/><Panel><Label id="title" text="ttf"/></Panel>)");
    }
    // The name map is static and outlives the test, so it is emptied here. Otherwise the next test
    // would start with pointers to this test's controls.
    ~ControlLayerTest() override { ControlLayer::controlsByName().clear(); }

    // Builds the pages before the screen joins the scene. From addChild() on the scene holds the
    // screen, so the returned plain pointer stays usable in the test body.
    TestScreen* built(const char* panelName, const char* title = nullptr)
    {
        TestScreen* screen = TestScreen::create(&log, panelName, title);
        screen->buildPages();
        stage.scene()->addChild(screen);
        return screen;
    }
    static std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const auto& entry : ControlLayer::controlsByName())
            out.push_back(entry.first);
        return out;
    }

    Log log;
};

TEST_F(ControlLayerTest, PagesDotsAndTheNamedControlsOfTheShownPage)
{
    TestScreen* screen = built("Three", "Compressor");
    // buildControls() sees the names of all three pages at once, sorted and with "shared" listed
    // once. Only afterwards is page 0 selected, which cuts the map down to that page's two names.
    EXPECT_THAT(log, ElementsAre("onInit", "buildControls second shared third title ", "onPageChanged 0"));
    ASSERT_EQ(3u, screen->pages().size());
    EXPECT_THAT(names(), ElementsAre("shared", "title"));
    // While the controls were built, "shared" named the control of the last page.
    EXPECT_FLOAT_EQ(0.f, screen->pages()[0].layer->getPositionX());
    EXPECT_FLOAT_EQ(ControlLayer::kParkedX, screen->pages()[1].layer->getPositionX());
    EXPECT_FLOAT_EQ(ControlLayer::kParkedX, screen->pages()[2].layer->getPositionX());

    // The dots: a strip along the bottom edge, the lit one on the shown page.
    const float spacing = 27.2f;
    // With three pages this is 512 - 40.8 = 471.2, so the dots stand at 471.2, 498.4 and 525.6.
    // The strip begins half a spacing before the first dot, at 457.6, and is 81.6 wide.
    const float first = 512.f - 3 * spacing / 2;
    ASSERT_EQ(3u, screen->dots().size());
    EXPECT_FLOAT_EQ(first, screen->firstDotX());
    EXPECT_FLOAT_EQ(spacing / 2, screen->dotY());
    EXPECT_FLOAT_EQ(first, screen->dots()[0]->getPositionX());
    EXPECT_FLOAT_EQ(first + spacing, screen->dots()[1]->getPositionX());
    EXPECT_FLOAT_EQ(first + 2 * spacing, screen->dots()[2]->getPositionX());
    EXPECT_FLOAT_EQ(0.85f, screen->dots()[0]->getScale());
    const cocos2d::CCRect strip = screen->dotRect();
    EXPECT_FLOAT_EQ(first - spacing / 2, strip.origin.x);
    // The strip's y counts down from the top as touches do, here 768 - 40.8 = 727.2, while dotY()
    // counts up from the bottom edge.
    EXPECT_FLOAT_EQ(768.f - 1.5f * spacing, strip.origin.y);
    EXPECT_FLOAT_EQ(3 * spacing, strip.size.width);

    log.clear();
    screen->selectPage(2);
    EXPECT_THAT(log, ElementsAre("onPageChanged 2"));
    EXPECT_THAT(names(), ElementsAre("third"));
    // dots()[0] is the lit dot and moves to the slot of the shown page. The others fill the free
    // slots from the left: for page 2, dot 1 takes slot 0 and dot 2 takes slot 1.
    EXPECT_FLOAT_EQ(first + 2 * spacing, screen->dots()[0]->getPositionX());
    EXPECT_FLOAT_EQ(first, screen->dots()[1]->getPositionX());
    EXPECT_FLOAT_EQ(first + spacing, screen->dots()[2]->getPositionX());
    EXPECT_FLOAT_EQ(0.f, screen->pages()[2].layer->getPositionX());
    EXPECT_FLOAT_EQ(ControlLayer::kParkedX, screen->pages()[0].layer->getPositionX());
    // The valid pages are 0 to 2. The page count itself and a negative number are both ignored and
    // leave page 2 shown.
    screen->selectPage(3);
    screen->selectPage(-1);
    EXPECT_EQ(2, screen->currentPage());

    // A tap on the strip turns the page (the last wraps round), without taking the touch.
    screen->setTouchEnabled(true);
    HeadlessStage::click(first, 760.f);
    EXPECT_EQ(0, screen->currentPage());
    // 700 lies above the strip's edge at 727.2, so the page stays. The tap at 760 was inside it
    // and turned page 2 to page 0.
    HeadlessStage::click(first, 700.f); // above the strip
    EXPECT_EQ(0, screen->currentPage());
    screen->nextPage();
    EXPECT_EQ(1, screen->currentPage());
    EXPECT_THAT(names(), ElementsAre("second", "shared"));

    // The title label shows the screen's title.
    auto* title = dynamic_cast<cocos2d::CCLabelBMFont*>(screen->pages()[0].ids.at("title"));
    // The panel file gave this label the text "panel". It is read from page 0's own ids, because
    // page 1 is shown now and the name map no longer lists "title".
    EXPECT_STREQ("Compressor", title->getString());
}

TEST_F(ControlLayerTest, OnePageHasNoDotsAndNoStrip)
{
    TestScreen* screen = built("One", "Ignored");
    EXPECT_TRUE(screen->dots().empty());
    // With a strip of no width, the tap below at 760 has nothing to hit, although the same height
    // turns the page on a screen with three.
    EXPECT_FLOAT_EQ(0.f, screen->dotRect().size.width);
    screen->setTouchEnabled(true);
    HeadlessStage::click(512.f, 760.f);
    EXPECT_EQ(0, screen->currentPage());
    // Only a bitmap-font label takes the title.
    auto* title = dynamic_cast<cocos2d::CCLabelTTF*>(ControlLayer::controlsByName().at("title"));
    EXPECT_STREQ("ttf", title->getString());
}

TEST_F(ControlLayerTest, AScreenWithoutAPanelStillBuildsItsControls)
{
    TestScreen* screen = built(nullptr, "Title");
    // Without pages there is no page to select, so onPageChanged() is missing from the log, and
    // selectPage(0) adds nothing either.
    EXPECT_THAT(log, ElementsAre("onInit", "buildControls "));
    EXPECT_TRUE(screen->pages().empty());
    screen->selectPage(0);
    EXPECT_THAT(log, ElementsAre("onInit", "buildControls "));
    // Built once.
    screen->buildPages();
    EXPECT_EQ(2u, log.size());
}

TEST_F(ControlLayerTest, BindOnceTeardownOnceAndTheMapEmptied)
{
    TestScreen* never = TestScreen::create(&log, "Three");
    never->teardown(); // never built: nothing
    EXPECT_THAT(log, ElementsAre("onInit"));

    TestScreen* screen = built("Three");
    log.clear();
    screen->bind();
    screen->bind();
    EXPECT_THAT(log, ElementsAre("bindDevice"));
    screen->teardown();
    screen->teardown();
    // The unit is let go before the screen's own exit hook runs. The second bind() and the second
    // teardown() leave no trace in the log.
    EXPECT_THAT(log, ElementsAre("bindDevice", "unbindDevice", "onExitScreen"));
    EXPECT_THAT(names(), IsEmpty());
    EXPECT_FALSE(screen->isBound());
}

TEST_F(ControlLayerTest, TheScheduledUpdateDropsEveryExceptionAndRunsAgain)
{
    TestScreen* screen = built(nullptr);
    // The wrapper is scheduled, not update() itself, and it has to catch more than exception
    // classes because the second call throws an int. A count of 3 shows that neither kind stops
    // the schedule.
    screen->schedule(schedule_selector(ControlLayer::scheduledUpdate), 1.f / 30.f);
    HeadlessStage::tick(1.f / 30.f, 3);
    EXPECT_EQ(3, screen->updates);
}

TEST_F(ControlLayerTest, ButtonsAndBoundControlsAreFoundById)
{
    TestScreen* screen = built("One");
    auto* button = KX9ControlButton::createWithBackground(cocos2d::extension::CCScale9Sprite::create("Common/Button.png"));
    ASSERT_NE(nullptr, button);
    screen->addChild(button);
    auto* plain = cocos2d::extension::CCControlButton::create(); // not the program's button
    screen->addChild(plain);
    // A reference to the shared map itself, so the entries added by hand below are what
    // bindButton() and subscribeControl() look up.
    auto& controls = ControlLayer::controlsByName();
    controls["Go"] = button;
    controls["Plain"] = plain;
    // A CCControlButton is not enough: bindButton() passes over anything but a KX9ControlButton,
    // and passes over an id that is absent, without raising an error. The tags checked below show
    // which bindings took hold.
    screen->bindButton("Plain", 10, cccontrol_selector(TestScreen::onButton));
    screen->bindButton("Go", 7, cccontrol_selector(TestScreen::onButton));
    screen->bindButton("title", 8, cccontrol_selector(TestScreen::onButton)); // not a button
    screen->bindButton("Missing", 9, cccontrol_selector(TestScreen::onButton));
    EXPECT_EQ(7, button->getTag());
    log.clear();
    button->sendActionsForControlEvents(cocos2d::extension::CCControlEventTouchUpInside);
    EXPECT_THAT(log, ElementsAre("button 7"));
    EXPECT_NE(8, controls.at("title")->getTag());
    EXPECT_NE(10, plain->getTag());

    OfflineManager manager;
    TestKnob* knob = TestKnob::create();
    screen->addChild(knob);
    // The knob starts on the threshold, so finding the ratio's path below proves that
    // subscribeControl() replaced the earlier binding.
    knob->bindUnits(&manager, onNode(kOfflineNode, kThreshold), 0);
    controls["knob"] = knob;
    screen->subscribeControl("knob", onNode(kOfflineNode, kRatio), true);
    EXPECT_EQ(onNode(kOfflineNode, kRatio), knob->getControlSV()->getPath());
    screen->subscribeControl("absent", onNode(kOfflineNode, kGain), false);
    screen->subscribeControl("title", onNode(kOfflineNode, kGain), false);
    // The last argument says whether the control must exist. With false an absent id or a plain
    // label is passed over quietly, with true the absent id raises this error.
    expectFailure("Supplied SV doesn't exist for subscription",
                  [&] { screen->subscribeControl("absent", onNode(kOfflineNode, kGain), true); });
    // The manager is a local and ends with this test body, while the screen lives on in the
    // fixture's stage. The knob bound to it has to leave first.
    screen->removeChild(knob, true);
    manager.stopAll();
}

// The keys reach the main scene through the screen shown.
class ScreenKeysTest : public ::testing::Test {
protected:
    ScreenKeysTest()
    {
        ShellServices services;
        // Whatever state the scene asks for, it gets a screen without a panel, tagged with that
        // state.
        services.createScreen = [this](int state) -> ShellScreen* {
            TestScreen* screen = TestScreen::create(&log, nullptr);
            screen->setTag(state);
            return screen;
        };
        stage.start(std::move(services));
        stage.connect(SceneStage::kNode);
        SceneStage::tick();
    }
    ~ScreenKeysTest() override { ControlLayer::controlsByName().clear(); }

    Log log;
    LoginManager manager;
    // Declared last because it is built from the log and the manager. Members are destroyed in
    // reverse order, so the stage goes before the two it refers to.
    SceneStage stage{log, manager};
};

TEST_F(ScreenKeysTest, BackAndMenuKeysActInTheScenesNextUpdate)
{
    MainScene& scene = stage.scene();
    stage.show(5);
    HeadlessStage::key(SDLK_ESCAPE);
    // The key alone changes nothing yet. The first tick turns it into a request for state 3, and
    // after the second tick the scene is in that state.
    EXPECT_EQ(5, scene.requestedMenuState());
    SceneStage::tick();
    EXPECT_EQ(3, scene.requestedMenuState());
    SceneStage::tick();
    EXPECT_EQ(3, scene.menuState());
    // Moves away from state 3 first, so that finding it again can only come from the menu key.
    stage.show(7);
    HeadlessStage::key(SDLK_F2);
    SceneStage::tick();
    EXPECT_EQ(3, scene.menuState());

    // A screen that is not the scene's child does nothing with the keys.
    TestScreen* loose = TestScreen::create(&log, nullptr);
    loose->keyBackClicked();
    loose->keyMenuClicked();
    SceneStage::tick();
    EXPECT_EQ(3, scene.menuState());
}

} // namespace
