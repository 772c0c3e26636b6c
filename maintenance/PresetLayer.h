#pragma once

// The preset manager (screen 6): the unit's 100 preset slots on the left, the
// preset files on the computer (folder "Presets") on the right. Slots are
// recalled, stored and given new names; files are given new names, copied and
// deleted; presets move between a slot and a file both ways over the unit's
// file store. Slots 76 to 100 are the unit's factory presets: they can be
// recalled and copied to the computer, never stored into, renamed or
// overwritten.
//
// Every action that asks the user runs as a small dialog state machine that
// the screen's tick advances every 0.2 s: a dialog opens in one tick, the
// answer arrives between ticks (the handlers only change the state), and the
// work is done in the next tick. The tables are brought up to date only while
// no dialog runs, so a dialog always sees the rows it was opened on.
//
// One press is one action: which press each state takes, and the state it
// leads to, is one table (kPresses in PresetLayer.cpp); a press no row names
// for the state the screen is in changes nothing. The buttons take presses
// only while the screen is idle, and a dialog takes one answer per showing
// (KX9Dialog::setOneAnswer): a second tap on OK before the dialog has closed
// is no second action.
//
// The buttons' enabled states follow the selection at every tick, and again
// at the start of every touch, so that no button acts on a selection older
// than the touch; the actions that write a slot check its rules once more
// when they open their dialog and when they write. The file buttons (Rename,
// Copy, Delete) need a selected file only; the unit's buttons wait until
// every slot has reported its name, and a line under the slots says so with
// the number of slots that have.
//
// A recall waits, behind a busy box that takes every touch, for the unit's
// word (a new current preset, or the running preset no longer edited) for
// kRecallBound seconds of the screen's frames at most; then the box gives
// way to a message saying the unit did not confirm it. A failure's message
// stays kErrorShownFor seconds, or until the user's next action.
//
// All controls are built in code: the screen has no panel file.
//
// Threads: main thread only. A transfer to or from the unit runs off the frame
// (PresetTransfer): the screen starts it from the tick or the button handler,
// looks in every frame whether it has ended and then finishes it; meanwhile
// the buttons are off and the screen stays live.

#include "screens/ControlLayer.h"
#include "widgets/AC2GuiSVString.h"
#include "widgets/AC2GuiSVUnits.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace cocos2d {
class CCLabelBMFont;
}
template <class Cell, class Row>
class KX9Table;
class AC2Button;
class KX9ControlButton;
class KX9Dialog;
class KX9MessageBox;
class PresetCell;
class PresetDefinition;
class PresetDefinitionBase;
class PresetTransfer;
class TableDataSource;

class PresetLayer : public ControlLayer {
public:
    static constexpr int kSlots = 100;
    static constexpr int kFirstFactorySlot = 76;
    static constexpr float kTickInterval = 0.2f;
    // How long a recall waits for the unit's word, in seconds of the frames.
    static constexpr float kRecallBound = 10.f;
    // How long a failure's message stays before it fades.
    static constexpr float kErrorShownFor = 4.f;
    // How long after a press the buttons take no other: longer than the gap
    // between the two presses of a double press, so that a second press
    // finds the screen busy even when the first one's work (a quick
    // download) has already ended. Counted in the screen's ticks, so at least
    // one whole tick (0.2 s) passes.
    static constexpr float kPressSettle = 0.3f;

    // Button and dialog tags.
    enum Tag {
        kStoreTag = 10,
        kRecallTag = 11,
        kRenameSlotTag = 12,
        kCopyTag = 20,
        kDeleteTag = 21,
        kRenameFileTag = 22,
        kToSlotTag = 1000,   // "< Transfer"
        kToFileTag = 1001,   // "Transfer >"
        kNameOkTag = 3000,
        kNameCancelTag = 3001,
        kNameEnterTag = 3002,
        kConfirmOkTag = 4000,
        kConfirmCancelTag = 4001,
    };

    // The dialog states; "waiting" states wait for the name dialog's answer.
    enum State {
        kIdle = 0,
        kAskDelete = 1,
        kWaitDelete = 2,
        kDelete = 3,
        kCloseConfirm = 4,
        kAskRenameSlot = 5,
        kWaitRenameSlot = 6,
        kRenameSlot = 7,
        kAskStore = 8,
        kWaitStore = 9,
        kStore = 10,
        kAskToSlot = 11,
        kWaitToSlot = 12,
        kToSlot = 13,
        kAskRenameFile = 14,
        kWaitRenameFile = 15,
        kRenameFile = 16,
        kAskCopy = 17,
        kWaitCopy = 18,
        kCopy = 19,
        kAskToFileRenamed = 20,
        kWaitToFileRenamed = 21,
        kToFileRenamed = 22,
        kCloseName = 23,
        kWaitRecall = 24, // the recall sent: waits for the unit's word
        kLastState = kWaitRecall,
    };

    // The state a press of `tag` leads to in `state`; -1 when the state
    // takes no such press.
    static int nextState(int state, int tag);

    using DeviceTable = KX9Table<PresetCell, PresetDefinition>;
    using FileTable = KX9Table<PresetCell, PresetDefinitionBase>;

    // Initialised and autoreleased; null on failure.
    static PresetLayer* create();

    PresetLayer();
    ~PresetLayer() override;

    // ControlLayer.
    const char* title() override;
    const char* panelName() override;
    void bindDevice() override;
    void buildControls() override;
    void onExitScreen() override;
    void update(float dt) override;
    // Before the buttons (which take touches at priority 1): every touch
    // starts with the buttons' states brought up to date. Never claims one.
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    // Every button's and both dialogs' handler; acts on the sender's tag.
    void onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    // The unit's reports.
    void onPresetName(const std::string& name, int slot);
    void onCurrentPreset(int number);

    // Each button on while the screen takes presses and the rows allow it.
    void updateButtons();
    // Whether the button of a tag may act on the rows selected now (the rules
    // that updateButtons shows).
    bool allows(int tag) const;
    // Idle, with no transfer running, and no press taken within kPressSettle.
    bool takesPresses() const;
    // The files of "Presets", sorted by name (case ignored), replacing the
    // rows when they differ; the selected file stays selected. A folder that
    // cannot be listed shows "Error reading file list" and keeps the rows.
    void reloadFileList();
    void reloadFileListAndSelectRow(int index);
    void reloadFileListAndSelect(const std::string& name);

    // The selected unit row's index + 1. Throws without a selection.
    int selectedSlot() const;
    PresetDefinition& selectedDevicePreset() const;
    PresetDefinitionBase& selectedFilePreset() const;

    // The preset transfers: each starts, reports its own failure in the
    // message box when it ends, and then runs after(succeeded).
    using AfterTransfer = std::function<void(bool succeeded)>;
    void uploadPreset(int slot, const std::string& name, const std::string& folder, AfterTransfer after = {});
    void downloadPreset(int slot, const std::string& name, AfterTransfer after = {});
    bool isTransferring() const { return transfer_ != nullptr; }
    // Ends a transfer under way from outside (the screen goes, the program
    // ends), reporting nothing: an upload deletes what it left on the unit,
    // waiting for that up to `by` (PresetTransfer::endBy). True once nothing
    // runs any more; false when a request still runs, which the screen's
    // teardown then waits for.
    bool endTransfer(std::chrono::steady_clock::time_point by);
    // How long leaving the screen waits for such a clean-up at most: a unit
    // that answers deletes within milliseconds, and what one that does not
    // keeps stays in the clean-up record for the next preset upload.
    static constexpr std::chrono::milliseconds kLeaveCleanUpBound{1000};

    // --- Inspection ----------------------------------------------------------
    int state() const { return state_; }
    void setState(int state) { state_ = state; }
    // The slots that have reported their name (each counted once).
    int namesReceived() const { return namesReceived_; }
    int currentPreset() const { return currentPreset_; }
    bool edited() const { return edited_; }
    TableDataSource& deviceRows() const { return *deviceRows_; }
    TableDataSource& fileRows() const { return *fileRows_; }
    DeviceTable* deviceTable() const { return deviceTable_; }
    FileTable* fileTable() const { return fileTable_; }
    KX9Dialog* nameDialog() const { return nameDialog_; }
    KX9Dialog* confirmDialog() const { return confirmDialog_; }
    KX9MessageBox* messageBox() const { return messageBox_; }
    // "Waiting for the unit's preset names: N of 100", shown while N < 100.
    cocos2d::CCLabelBMFont* waitingLine() const { return waitingLine_; }
    // The button of a tag (10, 11, 12, 20, 21, 22, 1000, 1001); null for another.
    KX9ControlButton* button(int tag) const;
    // Whether the unit-level bindings exist (between bindDevice and the exit).
    bool isDeviceBound() const { return currentPresetValue_ != nullptr; }

    // The rows carried from one visit of the screen to the next.
    static int rememberedDeviceRow();
    static int rememberedFileRow();

private:
    void carryOutState();
    void carryOutKnownState();
    // A message that fades within a second (what an action did).
    void showMessage(const std::string& text);
    // A failure: stays kErrorShownFor seconds, or until the next action.
    // Whole: a fixed text of the screen, not cut.
    void showError(const std::string& text, bool whole = false);
    // The user acts again: a failure's message has been read.
    void endErrorMessage();
    // The unit's word on a recall (or the bound's end, confirmed false).
    void endRecall(bool confirmed);
    // Back to waiting for the name dialog's answer (the one given is refused).
    void waitAgain(int waitingState);
    void showWaitingLine();
    // Whether the slot action of a state may still be carried out; when not,
    // the dialog is closed (the state moves on to closing it) and nothing is written.
    bool slotActionAllowed(int tag);
    void showNameDialog(const std::string& title, const std::string& text);
    std::string slotText() const; // NN: the selected slot, two digits at least
    bool nameIsValid() const;
    std::string dialogText() const;

    void deletePresetFile();
    // With a valid name in the dialog: shows the action, writes the name to the
    // selected slot, closes the dialog and returns the slot, whose number the
    // caller then writes to the unit's command. Otherwise waits again; 0.
    int nameSelectedSlot(const char* action, int waitingState);
    void startRecall();
    void renameSlot();
    bool askStore();
    void store();
    void fileToSlot();
    void renameFile();
    void askCopy();
    void copyPresetFile();
    void slotToFile();
    void askSlotToFileRenamed();
    void slotToFileRenamed();

    void releaseBindings();
    void startTransfer(std::unique_ptr<PresetTransfer> transfer, AfterTransfer after);
    // In every frame: finishes the transfer once it has ended.
    void advanceTransfer(float dt);

    int state_ = kIdle;
    DeviceTable* deviceTable_ = nullptr; // child
    FileTable* fileTable_ = nullptr;     // child
    std::unique_ptr<TableDataSource> deviceRows_;
    std::unique_ptr<TableDataSource> fileRows_;

    KX9ControlButton* storeButton_ = nullptr; // children, all of them
    KX9ControlButton* renameSlotButton_ = nullptr;
    KX9ControlButton* toFileButton_ = nullptr;
    KX9ControlButton* toSlotButton_ = nullptr;
    KX9ControlButton* renameFileButton_ = nullptr;
    KX9ControlButton* copyButton_ = nullptr;
    KX9ControlButton* deleteButton_ = nullptr;
    AC2Button* recall_ = nullptr; // the Recall button as the bound button it is

    KX9Dialog* nameDialog_ = nullptr;    // child
    KX9Dialog* confirmDialog_ = nullptr; // child
    KX9MessageBox* messageBox_ = nullptr; // child
    cocos2d::CCLabelBMFont* waitingLine_ = nullptr; // child

    std::array<std::unique_ptr<AC2GuiSVString>, kSlots> nameValues_;
    std::unique_ptr<AC2GuiSVUnits<int>> storeValue_;
    std::unique_ptr<AC2GuiSVUnits<bool>> reloadPresetValue_;
    std::unique_ptr<AC2GuiSVUnits<bool>> renamePresetValue_;
    std::unique_ptr<AC2GuiSVUnits<int>> currentPresetValue_;
    std::unique_ptr<AC2GuiSVString> changedValue_;

    std::unique_ptr<PresetTransfer> transfer_; // while one runs
    AfterTransfer afterTransfer_;

    // The slots that have reported their name, and how many they are.
    std::array<bool, kSlots> nameReported_{};
    int namesReceived_ = 0;
    int currentPreset_ = 0;
    bool edited_ = false;
    float recallWaited_ = 0.f; // seconds of frames since the recall was sent
    float sincePress_ = kPressSettle; // seconds of ticks since a press was taken
    bool errorShown_ = false;  // the message box shows a failure
};

// After every login: the preset screen opens with nothing selected.
void resetPresetSelection();
