#pragma once

// Screen 20: the unit's guided wizards, one page per instance. The unit runs
// the wizard state machine and reports its state; the main scene turns the
// state into a wizard page and builds a new WizardLayer for every page
// change, so an instance serves exactly one page (pageState) for its life.
// Pages 1 to 101 are the unit's states, 102 the equipment library (Manage
// Tunings), 103 to 105 the program's menus (WizardPages.h).
//
// The page answers through its buttons (ids and tags in kButtonIds): events
// sent to the unit (each time a press is taken), states written to it, start
// buttons that set the run-all mode and then the start state, choices that
// set a value and then send "Next". Which presses a page takes is
// WizardPresses': a double press is one press.
// Besides, by page:
//   - set-up selection pages: the "Chooser" (EquipmentChooser) follows the
//     unit's value and writes the user's selection, narrowed by the
//     "FilterTable"; the level pages show the unit's level on the "Knob" (its
//     text, and the pointer where the level lies in the unit's range);
//   - level-assist and measurement pages: prompts "Text1"/"Text2", output
//     activity pictures "Image1"/"Image2", the set-up error "ErrorMessage"
//     (wrapped inside the page's "ErrorArea"),
//     and the result graph's curve switches;
//   - the library page: the tunings table, the brand filter, the action
//     buttons, the jobs' progress in the status box and their step, cause
//     of failure or notes in the status line, and a cancel while a job runs.
//
// A press counts only on a page that is ready for one (WizardPresses), so
// that the second press of a double press never lands on the page the first
// one opened; on the library page only in a job state that takes it
// (LibraryState).
//
// The tick (every 0.1 s) runs one step of the library's transfer queue first:
// the library advances only while a wizard screen is shown.
//
// Settings of a wizard panel ("Settings" element): "nextState" and
// "backState" (a state name written instead of the events "Next" and
// "Previous"), "choice<n>sv" and "choice<n>value" (n 1 to 4: the path, three
// names joined by ";", and the text that "Choice<n>" writes).
//
// Threads: main thread only.

#include "wizard/WizardPresses.h"

#include "screens/ControlLayer.h"

#include "framework/CCControl.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cocos2d {
class CCLabelBMFont;
}
class AC2GuiSVString;
template <typename T>
class AC2GuiSVPercent;
class EquipmentChooser;
class FilterTable;
class KnobAdjust;
class MainScene;
class KX9ControlButton;
class KX9MessageBox;
class PEQGraph;
class TuningsTable;

class WizardLayer : public ControlLayer {
public:
    static constexpr int kButtonCount = 27;
    // Button ids by tag.
    static const char* const kButtonIds[kButtonCount];
    static constexpr int kOutputs = 6; // high, mid, low left, then right
    static constexpr float kTickInterval = 0.1f;
    // An output lights for the tick of a loud reading and the two after it.
    static constexpr int kActivityTicks = 3;
    static constexpr float kActiveLevel = -60.f;
    // The library page's states, and the presses each takes (the tag's
    // button id in kButtonIds); the table and the filter take selections in
    // Idle only, as only there are they shown.
    //   Idle        MenuBack, MenuApply, UpdateFromCloud, Action1, Action2
    //               (an action button once its offer has stood
    //               WizardPresses::kSettleSeconds)
    //   Busy        MenuCancel (a scan, an apply or a cloud update runs)
    //   Cancelling  none (the job's transfer is ending, within
    //               FTPFileManager::kCancelBound)
    //   Stopped     MenuBack (the job failed or was cancelled; the cause shows)
    enum class LibraryState { Idle, Busy, Cancelling, Stopped };
    static bool libraryTakes(LibraryState state, int tag);

    static WizardLayer* create();
    WizardLayer() = default;
    ~WizardLayer() override;

    const char* title() override;
    // The panel of the main scene's wizard page; null when it has none.
    const char* panelName() override;
    // "RoomEQ": the result graph and any value on a wizard panel address the
    // room equaliser.
    std::string objectName() override;
    void buildControls() override;
    void onExitScreen() override;
    void onPageChanged(int page) override;
    void update(float dt) override;

    // The target of every wizard button; acts on the sender's tag.
    void onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);

    // The page takes a press now (WizardPresses).
    bool takesPresses() const;

    // The newest progress text of a library job; the tick shows it.
    void setStatusText(const std::string& text) { statusText_ = text; }

    // --- State, for the screen's own parts and for tests ---------------------
    int pageState() const { return pageState_; }
    const std::vector<std::unique_ptr<AC2GuiSVString>>& boundValues() const { return boundValues_; }
    int choiceRowCount() const { return choiceRowCount_; }
    int firstMeterIndex() const { return firstMeterIndex_; }
    int outputActivity(int output) const { return outputActivity_[static_cast<std::size_t>(output)]; }
    const std::string& lastChoice() const { return lastChoice_; }
    const std::string& brandFilter() const { return brandFilter_; }
    const std::string& selectedTuning() const { return selectedTuning_; }
    int action1Code() const { return action1Code_; }
    int action2Code() const { return action2Code_; }
    const std::string& choicePath() const { return choicePath_; }
    KX9MessageBox* statusBox() const { return statusBox_; }
    bool busyShown() const { return busyShown_; }
    bool errorShown() const { return errorShown_; }
    LibraryState libraryState() const { return libraryState_; }
    // The line under the status box: the running step, the cause of a
    // failure, the notes of a job that ended (the apply's on the page after it).
    std::string statusLine() const;
    // The action buttons' offers have stood long enough to take a press.
    bool offersSettled() const;
    const std::string& statusText() const { return statusText_; }
    // A setting of this page's panel; empty when the panel has none.
    std::string setting(const std::string& name) const;

private:
    template <class Node>
    Node* control(const std::string& id) const;

    // The library's running transfer, moved on in every frame.
    void advanceLibraryTransfer(float dt);
    // The presses' clock, every frame.
    void followPresses(float dt);

    // Binding, by page.
    void bindPage(EquipmentChooser* chooser);
    void bindChoice(EquipmentChooser* chooser, const std::string& path, int kind);
    void bindValue(const char* virtualDevice, const char* object, const char* stateVariable, bool poll);
    void bindOutputMeters();
    void bindResultSwitches();

    // The tick's parts.
    void updateEquipmentChooser(EquipmentChooser* chooser, float dt);
    void followUnitChoice(EquipmentChooser* chooser);
    void rebuildChoices(EquipmentChooser* chooser, FilterTable* filter, const std::vector<std::string>& names);
    void updateBrandFilter(EquipmentChooser* chooser, FilterTable* filter, float dt);
    void updateLevelKnob(KnobAdjust* knob);
    void updatePrompts();
    void showError(const std::string& text);
    void updateResultSwitches();
    void updateOutputActivity();
    void updateTunings(float dt);
    void rebuildTunings(TuningsTable* tunings, FilterTable* filter);
    void fillTunings(TuningsTable* tunings, const std::string& brand);
    void updateTuningSelection(TuningsTable* tunings, float dt);
    void updateTuningsFilter(TuningsTable* tunings, FilterTable* filter, float dt);
    void setTunableButtonsVisible(bool visible);
    // The one place where the library page's state changes and its controls
    // follow it.
    void enterLibraryState(LibraryState state);
    void showLibraryProgress();
    void setStatusLine(const std::string& text);
    // The set-up menu after an apply: what the apply did.
    void showApplyReport();

    // Button actions, each saying what it did to the page.
    WizardPresses::Effect act(int tag, cocos2d::CCNode* node, MainScene* scene);
    void next(bool forward);
    WizardPresses::Effect chooserNext();
    void startWizard(const char* runAll, const char* startState);
    WizardPresses::Effect choose(int n);
    void setRowAction(int code);
    void toggleCurve(KX9ControlButton* button, bool PEQGraph::*flag);

    // The text of a bound value; false (and `text` unchanged) when it cannot be read.
    bool readValue(std::size_t index, std::string& text) const;
    void setLabel(const char* id, const std::string& text) const;

    std::vector<std::unique_ptr<AC2GuiSVString>> boundValues_;
    // The level pages: where the level lies in the unit's range, in percent.
    std::unique_ptr<AC2GuiSVPercent<float>> levelPercent_;
    std::string levelText_;   // the unit's text of the level, as the knob shows it
    std::string shownError_;  // the unit's error text the page shows
    WizardPresses presses_;
    int choiceRowCount_ = 0;
    int firstMeterIndex_ = -1;
    std::array<int, kOutputs> outputActivity_{};
    std::string lastChoice_;
    // The unit has not reported lastChoice_ since it was written: the unit's
    // older value must not take the selection back meanwhile.
    bool choiceInFlight_ = false;
    std::string brandFilter_;
    std::string selectedTuning_;
    int action1Code_ = -1;
    int action2Code_ = -1;
    std::string choicePath_;
    int pageState_ = 0;
    KX9MessageBox* statusBox_ = nullptr; // a child
    cocos2d::CCLabelBMFont* statusLine_ = nullptr; // a child
    bool busyShown_ = false;
    bool errorShown_ = false;
    LibraryState libraryState_ = LibraryState::Idle;
    bool startShown_ = false; // the job's start text has stood a tick
    float offersStood_ = 0.f; // seconds of frames since the row's offers changed
    std::string statusText_;

    std::string panelName_;
    // The panel's settings, kept as loaded: the loader's own follow the panel
    // loaded last.
    std::map<std::string, std::string> settings_;
};
