#pragma once

// The delay screens: the input (back line) delay, screen 15 with menu
// sub-state 0, and the output delays, screen 19 with sub-states 1 to 3.
//
// The unit reports each delay's "Amount" as one text with the same delay in
// milliseconds, feet and metres ("12.50ms/14.07ft/4.29m") and as a percentage
// of its range. The screen shows the three figures in three text boxes,
// places a speaker marker along its track by the percentage, and sends what
// the user types in any box followed by that box's unit label ("3" in the
// metres box goes out as "3m"): the unit does every conversion, the screen
// none.
//
// The input face serves the one delay of "Back Line Delay" (its slider,
// nudges and on/off button are bound by the panel "PreDelay"). The output
// face (panel "Delay") serves the high, mid and low output delays at once:
// the sub-state only names the object under which the panel's own "sv"
// attributes resolve, and the screen moves each band's controls (ids with
// the suffix "High", "Mid" or "Low") onto that band's own object. Its
// update shows the groups "LayoutHigh", "LayoutMid" and "LayoutLow" that the
// unit's output configuration has.
//
// A sub-state outside 0..3 throws AC2Exception "Unknown delay layer menu sub
// state" from the title, the panel name and the object name.
//
// Threads: main thread only; the unit's values arrive inside
// ControllerManager::poll.

#include "screens/ControlLayer.h"

#include "widgets/AC2GuiSVPercent.h"
#include "widgets/AC2GuiSVString.h"

#include "framework/CCPlatformMacros.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace cocos2d {
class CCLabelProtocol;
}
class KX9ControlButton;
class KX9TextBox;

class DelayLayer : public ControlLayer {
public:
    // The units of a band's three boxes, labels and set buttons: entry
    // 3 x band + unit.
    enum Unit { kMilliseconds, kFeet, kMetres, kUnits };
    // The tag of the screen's slide out of the keyboard's way.
    static constexpr int kSlideActionTag = 1;
    static constexpr const char* kInputObject = "Back Line Delay";

    CREATE_FUNC(DelayLayer);

    const char* title() override;
    const char* panelName() override;
    std::string objectName() override;
    void buildControls() override;
    // Output face: the groups of the bands the output configuration has.
    void update(float dt) override;

    // The unit's text of band's "Amount": "ms/ft/m" figures to the band's boxes.
    void showDelayValue(int band, const std::string& text);
    // The unit's percentage of band's "Amount": the marker's place on its track.
    void onAmountPercent(int band, float percent);
    // Text box events: return or end of editing sends the box; keyboard shown
    // and hidden slide the screen out of the keyboard's way and back.
    void onTextBoxEdited(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    void onTextBoxFocus(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    void onTextBoxBlur(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    // A set button sends its box and closes the keyboard.
    void onSetButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);

    bool isInputFace() const { return inputFace_; }
    int bandCount() const { return static_cast<int>(amountTextControls_.size()); }
    // Per band; null where the panel lacks the control.
    cocos2d::CCNode* speakerMarker(int band) const { return speakerMarkers_.at(static_cast<std::size_t>(band)); }
    KX9TextBox* textBox(int band, Unit unit) const { return textBoxes_.at(entry(band, unit)); }
    cocos2d::CCLabelProtocol* unitLabel(int band, Unit unit) const { return unitLabels_.at(entry(band, unit)); }
    KX9ControlButton* setButton(int band, Unit unit) const { return setButtons_.at(entry(band, unit)); }
    AC2GuiSVString* amountText(int band) const { return amountTextControls_.at(static_cast<std::size_t>(band)).get(); }
    AC2GuiSVPercent<float>* amountPercent(int band) const
    {
        return amountPercentControls_.at(static_cast<std::size_t>(band)).get();
    }
    // "LayoutHigh", "LayoutMid", "LayoutLow"; null on the input face or where absent.
    cocos2d::CCNode* layoutNode(int band) const { return layoutNodes_.at(static_cast<std::size_t>(band)); }

private:
    static std::size_t entry(int band, Unit unit) { return static_cast<std::size_t>(band * kUnits + unit); }
    // The band's marker, boxes, labels and set buttons (ids + suffix), then
    // its text and percent bindings on the object's "Amount".
    void addBand(const std::string& suffix, const std::string& object);
    // The output face's on/off button, nudges and slider of a band onto its object.
    void retargetBandControls(const std::string& suffix, const std::string& object);
    // The box content followed by its unit label's text, to the band's "Amount".
    void sendEntry(std::size_t index);
    // Slides the screen by `delta` over `duration`, replacing a slide under way.
    void slide(float duration, float dx, float dy);

    bool inputFace_ = true;
    // Children of the pages; not retained.
    std::vector<cocos2d::CCNode*> speakerMarkers_;
    std::vector<KX9TextBox*> textBoxes_;
    std::vector<cocos2d::CCLabelProtocol*> unitLabels_;
    std::vector<KX9ControlButton*> setButtons_;
    std::array<cocos2d::CCNode*, 3> layoutNodes_{};
    // Owned: they end with the screen.
    std::vector<std::unique_ptr<AC2GuiSVString>> amountTextControls_;
    std::vector<std::unique_ptr<AC2GuiSVPercent<float>>> amountPercentControls_;
};
