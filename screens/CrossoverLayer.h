#pragma once

// Screen 16: the unit's crossover, the high-pass and low-pass filters (corner
// and slope), gain and polarity of each output band. The user picks a band
// with a band button or on the CrossoverGraph ("graph"); one set of sliders,
// value labels, nudges, polarity buttons and slope combo boxes is then moved
// onto that band's state variables of the object "Crossover". Which bands
// exist follows the unit's output configuration: band 0 is always "Band_1",
// band 1 "Band_2", and band 2 (the low controls) "Band_3", "Band_2" with two
// bands, or "MonoSub" with a mono sub.
//
// The screen opens locked: the sliders, nudges, polarity buttons and slope
// boxes take no touches and the graph is dimmed and disabled. Unlocking
// ("LockUnlockButton") asks first in a warning dialog; touching the button
// again locks at once. The lock lives only as long as the screen.
//
// Threads: main thread only.

#include "screens/ControlLayer.h"

#include "framework/CCPlatformMacros.h"
#include "framework/ccTypes.h"

#include <array>
#include <string>
#include <vector>

class CrossoverGraph;
class KX9ControlButton;
class KX9Dialog;

class CrossoverLayer : public ControlLayer {
public:
    // Tags: the index in buttonNames for its buttons, then these.
    enum Tag {
        kHighBand = 0,
        kMidBand = 1,
        kLowBand = 2,
        kPolarityNormal = 9,
        kPolarityInverted = 10,
        kLockUnlock = 11,
        kWarningOk = 1000,
        kWarningCancel = 1001,
    };
    static constexpr int kBands = 3;
    static constexpr const char* kWarning = "Warning! Adjusting crossover can potentially cause damage to speakers.";

    CREATE_FUNC(CrossoverLayer);

    const char* title() override { return "Crossover"; }
    const char* panelName() override { return "Crossover"; }
    std::string objectName() override { return "Crossover"; }
    void buildControls() override;
    void bindDevice() override;
    void onPageChanged(int page) override;
    void update(float dt) override;

    // The band controls onto the state variables of `band`'s set.
    void bindBand(int band);
    // Highlights (or not) the button at `index` of buttonNames; for a band
    // button the three sliders' fills then take the selected band's colour.
    void showBandSelected(bool on, int index);
    void setBandButtonVisible(bool visible, int index);
    // A band button (index 0..2): its tag and the screen's handler.
    void bindButtonAt(int index);
    // True: editable. False: locked.
    void setLocked(bool unlocked);
    void onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);

    // The state-variable set of a band under an output configuration:
    // 0 "Band_1", 1 "Band_2", 2 "Band_3", 3 "MonoSub".
    static int bandSet(int band, int outputConfig);
    // The state variable of a parameter ("HPFrequency", "Gain", ...) in a set.
    static std::string stateVariable(int set, const std::string& parameter);
    static cocos2d::ccColor3B bandColour(int band);

    int selectedBand() const { return selectedBand_; }
    CrossoverGraph* graph() const { return graph_; }
    KX9Dialog* warningDialog() const { return warningDialog_; }
    const std::vector<std::string>& buttonNames() const { return buttonNames_; }
    const std::vector<std::string>& sliderNames() const { return sliderNames_; }

private:
    CrossoverGraph* findGraph(const char* id) const;
    // The "LockUnlockButton" when the panel has one.
    KX9ControlButton* lockButton() const;

    CrossoverGraph* graph_ = nullptr;       // a control of the page
    KX9Dialog* warningDialog_ = nullptr;    // a child of the screen
    int selectedBand_ = 0;
    std::vector<std::string> buttonNames_;
    std::vector<std::string> sliderNames_;
};
