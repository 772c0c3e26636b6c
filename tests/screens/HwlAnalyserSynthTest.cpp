// The Howl Guard, analyser, signal generator and subharmonic synth screens on
// the simulated unit: the filter mode in the title, the two clear requests,
// the analyser's polling that lives as long as its screen, the generator's
// panel bindings, and the synth's sliders locked while the unit reports the
// synth off.

#include "tests/screens/ModuleScreenOnSim.h"
#include "tests/screens/ShownTitle.h"

#include "graphs/RTAGraph.h"
#include "screens/HWLLayer.h"
#include "screens/RTALayer.h"
#include "screens/SignalGeneratorLayer.h"
#include "screens/SubHarmonicSynthLayer.h"
#include "widgets/AC2Button.h"
#include "widgets/AC2Slider.h"
#include "widgets/KX9ControlButton.h"

#include "framework/CCLabelBMFont.h"
#include "framework/CCString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kx9test;

namespace {

// Drives four module screens through the main scene and checks both ends of their bindings: what
// the screen draws or enables, and what the simulated unit holds or has received. A test opens its
// screen by the menu numbers below, then changes a value on the unit and runs frames until the
// screen follows, or taps a control and waits for the unit's value. Answers arrive asynchronously,
// so framesUntil comes before the plain expectations that depend on them. Traffic is counted from
// a mark taken with receivedCount before the action under test.
constexpr int kHowlGuardScreen = 10;
constexpr int kAnalyserScreen = 11;
constexpr int kSignalGeneratorScreen = 12;
constexpr int kSynthScreen = 13;

class SmallScreens : public ModuleScreenOnSim {
protected:
    static KX9ControlButton* button(const std::string& id) { return control<KX9ControlButton>(id); }
    // The polls of the analyser's levels the unit received since `from`.
    std::size_t levelPolls(std::uint64_t from)
    {
        std::size_t n = 0;
        // The whole line must match, so only an asyncget for the string form ("$") counts; a
        // subscription or another representation of the same value does not.
        for (const std::string& line : received(from)) {
            if (line == "asyncget \"" + svPath("RTA", "AllMeters") + "\\$\"")
                ++n;
        }
        return n;
    }
};

TEST_F(SmallScreens, EachScreenShowsItsTitleAndBindsItsPanelUnderItsObject)
{
    struct Case {
        int menuState;
        const char* title;
        const char* panel;
        const char* object;
        const char* controlId; // a control the panel binds, with its state variable
        // Null together with controlId in the analyser's row, where the loop then skips the
        // binding check.
        const char* stateVariable;
    };
    const Case cases[] = {
        {kHowlGuardScreen, "Howl Guard", "HWL", "Hwl", "OnOffButton", "HWL"},
        {kAnalyserScreen, "RTA", "RTA", "RTA", nullptr, nullptr},
        {kSignalGeneratorScreen, "Signal Generator", "SignalGenerator", "SignalGenerator", "LevelSlider", "Level"},
        {kSynthScreen, "Subharmonic Synth", "SubharmonicSynth", "SubharmonicSynth", "SHS2436", "SHS2436"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        stage->show(MainScene::kHomeScreen);
        open(c.menuState, 3); // the sub-state plays no part
        auto* shown = dynamic_cast<ControlLayer*>(scene->currentLayer());
        ASSERT_NE(nullptr, shown);
        EXPECT_STREQ(c.title, shown->title());
        EXPECT_EQ(c.object, shown->objectName());
        EXPECT_STREQ(c.panel, shown->panelName());
        // Position 0 asks for a prefix only, because the Howl Guard screen appends its mode, as in
        // "Howl Guard (Live mode)".
        EXPECT_EQ(0u, shownTitle().find(c.title)) << shownTitle();
        if (c.controlId != nullptr) {
            EXPECT_EQ(svPath(c.object, c.stateVariable), boundTo(c.controlId));
        }
    }
}

TEST_F(SmallScreens, TheHowlGuardTitleNamesEveryFilterModeTheUnitReports)
{
    open(kHowlGuardScreen);
    HWLLayer* hwl = screen<HWLLayer>();
    ASSERT_NE(nullptr, hwl);
    ASSERT_TRUE(framesUntil([&] { return shownTitle() == "Howl Guard (Live mode)"; })) << shownTitle();
    // Each mode differs from the one before it, starting from the Live awaited above, so no wait
    // can be met by a title left over from the previous step. Keep that property when adding
    // modes.
    for (const char* mode : {"Fixed", "Off", "Live"}) {
        sim.setValue(svPath("Hwl", "FilterMode"), mode);
        ASSERT_TRUE(framesUntil([&] { return shownTitle() == std::string("Howl Guard (") + mode + " mode)"; }))
            << shownTitle();
    }
    // The user's choice on the mode buttons comes back the same way.
    tap(button("FixedButton"));
    // The loop ended on Live, so this title can only follow from the tap.
    ASSERT_TRUE(framesUntil([&] { return shownTitle() == "Howl Guard (Fixed mode)"; })) << shownTitle();
    EXPECT_EQ("Fixed", sim.value(svPath("Hwl", "FilterMode")));
}

TEST_F(SmallScreens, AHowlGuardModeReportWithoutATitleLabelChangesNothing)
{
    open(kHowlGuardScreen);
    HWLLayer* hwl = screen<HWLLayer>();
    ASSERT_NE(nullptr, hwl);
    auto* title = control<cocos2d::CCLabelBMFont>("title");
    ASSERT_NE(nullptr, title);
    // Only the name's entry goes; the pointer fetched above still reaches the label, so its text
    // can be read after the call.
    ControlLayer::controlsByName().erase("title"); // as on a page without a title
    hwl->onFilterMode("Fixed");
    EXPECT_NE("Howl Guard (Fixed mode)", std::string(title->getString()));
}

TEST_F(SmallScreens, EachClearButtonWritesOnlyItsOwnRequest)
{
    struct Case {
        const char* id;
        const char* written;
        const char* untouched;
    };
    const Case cases[] = {
        {"ClearLiveButton", "ClearLive", "ClearAll"},
        {"ClearAllButton", "ClearAll", "ClearLive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Both requests are reset for each case: the first drives ClearLive to "1", and the second
        // expects that same variable to be "0".
        sim.setValue(svPath("Hwl", "ClearLive"), "0");
        sim.setValue(svPath("Hwl", "ClearAll"), "0");
        stage->show(MainScene::kHomeScreen);
        open(kHowlGuardScreen);
        ASSERT_NE(nullptr, button(c.id));
        // Taken once the screen is open, so that anything sent while opening it is not charged to
        // the tap.
        const std::uint64_t mark = sim.receivedCount();
        tap(button(c.id));
        ASSERT_TRUE(framesUntil([&] { return sim.value(svPath("Hwl", c.written)) == "1"; }));
        settle();
        EXPECT_EQ("0", sim.value(svPath("Hwl", c.untouched)));
        // Writing "0" over "0" would leave the value check above satisfied, so the set commands
        // themselves are searched too.
        for (const std::string& line : receivedWith("set", mark))
            EXPECT_EQ(std::string::npos, line.find(c.untouched)) << line;
    }
}

TEST_F(SmallScreens, TheAnalyserPollsItsLevelsWhileShownAndStopsWhenClosed)
{
    std::uint64_t mark = sim.receivedCount();
    open(kAnalyserScreen);
    ASSERT_NE(nullptr, screen<RTALayer>());
    auto* graph = control<RTAGraph>("graph");
    ASSERT_NE(nullptr, graph);
    ASSERT_NE(nullptr, graph->levelText);

    // Asked for again after every answer, at most once per frame.
    ASSERT_TRUE(framesUntil([&] { return levelPolls(mark) >= 3; }));
    constexpr int kFrames = 20;
    mark = sim.receivedCount();
    for (int frame = 0; frame < kFrames; ++frame) {
        SceneStage::tick();
        // Headless frames run far faster than real ones; without the pause all 20 could pass
        // before a single answer arrived, and the lower bound below would fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the answer comes back
    }
    // One poll per frame gives 20; the extra one allows for a request already on its way when the
    // mark was taken.
    EXPECT_LE(levelPolls(mark), static_cast<std::size_t>(kFrames + 1));
    EXPECT_GE(levelPolls(mark), 3u);

    // The unit's levels reach the graph's bands.
    std::string levels;
    // One level per band, separated by spaces. Band 10 alone stands out, so a list read one place
    // off would show at band 9 or 10.
    for (int band = 0; band < RTAGraph::kBands; ++band)
        levels += (band == 0 ? "" : " ") + std::string(band == 10 ? "-6.0" : "-40.0");
    sim.setValue(svPath("RTA", "AllMeters"), levels);
    ASSERT_TRUE(framesUntil([&] { return graph->bands[10].level > -7.f; }));
    EXPECT_FLOAT_EQ(-6.f, graph->bands[10].level);
    EXPECT_FLOAT_EQ(-40.f, graph->bands[9].level);

    stage->show(MainScene::kHomeScreen);
    framesFor(std::chrono::milliseconds(100)); // an answer on its way may still ask once more
    mark = sim.receivedCount();
    framesFor(std::chrono::milliseconds(300));
    EXPECT_EQ(0u, levelPolls(mark));
}

TEST_F(SmallScreens, TheSynthsSlidersAreLockedWhileTheUnitReportsTheSynthOff)
{
    // The steps below rely on this starting state: the tap toggles, so it turns the synth on only
    // if it was off.
    ASSERT_EQ("Off", sim.value(svPath("SubharmonicSynth", "SubharmonicSynth")));
    open(kSynthScreen);
    SubHarmonicSynthLayer* synth = screen<SubHarmonicSynthLayer>();
    ASSERT_NE(nullptr, synth);
    ASSERT_NE(nullptr, synth->enableButton());
    ASSERT_NE(nullptr, synth->enableStateControl());
    const char* const sliders[] = {"SubHarmonics", "SHS2436", "SHS3656"};
    auto expectEnabled = [&](bool on) {
        for (const char* id : sliders) {
            // An ASSERT inside a lambda leaves only the lambda, not the test.
            ASSERT_NE(nullptr, control<AC2Slider>(id)) << id;
            EXPECT_EQ(on, control<AC2Slider>(id)->isEnabled()) << id;
        }
    };
    // Repeated in the test's own body, where a failure ends the test before the wait below
    // dereferences a missing slider.
    for (const char* id : sliders)
        ASSERT_NE(nullptr, control<AC2Slider>(id)) << id;
    ASSERT_TRUE(framesUntil([&] { return !control<AC2Slider>("SHS3656")->isEnabled(); }));
    expectEnabled(false);
    // The normal title gives the present state, the highlighted one the state a tap leads to.
    EXPECT_STREQ("Off", synth->enableButton()->getTitleForState(cocos2d::extension::CCControlStateNormal)->getCString());
    EXPECT_STREQ("On",
                 synth->enableButton()->getTitleForState(cocos2d::extension::CCControlStateHighlighted)->getCString());

    // The enable button toggles the synth on the unit; the sliders follow the report.
    tap(synth->enableButton());
    ASSERT_TRUE(framesUntil([&] { return control<AC2Slider>("SHS3656")->isEnabled(); }));
    EXPECT_EQ("On", sim.value(svPath("SubharmonicSynth", "SubharmonicSynth")));
    expectEnabled(true);

    sim.setValue(svPath("SubharmonicSynth", "SubharmonicSynth"), "Off");
    ASSERT_TRUE(framesUntil([&] { return !control<AC2Slider>("SubHarmonics")->isEnabled(); }));
    expectEnabled(false);

    // Any other text leaves the sliders as they are.
    synth->onEnableState("Bypass");
    expectEnabled(false);
    synth->onEnableState("On");
    expectEnabled(true);
    // Unknown text is tried from both states: "Bypass" while locked, the empty text while enabled.
    // Trying only the first would not notice unknown text being taken as "Off".
    synth->onEnableState("");
    expectEnabled(true);
}

} // namespace
