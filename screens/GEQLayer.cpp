/*
 * Runs the graphic EQ screen in three variants picked by the main scene's menu sub-state, which
 * title and objectName read afresh on each call. buildControls hands over the button ids and
 * starts a timer of 30 ticks a second; onPageChanged then binds the buttons and restores the draw
 * mode. setDrawMode brings the graph, the stored mode and the button to the same value.
 */
#include "screens/GEQLayer.h"

#include "graphs/GEQGraph.h"
#include "shell/MainScene.h"
#include "widgets/KX9ControlButton.h"

#include "device/AC2Exception.h"

namespace {

// The order must follow ButtonTag, because a position here is the button's tag: "DrawButton"
// stands at index 4, the kDrawButton that onButton compares.
const char* const kButtonIds[GEQLayer::kButtonCount] = {
    "QuickCurveFlat", "QuickCurveSmile", "QuickCurveBassBoost", "QuickCurveRestore", "DrawButton", "OnOffButton",
};

int menuSubState()
{
    const MainScene* scene = MainScene::instance();
    // Without a scene the 0 matches no case in title or objectName, so both throw.
    return scene != nullptr ? scene->menuSubState() : 0;
}

[[noreturn]] void unknownSubState()
{
    throw AC2::AC2Exception("Unknown GEQ layer menu sub state");
}

} // namespace

bool GEQLayer::drawMode = false;

GEQLayer::GEQLayer() : buttons_(this, cccontrol_selector(GEQLayer::onButton)) {}

const char* GEQLayer::title()
{
    switch (menuSubState()) {
    case 1:
        return "Graphic EQ Stereo";
    case 2:
        return "Graphic EQ Left";
    case 3:
        return "Graphic EQ Right";
    default:
        unknownSubState();
    }
}

const char* GEQLayer::panelName()
{
    return "GEQ";
}

std::string GEQLayer::objectName()
{
    switch (menuSubState()) {
    case 1:
        return "StereoGEQ";
    case 2:
        return "LeftGEQ";
    case 3:
        return "RightGEQ";
    default:
        unknownSubState();
    }
}

void GEQLayer::buildControls()
{
    buttons_.assign(kButtonIds, kButtonCount);
    schedule(schedule_selector(ControlLayer::scheduledUpdate), 1.f / 30.f);
    setTouchEnabled(true);
}

void GEQLayer::onPageChanged(int page)
{
    (void)page;
    buttons_.bindAll();
    // Storing the mode again changes nothing; the call is for the graph and button, which do not
    // know it yet.
    setDrawMode(drawMode);
}

void GEQLayer::setDrawMode(bool on)
{
    // A panel without a graph still gets the mode stored and the button set.
    const auto it = controlsByName().find("graph");
    if (auto* graph = it != controlsByName().end() ? dynamic_cast<GEQGraph*>(it->second) : nullptr)
        graph->drawMode = on;
    drawMode = on;
    setButtonSelected(kDrawButton, on);
}

void GEQLayer::onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    auto* b = dynamic_cast<KX9ControlButton*>(sender);
    if (b != nullptr && b->getTag() == kDrawButton)
        setDrawMode(!drawMode);
}

void GEQLayer::update(float dt)
{
    (void)dt;
    // A quick curve is applied once; its button never stays shown as chosen.
    for (int tag : {kQuickCurveFlat, kQuickCurveSmile, kQuickCurveBassBoost})
        setButtonSelected(tag, false);
}
