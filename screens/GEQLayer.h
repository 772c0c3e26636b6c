#pragma once

// The screen of the unit's 31-band graphic equaliser: the stereo one (menu
// sub-state 1) or the left (2) or right (3) one of a split pair. The
// GEQGraph of the panel binds the bands of the screen's object itself; the
// screen adds the draw-mode toggle of the graph and keeps the three
// quick-curve buttons from staying lit, since each applies a curve once.
// Every other control works through its panel binding.
//
// The draw mode belongs to the process, not to a screen: the next graphic EQ
// screen (stereo, left or right) opens in the mode the last one left.
//
// Threads: main thread only.

#include "screens/ControlLayer.h"
#include "screens/TaggedButtons.h"

#include <string>
#include <vector>

class GEQLayer : public ControlLayer {
public:
    // The tags of the buttons the screen addresses (their index in the id list).
    enum ButtonTag {
        kQuickCurveFlat = 0,
        kQuickCurveSmile = 1,
        kQuickCurveBassBoost = 2,
        kQuickCurveRestore = 3,
        kDrawButton = 4,
        kOnOffButton = 5,
        kButtonCount = 6,
    };

    CREATE_FUNC(GEQLayer);
    GEQLayer();

    // Shared by every graphic EQ screen; off at program start.
    static bool drawMode;

    // By the menu sub-state: an unknown one throws AC2Exception "Unknown GEQ
    // layer menu sub state" from title and objectName; the panel is always "GEQ".
    const char* title() override;
    const char* panelName() override;
    std::string objectName() override;
    void buildControls() override;
    void onPageChanged(int page) override;
    void update(float dt) override;

    // Tag and touch-up-inside handler for the button of id list entry `index`.
    void bindButtonAt(int index) { buttons_.bindAt(index); }
    // Sets button `index` selected or not, when it exists and differs.
    void setButtonSelected(int index, bool selected) { buttons_.setSelected(index, selected); }
    // The graph's draw mode, the stored one and "DrawButton".
    void setDrawMode(bool on);
    void onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);

    const std::vector<std::string>& buttonNames() const { return buttons_.names(); }

private:
    TaggedButtons buttons_;
};
