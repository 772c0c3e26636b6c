#pragma once

// The screen of an eight-band parametric equaliser: the room EQ that the
// automatic EQ wizard fills in (menu state 8, sub-state 4) and the output
// EQs of the high, mid and low outputs (menu state 17, sub-states 1 to 3).
// The sub-state current when the screen is built decides the panel ("AutoEQ"
// or "PEQ"), the device object and the title.
//
// One band is edited at a time: the one selected on the PEQGraph or with the
// band buttons. The frequency, gain, Q/slope and type controls of the panel
// keep their own bindings, which the screen re-targets onto the selected
// band's state variables; the Q/slope controls follow the band's type (Q for
// a bell, the slope for the shelves) through a binding of the screen's own.
// A new selection shows on the band buttons in the next tick and moves the
// controls one tick later.
//
// Threads: main thread only.

#include "screens/ControlLayer.h"
#include "screens/TaggedButtons.h"

#include "widgets/AC2GuiSVUnits.h"

#include "device/NetPath.h"
#include "framework/ccTypes.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class PEQGraph;

class PEQLayer : public ControlLayer {
public:
    static constexpr int kBands = 8;
    static constexpr int kRoomEqSubState = 4;

    // The tags of the buttons the screen addresses (their index in the id list).
    enum ButtonTag {
        kBandButton1 = 0, // to kBandButton1 + 7
        kTypeBellButton = 8,
        kTypeLowShelfButton = 9,
        kTypeHighShelfButton = 10,
        kFlatRestoreButton = 11,
        kOnOffButton = 12,
        kFreqNudgeLeft = 13,
        kFreqNudgeRight = 14,
        kGainNudgeLeft = 15,
        kGainNudgeRight = 16,
        kQSlopeNudgeLeft = 17,
        kQSlopeNudgeRight = 18,
        kRunWizard = 19,
        kResultButton = 20,
        kResponseButton = 21,
        kTargetButton = 22,
        kRoomButton = 23,
        kButtonCount = 24,
    };

    CREATE_FUNC(PEQLayer);
    PEQLayer();
    ~PEQLayer() override;

    // By the menu sub-state: an unknown one throws AC2Exception "Unknown PEQ
    // layer menu sub state" from title and objectName; the panel is "PEQ".
    const char* title() override;
    const char* panelName() override;
    std::string objectName() override;
    void buildControls() override;
    void onPageChanged(int page) override;
    void onExitScreen() override;
    void update(float dt) override;

    // The state variable "Band_<band>_<parameter>" (band 1 to 8) of the
    // screen's object on the current unit.
    Crossroads::NetPath bandPath(int band, const std::string& parameter);
    // Tag and touch-up-inside handler for the button of id list entry `index`.
    void bindButtonAt(int index) { buttons_.bindAt(index); }
    void onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    // Moves the band controls onto the selected band.
    void selectBand();
    // The band's type arrived: the Q/slope controls follow it.
    void bindQSlope(int type);

    // The colour in which the graph draws band 0..7 (white outside).
    static cocos2d::ccColor3B bandColour(int band);

    int selectedBand() const { return selectedBand_; }
    bool rebindPending() const { return rebindPending_; }
    PEQGraph* graph() const { return graph_; }
    const AC2GuiSVUnits<int>* bandTypeControl() const { return bandTypeControl_.get(); }
    const std::vector<std::string>& buttonNames() const { return buttons_.names(); }

private:
    // Points each named control that exists at `path`.
    void moveControls(std::initializer_list<const char*> ids, const Crossroads::NetPath& path);
    PEQGraph* findGraph() const;
    // The graph's show flag of overlay button kResponseButton..kRoomButton.
    bool* overlayFlag(int tag) const;

    std::unique_ptr<AC2GuiSVUnits<int>> bandTypeControl_;
    bool rebindPending_ = false;
    // Belongs to the page.
    PEQGraph* graph_ = nullptr;
    TaggedButtons buttons_;
    int selectedBand_ = -1;
};
