// The parametric/room EQ and graphic EQ screens on the simulated unit: the
// sub-state choosing panel, title and device object, the band selection
// moving the band controls (and the unit's subscriptions) one tick after the
// band buttons, the Q/slope controls following the band's type as the unit
// reports it, the graph overlays, the automatic EQ request, the draw mode
// that outlives the screen and the quick curves that never stay lit.

#include "tests/screens/ModuleScreenOnSim.h"
#include "tests/screens/ShownTitle.h"

#include "graphs/BandSlots.h"
#include "graphs/GEQGraph.h"
#include "graphs/PEQGraph.h"
#include "screens/GEQLayer.h"
#include "screens/PEQLayer.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Slider.h"

#include "device/AC2Exception.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCScale9Sprite.h"

#include <gtest/gtest.h>

using namespace kx9test;

namespace {

constexpr int kRoomEqScreen = 8;
constexpr int kGraphicEqScreen = 9;
constexpr int kOutputPeqScreen = 17;

// The message of what `call` throws, or "(nothing)".
template <class Call>
std::string thrownBy(Call call)
{
    try {
        call();
    } catch (const AC2::AC2Exception& e) {
        return e.what();
    }
    return "(nothing)";
}

class PeqScreen : public ModuleScreenOnSim {
protected:
    // The graph draws each output EQ by the type the configuration gives it.
    PeqScreen() { scene->onLoadedConfig(sim.value(R"(\\Node\Wizard\SV\LoadedConfigString)")); }

    PEQLayer* peq() const { return screen<PEQLayer>(); }
    static KX9ControlButton* button(const std::string& id) { return control<KX9ControlButton>(id); }
    static PEQGraph* graph() { return control<PEQGraph>("graph"); }

    // Every band control follows band `band` of `object`; the Q/slope ones `qSlope`.
    static void expectBandBound(const std::string& object, int band, const std::string& qSlope)
    {
        const std::string prefix = "Band_" + std::to_string(band) + "_";
        for (const char* id : {"FreqSlider", "FreqValueLabel", "FreqNudgeLeft", "FreqNudgeRight"})
            EXPECT_EQ(svPath(object, prefix + "Frequency"), boundTo(id)) << id;
        for (const char* id : {"GainSlider", "GainValueLabel", "GainNudgeLeft", "GainNudgeRight"})
            EXPECT_EQ(svPath(object, prefix + "Gain"), boundTo(id)) << id;
        for (const char* id : {"TypeBellButton", "TypeLowShelfButton", "TypeHighShelfButton"})
            EXPECT_EQ(svPath(object, prefix + "Type"), boundTo(id)) << id;
        for (const char* id : {"QSlopeSlider", "QSlopeValueLabel", "QSlopeNudgeLeft", "QSlopeNudgeRight"})
            EXPECT_EQ(svPath(object, prefix + qSlope), boundTo(id)) << id;
    }
    // Exactly the band button of `band` (0 to 7) is shown selected.
    static void expectBandButtons(int band)
    {
        for (int i = 0; i < PEQLayer::kBands; ++i) {
            KX9ControlButton* b = button("Button" + std::to_string(i + 1));
            ASSERT_NE(nullptr, b);
            EXPECT_EQ(i == band, b->isSelected()) << "Button" << i + 1;
        }
    }
    static void expectFill(const cocos2d::ccColor3B& colour)
    {
        for (const char* id : {"FreqSlider", "GainSlider", "QSlopeSlider"}) {
            KX9Slider* slider = control<KX9Slider>(id);
            ASSERT_NE(nullptr, slider) << id;
            const cocos2d::ccColor3B fill = slider->progressSprite()->getColor();
            EXPECT_EQ(colour.r, fill.r) << id;
            EXPECT_EQ(colour.g, fill.g) << id;
            EXPECT_EQ(colour.b, fill.b) << id;
        }
    }
};

TEST_F(PeqScreen, TheSubStateChoosesPanelTitleAndObject)
{
    struct Case {
        int menuState;
        int subState;
        const char* panel;
        const char* title;
        const char* object;
        bool hasRunWizard;
    };
    const Case cases[] = {
        {kOutputPeqScreen, 1, "PEQ", "High Output Parametric EQ", "High Outputs PEQ", false},
        {kOutputPeqScreen, 2, "PEQ", "Mid Output Parametric EQ", "Mid Outputs PEQ", false},
        {kOutputPeqScreen, 3, "PEQ", "Low Output Parametric EQ", "Low Outputs PEQ", false},
        {kRoomEqScreen, 4, "AutoEQ", "AutoEQ", "RoomEQ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        stage->show(MainScene::kHomeScreen);
        const std::uint64_t mark = sim.receivedCount();
        open(c.menuState, c.subState);
        ASSERT_NE(nullptr, peq());
        EXPECT_STREQ(c.panel, peq()->panelName());
        EXPECT_EQ(c.object, peq()->objectName());
        EXPECT_EQ(c.title, shownTitle());
        EXPECT_EQ(c.hasRunWizard, button("RunWizard") != nullptr);
        // The panel's own bindings resolve under the screen's object.
        EXPECT_EQ(svPath(c.object, "ParametricEQ"), boundTo("OnOffButton"));
        EXPECT_TRUE(unitReceived("sub \"" + svPath(c.object, "ParametricEQ") + "\\*\"", mark));
        ASSERT_TRUE(framesUntil([&] { return peq()->bandTypeControl() != nullptr; }));
        expectBandBound(c.object, 1, "Q");
    }
}

TEST_F(PeqScreen, AnUnknownSubStateThrowsFromTitleAndObjectButNotFromThePanelName)
{
    for (int subState : {0, 5}) {
        SCOPED_TRACE(subState);
        stage->show(kOutputPeqScreen, subState);
        ASSERT_EQ(subState, scene->menuSubState());
        PEQLayer* layer = PEQLayer::create();
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ("Unknown PEQ layer menu sub state", thrownBy([&] { layer->title(); }));
        EXPECT_EQ("Unknown PEQ layer menu sub state", thrownBy([&] { layer->objectName(); }));
        EXPECT_STREQ("PEQ", layer->panelName());
    }
}

TEST_F(PeqScreen, EveryButtonGetsItsIndexAsTag)
{
    open(kRoomEqScreen, PEQLayer::kRoomEqSubState);
    ASSERT_NE(nullptr, peq());
    const std::vector<std::string>& names = peq()->buttonNames();
    ASSERT_EQ(static_cast<std::size_t>(PEQLayer::kButtonCount), names.size());
    EXPECT_EQ("Button1", names[0]);
    EXPECT_EQ("RunWizard", names[PEQLayer::kRunWizard]);
    EXPECT_EQ("RoomButton", names[PEQLayer::kRoomButton]);
    for (std::size_t i = 0; i < names.size(); ++i) {
        KX9ControlButton* b = button(names[i]);
        ASSERT_NE(nullptr, b) << names[i];
        EXPECT_EQ(static_cast<int>(i), b->getTag()) << names[i];
    }
}

TEST_F(PeqScreen, ABandButtonMovesTheButtonsOnTheNextTickAndTheControlsOnTheOneAfter)
{
    open(kOutputPeqScreen, 2);
    ASSERT_NE(nullptr, peq());
    ASSERT_NE(nullptr, graph());
    ASSERT_TRUE(framesUntil([&] { return peq()->bandTypeControl() != nullptr; }));
    EXPECT_EQ(0, peq()->selectedBand());
    expectBandButtons(0);
    expectBandBound("Mid Outputs PEQ", 1, "Q");
    expectFill(cocos2d::ccc3(243, 68, 68));

    tap(button("Button5"));
    EXPECT_EQ(4, graph()->selectedBand);
    expectBandButtons(0); // nothing moves inside the touch
    stage->tick();
    EXPECT_EQ(4, peq()->selectedBand());
    expectBandButtons(4);
    expectBandBound("Mid Outputs PEQ", 1, "Q");
    stage->tick();
    EXPECT_FALSE(peq()->rebindPending());
    EXPECT_EQ(svPath("Mid Outputs PEQ", "Band_5_Frequency"), boundTo("FreqSlider"));
    EXPECT_EQ(svPath("Mid Outputs PEQ", "Band_5_Gain"), boundTo("GainSlider"));
    expectFill(cocos2d::ccc3(255, 134, 30));
    // The band's type arrives from the unit; the Q/slope controls follow it.
    ASSERT_TRUE(framesUntil([&] { return boundTo("QSlopeSlider") == svPath("Mid Outputs PEQ", "Band_5_Q"); }));
    expectBandBound("Mid Outputs PEQ", 5, "Q");

    // A selection made on the graph is followed the same way.
    graph()->selectedBand = 7;
    stage->tick(2);
    expectBandButtons(7);
    EXPECT_EQ(svPath("Mid Outputs PEQ", "Band_8_Gain"), boundTo("GainSlider"));
    expectFill(cocos2d::ccc3(0, 100, 255));
}

TEST_F(PeqScreen, TheQSlopeControlsFollowTheBandsTypeAsTheUnitReportsIt)
{
    open(kRoomEqScreen, PEQLayer::kRoomEqSubState);
    ASSERT_NE(nullptr, peq());
    tap(button("Button3"));
    ASSERT_TRUE(framesUntil([&] { return boundTo("QSlopeSlider") == svPath("RoomEQ", "Band_3_Q"); }));
    EXPECT_EQ("Q", std::string(control<cocos2d::CCLabelBMFont>("QSlopeLabel")->getString()));

    // The user picks a shelf: the type button writes it, the unit reports it back.
    tap(button("TypeLowShelfButton"));
    ASSERT_TRUE(framesUntil([&] { return boundTo("QSlopeSlider") == svPath("RoomEQ", "Band_3_Slope"); }));
    EXPECT_EQ("Low Shelf", sim.value(svPath("RoomEQ", "Band_3_Type")));
    expectBandBound("RoomEQ", 3, "Slope");
    EXPECT_EQ("Slope", std::string(control<cocos2d::CCLabelBMFont>("QSlopeLabel")->getString()));

    // A change made elsewhere (another client, a preset) is followed without a touch.
    sim.setValue(svPath("RoomEQ", "Band_3_Type"), "Bell");
    ASSERT_TRUE(framesUntil([&] { return boundTo("QSlopeSlider") == svPath("RoomEQ", "Band_3_Q"); }));
    EXPECT_EQ("Q", std::string(control<cocos2d::CCLabelBMFont>("QSlopeLabel")->getString()));
    sim.setValue(svPath("RoomEQ", "Band_3_Type"), "High Shelf");
    ASSERT_TRUE(framesUntil([&] { return boundTo("QSlopeValueLabel") == svPath("RoomEQ", "Band_3_Slope"); }));

    // The band's Q moves the unit's Q, not another band's.
    const std::uint64_t mark = sim.receivedCount();
    sim.setValue(svPath("RoomEQ", "Band_3_Type"), "Bell");
    ASSERT_TRUE(framesUntil([&] { return boundTo("QSlopeNudgeRight") == svPath("RoomEQ", "Band_3_Q"); }));
    // The moved nudge takes touches once the unit has answered for its new state variable.
    ASSERT_TRUE(framesUntil([&] { return button("QSlopeNudgeRight")->isEnabled(); }));
    tap(button("QSlopeNudgeRight"));
    ASSERT_TRUE(framesUntil([&] { return sim.value(svPath("RoomEQ", "Band_3_Q")) != "1.00"; }));
    EXPECT_EQ("1.00", sim.value(svPath("RoomEQ", "Band_1_Q")));
    EXPECT_FALSE(receivedWith("bump", mark).empty());
}

TEST_F(PeqScreen, TheOverlayButtonsStartSelectedAndToggleTheGraphsOverlays)
{
    open(kRoomEqScreen, PEQLayer::kRoomEqSubState);
    ASSERT_NE(nullptr, graph());
    struct Overlay {
        const char* id;
        bool PEQGraph::*flag;
    };
    const Overlay overlays[] = {
        {"ResponseButton", &PEQGraph::showResponse},
        {"TargetButton", &PEQGraph::showTarget},
        {"RoomButton", &PEQGraph::showRoomResponse},
    };
    for (const Overlay& o : overlays) {
        SCOPED_TRACE(o.id);
        EXPECT_TRUE(button(o.id)->isSelected());
        EXPECT_TRUE(graph()->*o.flag);
        tap(button(o.id));
        EXPECT_FALSE(button(o.id)->isSelected());
        EXPECT_FALSE(graph()->*o.flag);
        stage->tick();
        EXPECT_FALSE(button(o.id)->isSelected());
        tap(button(o.id));
        EXPECT_TRUE(button(o.id)->isSelected());
        EXPECT_TRUE(graph()->*o.flag);
        // A change of the graph's flag from elsewhere shows within one tick.
        graph()->*o.flag = false;
        stage->tick();
        EXPECT_FALSE(button(o.id)->isSelected());
        graph()->*o.flag = true;
        stage->tick();
        EXPECT_TRUE(button(o.id)->isSelected());
    }
}

TEST_F(PeqScreen, ButtonsWithoutAHandlerLeaveSelectionAndOverlaysAlone)
{
    open(kRoomEqScreen, PEQLayer::kRoomEqSubState);
    ASSERT_NE(nullptr, graph());
    tap(button("Button2"));
    stage->tick(2);
    for (const char* id : {"ResultButton", "FlatRestoreButton", "OnOffButton"}) {
        SCOPED_TRACE(id);
        peq()->onButton(button(id), cocos2d::extension::CCControlEventTouchUpInside);
        stage->tick(2);
        EXPECT_EQ(1, graph()->selectedBand);
        EXPECT_EQ(1, peq()->selectedBand());
        EXPECT_TRUE(graph()->showResponse && graph()->showTarget && graph()->showRoomResponse);
    }
}

TEST_F(PeqScreen, RunWizardAsksTheUnitToStartTheAutomaticEq)
{
    open(kRoomEqScreen, PEQLayer::kRoomEqSubState);
    ASSERT_NE(nullptr, peq());
    PEQLayer* before = peq();
    tap(button("RunWizard"));
    EXPECT_EQ(before, peq()); // the screen itself stays
    ASSERT_TRUE(framesUntil([&] { return sim.value(R"(\\Node\Wizard\SV\WizardState)") == "StartAutoEQ"; }));
}

class GeqScreen : public ModuleScreenOnSim {
protected:
    // As at program start.
    GeqScreen() { GEQLayer::drawMode = false; }

    GEQLayer* geq() const { return screen<GEQLayer>(); }
    static KX9ControlButton* button(const std::string& id) { return control<KX9ControlButton>(id); }
    static GEQGraph* graph() { return control<GEQGraph>("graph"); }
};

TEST_F(GeqScreen, TheSubStateChoosesTitleAndObjectOnTheOnePanel)
{
    struct Case {
        int subState;
        const char* title;
        const char* object;
    };
    const Case cases[] = {
        {1, "Graphic EQ Stereo", "StereoGEQ"},
        {2, "Graphic EQ Left", "LeftGEQ"},
        {3, "Graphic EQ Right", "RightGEQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        stage->show(MainScene::kHomeScreen);
        open(kGraphicEqScreen, c.subState);
        ASSERT_NE(nullptr, geq());
        EXPECT_STREQ("GEQ", geq()->panelName());
        EXPECT_EQ(c.object, geq()->objectName());
        EXPECT_EQ(c.title, shownTitle());
        EXPECT_EQ(svPath(c.object, "GraphicEQ"), boundTo("OnOffButton"));
        EXPECT_EQ(svPath(c.object, "QuickCurve"), boundTo("QuickCurveFlat"));
    }
    stage->show(kGraphicEqScreen, 4);
    GEQLayer* layer = GEQLayer::create();
    EXPECT_EQ("Unknown GEQ layer menu sub state", thrownBy([&] { layer->title(); }));
    EXPECT_EQ("Unknown GEQ layer menu sub state", thrownBy([&] { layer->objectName(); }));
    EXPECT_STREQ("GEQ", layer->panelName());
}

TEST_F(GeqScreen, TheDrawModeOutlivesTheScreenAndCarriesToTheNextGraphicEq)
{
    open(kGraphicEqScreen, 2);
    ASSERT_NE(nullptr, graph());
    EXPECT_FALSE(button("DrawButton")->isSelected());
    EXPECT_FALSE(graph()->drawMode);

    tap(button("DrawButton"));
    EXPECT_TRUE(button("DrawButton")->isSelected());
    EXPECT_TRUE(graph()->drawMode);

    stage->show(MainScene::kHomeScreen);
    open(kGraphicEqScreen, 3);
    ASSERT_NE(nullptr, graph());
    EXPECT_TRUE(button("DrawButton")->isSelected());
    EXPECT_TRUE(graph()->drawMode);

    tap(button("DrawButton"));
    EXPECT_FALSE(GEQLayer::drawMode);
    EXPECT_FALSE(graph()->drawMode);
    stage->show(MainScene::kHomeScreen);
    open(kGraphicEqScreen, 1);
    EXPECT_FALSE(button("DrawButton")->isSelected());
    EXPECT_FALSE(graph()->drawMode);
}

TEST_F(GeqScreen, QuickCurvesReachTheUnitButOnlyRestoreStaysLit)
{
    open(kGraphicEqScreen, 1);
    ASSERT_NE(nullptr, geq());
    struct Case {
        const char* id;
        const char* value;
        bool staysLit;
    };
    const Case cases[] = {
        {"QuickCurveFlat", "1", false},
        {"QuickCurveSmile", "2", false},
        {"QuickCurveBassBoost", "3", false},
        {"QuickCurveRestore", "4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        KX9ControlButton* b = button(c.id);
        ASSERT_NE(nullptr, b);
        tap(b);
        ASSERT_TRUE(framesUntil([&] { return sim.value(svPath("StereoGEQ", "QuickCurve")) == c.value; }));
        settle(); // the unit's report has reached the button's binding
        stage->tick();
        // A bound toggle shows the unit's value as its highlighted look.
        EXPECT_EQ(c.staysLit, b->isHighlighted() || b->isSelected());
    }
}

// A band the unit reports beyond the axis is drawn at the plot's edge, and
// grabbed there: dragging it from where it is seen sends its gain.
TEST_F(GeqScreen, ABandBeyondTheAxisIsGrabbedWhereItIsDrawn)
{
    open(kGraphicEqScreen, 1);
    GEQGraph* geqGraph = graph();
    ASSERT_NE(nullptr, geqGraph);
    const std::string band = svPath("StereoGEQ", GEQGraph::bandLabel(20));
    sim.setOddValue(band, "20"); // 8 dB beyond the axis's +12
    ASSERT_TRUE(framesUntil([&] { return geqGraph->gains[20] == 20.f; }));
    stage->tick(); // touches are on from the frame after the screen's

    // The marker is drawn at the top of the plot, in the band's slot.
    const float top = geqGraph->yToPixel(geqGraph->yAxis.max);
    const BandSlots slots(*geqGraph);
    const cocos2d::CCPoint drawn = worldPoint(geqGraph, cocos2d::CCPoint(slots.centre(20), top));
    const std::uint64_t from = sim.receivedCount();
    pressAt(drawn.x, drawn.y);
    EXPECT_EQ(20, geqGraph->selectedBand);
    const cocos2d::CCPoint to = worldPoint(geqGraph, cocos2d::CCPoint(slots.centre(20), geqGraph->yToPixel(6.f)));
    dragTo(to.x, to.y);
    releaseAt(to.x, to.y);
    ASSERT_TRUE(framesUntil([&] { return sim.value(band) == "6.0 dB"; })) << sim.value(band);
    for (const std::string& line : sets(from))
        EXPECT_NE(std::string::npos, line.find(GEQGraph::bandLabel(20))) << line;
}

} // namespace
