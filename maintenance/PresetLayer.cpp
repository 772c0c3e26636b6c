#include "maintenance/PresetLayer.h"

#include "maintenance/LocalFileStore.h"
#include "maintenance/PresetCell.h"
#include "maintenance/PresetFile.h"
#include "maintenance/PresetTransfer.h"
#include "widgets/AC2Button.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/KX9Colours.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Dialog.h"
#include "widgets/KX9MessageBox.h"
#include "widgets/KX9Table.h"
#include "widgets/KX9TextBox.h"
#include "widgets/MakeButton.h"
#include "widgets/MakeControl.h"
#include "widgets/PresetDefinition.h"
#include "widgets/TableColumns.h"
#include "widgets/TableDataSource.h"
#include "widgets/UnitValue.h"

#include "device/AC2Exception.h"
#include "device/ControllerManager.h"
#include "device/NetPath.h"
#include "framework/CCDirector.h"
#include "framework/CCEGLView.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCTouchDispatcher.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

USING_NS_CC;
USING_NS_CC_EXT;

namespace {

int s_rememberedDeviceRow = -1;
int s_rememberedFileRow = -1;

constexpr float kTableTop = 630.f;
constexpr float kRowHeight = 36.f;
constexpr int kVisibleRows = 12;
constexpr float kSlotColumnWidth = 54.f;
constexpr float kTextMargin = 10.f;
constexpr float kTitleGap = 10.f;
constexpr float kButtonY = 90.f;
constexpr float kButtonSpacing = 116.f;
constexpr float kRowButtonWidth = 106.f;
constexpr float kTransferButtonWidth = 150.f;
constexpr float kToSlotY = 630.f;
constexpr float kToFileY = 580.f;
constexpr float kDialogY = 500.f;
constexpr int kDialogZ = 2147483646;
// Above the dialogs, so that a message about the name just typed (a file
// that already exists) is read over the dialog that stays open.
constexpr int kMessageBoxZ = 2147483647;
constexpr float kWaitingLineY = 40.f;
const char* const kWaitingLineFont = "Fonts/HelMid15pt.fnt";
constexpr int kPresetNameInput = 9;
constexpr int kAnyInput = 1;
// Ahead of the buttons' priority (1), so that their states are current when they see a touch.
constexpr int kBeforeTheButtons = 0;

// A number truncated to an integer and made even (lowest bit cleared).
float even(float value) { return static_cast<float>(static_cast<int>(value) & ~1); }

// At least two digits, zero-padded: 5 -> "05", 100 -> "100".
std::string twoDigits(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

Crossroads::NetPath presetPath(const std::string& stateVariable)
{
    Crossroads::NetPath path(0);
    path.setNode(currentNodePath()).withVirtualDevice("Storage").withObject("Presets").withStateVariable(
        stateVariable);
    return path;
}

// Names as a person reads a folder: case ignored first, bytes to break ties.
bool fileNameBefore(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    const auto less = [&](char x, char y) { return lower(x) < lower(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less))
        return false;
    return a < b;
}

// A clean-up after a failure, whose own failure must not hide the first one.
void removeQuietly(const std::string& name, const std::string& folder)
{
    try {
        removeFile(name, folder);
    } catch (...) {
    }
}

void removeTemporaryFolder()
{
    try {
        removeFolder(presetsTempFolder);
    } catch (...) {
    }
}

void enable(CCControl* button, bool on)
{
    if (button != nullptr)
        button->setEnabled(on);
}

// The presses the screen takes: in each state only those named here, each
// leading to the state given. Anything else changes nothing: a second tap on
// a dialog's OK once the first has been taken, a button's event while a
// dialog asks, an answer to a dialog that no longer waits.
struct Press {
    int state;
    int tag;
    int next;
};
using L = PresetLayer;
constexpr Press kPresses[] = {
    // Idle, with no transfer running: the eight buttons, each within its
    // selection rules (PresetLayer::allows).
    {L::kIdle, L::kStoreTag, L::kAskStore},
    {L::kIdle, L::kRecallTag, L::kWaitRecall}, // the button itself writes the slot
    {L::kIdle, L::kRenameSlotTag, L::kAskRenameSlot},
    {L::kIdle, L::kCopyTag, L::kAskCopy},
    {L::kIdle, L::kDeleteTag, L::kAskDelete},
    {L::kIdle, L::kRenameFileTag, L::kAskRenameFile},
    {L::kIdle, L::kToSlotTag, L::kAskToSlot},
    {L::kIdle, L::kToFileTag, L::kIdle}, // a download at once, or kAskToFileRenamed
    // The confirm dialog, while it waits.
    {L::kWaitDelete, L::kConfirmOkTag, L::kDelete},
    {L::kWaitDelete, L::kConfirmCancelTag, L::kCloseConfirm},
    // The name dialog, while it waits: OK and Enter carry the answer out.
    {L::kWaitRenameSlot, L::kNameOkTag, L::kRenameSlot},
    {L::kWaitRenameSlot, L::kNameEnterTag, L::kRenameSlot},
    {L::kWaitRenameSlot, L::kNameCancelTag, L::kCloseName},
    {L::kWaitStore, L::kNameOkTag, L::kStore},
    {L::kWaitStore, L::kNameEnterTag, L::kStore},
    {L::kWaitStore, L::kNameCancelTag, L::kCloseName},
    {L::kWaitToSlot, L::kNameOkTag, L::kToSlot},
    {L::kWaitToSlot, L::kNameEnterTag, L::kToSlot},
    {L::kWaitToSlot, L::kNameCancelTag, L::kCloseName},
    {L::kWaitRenameFile, L::kNameOkTag, L::kRenameFile},
    {L::kWaitRenameFile, L::kNameEnterTag, L::kRenameFile},
    {L::kWaitRenameFile, L::kNameCancelTag, L::kCloseName},
    {L::kWaitCopy, L::kNameOkTag, L::kCopy},
    {L::kWaitCopy, L::kNameEnterTag, L::kCopy},
    {L::kWaitCopy, L::kNameCancelTag, L::kCloseName},
    {L::kWaitToFileRenamed, L::kNameOkTag, L::kToFileRenamed},
    {L::kWaitToFileRenamed, L::kNameEnterTag, L::kToFileRenamed},
    {L::kWaitToFileRenamed, L::kNameCancelTag, L::kCloseName},
    // Every other state (a dialog on its way, work under way, a recall
    // waiting for the unit's word) takes no press.
};

} // namespace

int PresetLayer::nextState(int state, int tag)
{
    for (const Press& press : kPresses) {
        if (press.state == state && press.tag == tag)
            return press.next;
    }
    return -1;
}

// ---- creation ----------------------------------------------------------------

PresetLayer* PresetLayer::create()
{
    return ccCreate<PresetLayer>([](PresetLayer* layer) { return layer->init(); });
}

PresetLayer::PresetLayer() : deviceRows_(std::make_unique<TableDataSource>()), fileRows_(std::make_unique<TableDataSource>())
{
    for (int slot = 1; slot <= kSlots; ++slot)
        deviceRows_->addDefinition(std::make_unique<PresetDefinition>("Loading", "--"));
}

PresetLayer::~PresetLayer()
{
    // The tables show the row sources: they go first.
    removeAllChildrenWithCleanup(true);
}

const char* PresetLayer::title() { return "Preset"; }

const char* PresetLayer::panelName() { return ""; }

int PresetLayer::rememberedDeviceRow() { return s_rememberedDeviceRow; }

int PresetLayer::rememberedFileRow() { return s_rememberedFileRow; }

void resetPresetSelection()
{
    s_rememberedDeviceRow = -1;
    s_rememberedFileRow = -1;
}

void PresetLayer::buildControls()
{
    removeTemporaryFolder();
    setVisible(false); // until the first tick has filled the tables
    CCDirector::sharedDirector()->setDisplayStats(false);

    const float w = CCEGLView::sharedOpenGLView()->getFrameSize().width;
    const float middle = w / 2.f;
    const float tableWidth = (w - 350.f) / 2.f;
    const float leftCentreRaw = tableWidth / 2.f + 50.f;
    const float rightCentre = even(w - leftCentreRaw);
    const float leftCentre = even(leftCentreRaw);
    const float b = even(tableWidth);

    deviceTable_ = DeviceTable::create(CCPoint(leftCentre, kTableTop), deviceRows_.get(), kRowHeight, kVisibleRows,
                                       TableColumns{kSlotColumnWidth, b - kSlotColumnWidth}, kTextMargin);
    if (deviceTable_ != nullptr) {
        deviceTable_->addHeaderRow(PresetDefinition("Name", "Slot"), kPresetHeaderHeight, kTableHeaderColor,
                                   kTableHeaderTextColor);
        deviceTable_->addTitle("Presets in the device:", kTitleGap);
        deviceTable_->setSelectedColour(kSelectedRowColor);
        deviceTable_->setSelectedTextColour(ccBLACK);
        deviceTable_->setMarkedColour(kRunningRowColor);
        addChild(deviceTable_);
    }
    fileTable_ = FileTable::create(CCPoint(rightCentre, kTableTop), fileRows_.get(), kRowHeight, kVisibleRows,
                                   TableColumns{b}, kTextMargin);
    if (fileTable_ != nullptr) {
        fileTable_->addHeaderRow(PresetDefinitionBase("Name"), kPresetHeaderHeight, kTableHeaderColor,
                                 kTableHeaderTextColor);
        fileTable_->addTitle("Presets in the file system:", kTitleGap);
        fileTable_->setSelectedColour(kSelectedRowColor);
        fileTable_->setSelectedTextColour(ccBLACK);
        fileTable_->setMarkedColour(kRunningRowColor);
        addChild(fileTable_);
    }

    const SEL_CCControlHandler handler = cccontrol_selector(PresetLayer::onButton);
    toSlotButton_ = makeControlButton(this, "< Transfer", middle, kToSlotY, handler, this, kToSlotTag,
                                      kTransferButtonWidth, 0, false);
    toFileButton_ = makeControlButton(this, "Transfer >", middle, kToFileY, handler, this, kToFileTag,
                                      kTransferButtonWidth, 0, false);
    for (KX9ControlButton* button : {toSlotButton_, toFileButton_}) {
        if (button != nullptr)
            button->setAnchorPoint(CCPoint(0.5f, 1.f));
    }
    storeButton_ = makeControlButton(this, "Store", leftCentre - kButtonSpacing, kButtonY, handler, this, kStoreTag,
                                     kRowButtonWidth, 0, false);
    recall_ = makeButtonWithTarget(this, "Recall", leftCentre, kButtonY, presetPath("Recall"),
                                   Crossroads::ControllerManager::instance(), handler, this, kRecallTag,
                                   kRowButtonWidth, 0, false);
    renameSlotButton_ = makeControlButton(this, "Rename", leftCentre + kButtonSpacing, kButtonY, handler, this,
                                          kRenameSlotTag, kRowButtonWidth, 0, false);
    renameFileButton_ = makeControlButton(this, "Rename", rightCentre - kButtonSpacing, kButtonY, handler, this,
                                          kRenameFileTag, kRowButtonWidth, 0, false);
    copyButton_ = makeControlButton(this, "Copy", rightCentre, kButtonY, handler, this, kCopyTag, kRowButtonWidth, 0,
                                    false);
    deleteButton_ = makeControlButton(this, "Delete", rightCentre + kButtonSpacing, kButtonY, handler, this,
                                      kDeleteTag, kRowButtonWidth, 0, false);

    messageBox_ = KX9MessageBox::create("", nullptr);
    if (messageBox_ != nullptr)
        addChild(messageBox_, kMessageBoxZ);
    nameDialog_ = KX9Dialog::create(this, CCPoint(middle, kDialogY), handler, kNameOkTag, kNameCancelTag,
                                    kNameEnterTag, "", "Preset Name", kPresetNameInput, kDialogZ);
    confirmDialog_ = KX9Dialog::create(this, CCPoint(middle, kDialogY), handler, kConfirmOkTag, kConfirmCancelTag,
                                       KX9Dialog::kNoTextBox, "Confirm delete preset", "", kAnyInput, kDialogZ);
    for (KX9Dialog* dialog : {nameDialog_, confirmDialog_}) {
        if (dialog == nullptr)
            continue;
        dialog->setMessageBox(messageBox_);
        dialog->setOneAnswer(true);
        addChild(dialog, kDialogZ);
    }
    // Under the unit's buttons, from the left edge of its table.
    waitingLine_ = CCLabelBMFont::create("", kWaitingLineFont);
    if (waitingLine_ != nullptr) {
        waitingLine_->setAnchorPoint(CCPoint(0.f, 0.5f));
        waitingLine_->setPosition(CCPoint(leftCentre - b / 2.f, kWaitingLineY));
        addChild(waitingLine_);
    }
    showWaitingLine();

    reloadFileList();
    deviceRows_->select(s_rememberedDeviceRow);
    fileRows_->select(s_rememberedFileRow);

    schedule(schedule_selector(ControlLayer::scheduledUpdate), kTickInterval);
    schedule(schedule_selector(PresetLayer::advanceTransfer));
}

KX9ControlButton* PresetLayer::button(int tag) const
{
    switch (tag) {
    case kStoreTag:
        return storeButton_;
    case kRecallTag:
        return recall_;
    case kRenameSlotTag:
        return renameSlotButton_;
    case kCopyTag:
        return copyButton_;
    case kDeleteTag:
        return deleteButton_;
    case kRenameFileTag:
        return renameFileButton_;
    case kToSlotTag:
        return toSlotButton_;
    case kToFileTag:
        return toFileButton_;
    default:
        return nullptr;
    }
}

// ---- the unit ------------------------------------------------------------------

void PresetLayer::bindDevice()
{
    Crossroads::ControllerManager* const manager = Crossroads::ControllerManager::instance();
    // Every report of a name counts, also one that equals the empty text a
    // value starts with: an unnamed slot must not keep the buttons off.
    constexpr int kEveryReport = 1;
    for (int slot = 1; slot <= kSlots; ++slot) {
        nameValues_[static_cast<std::size_t>(slot - 1)] = makeControl<AC2GuiSVString>(
            manager, presetPath("Name_" + std::to_string(slot)),
            AC2GuiSVString::ValueCallback([this, slot](std::string name) { onPresetName(name, slot); }),
            kEveryReport);
    }
    storeValue_ = makeControl<AC2GuiSVUnits<int>>(manager, presetPath("Store"), nullptr, 0);
    reloadPresetValue_ = makeControl<AC2GuiSVUnits<bool>>(manager, presetPath("ReloadPreset"), nullptr, 0);
    renamePresetValue_ = makeControl<AC2GuiSVUnits<bool>>(manager, presetPath("RenamePreset"), nullptr, 0);
    currentPresetValue_ = makeControl<AC2GuiSVUnits<int>>(
        manager, presetPath("CurrentPreset"),
        AC2GuiSVUnits<int>::ValueCallback([this](int number) { onCurrentPreset(number); }), 0);
    // The unit reports the flag as the text "Changed" or "Unchanged" (the main
    // scene reads it the same way); its units form carries nothing.
    // Recalling the running preset after an edit leaves "CurrentPreset" as it
    // was: the flag going off is then the unit's only word on the recall.
    changedValue_ = makeControl<AC2GuiSVString>(manager, presetPath("Changed"),
                                                AC2GuiSVString::ValueCallback([this](std::string text) {
                                                    edited_ = text == "Changed";
                                                    if (!edited_)
                                                        endRecall(true);
                                                }),
                                                0);
}

void PresetLayer::releaseBindings()
{
    for (auto& value : nameValues_)
        value.reset();
    storeValue_.reset();
    reloadPresetValue_.reset();
    renamePresetValue_.reset();
    currentPresetValue_.reset();
    changedValue_.reset();
}

void PresetLayer::onExitScreen()
{
    // A transfer still running ends here, unfinished: nothing is reloaded,
    // and nothing cut stays under the slot's name.
    endTransfer(std::chrono::steady_clock::now() + kLeaveCleanUpBound);
    transfer_.reset();
    afterTransfer_ = nullptr;
    removeTemporaryFolder();
    if (deviceRows_->hasSelection())
        s_rememberedDeviceRow = deviceRows_->selectedIndex();
    if (fileRows_->hasSelection())
        s_rememberedFileRow = fileRows_->selectedIndex();
    releaseBindings();
}

void PresetLayer::onPresetName(const std::string& name, int slot)
{
    if (slot < 1 || slot > kSlots)
        return;
    // A slot that reports again counts once: the unit's buttons wait for
    // every slot, not for a number of reports.
    bool& reported = nameReported_[static_cast<std::size_t>(slot - 1)];
    if (!reported) {
        reported = true;
        ++namesReceived_;
        showWaitingLine();
    }
    PresetDefinition& row = deviceRows_->presetDefinitionAt(static_cast<std::size_t>(slot - 1));
    const std::string slotText = twoDigits(slot);
    // The slot text too: a preset that is really called "Loading" still gets its number.
    if (row.name != name || row.slot != slotText)
        row = PresetDefinition(name, slotText);
}

void PresetLayer::onCurrentPreset(int number)
{
    currentPreset_ = number;
    updateButtons();
    // A number that is no slot leaves the marks as they are.
    if (const std::optional<std::size_t> row = UnitValue::toIndex(number, kSlots, 1))
        deviceRows_->mark(static_cast<int>(*row));
    endRecall(true);
}

void PresetLayer::showWaitingLine()
{
    if (waitingLine_ == nullptr)
        return;
    const bool waiting = namesReceived_ < kSlots;
    waitingLine_->setVisible(waiting);
    if (waiting) {
        const std::string text = "Waiting for the unit's preset names: " + std::to_string(namesReceived_) + " of " +
                                 std::to_string(kSlots);
        waitingLine_->setString(text.c_str());
    }
}

// ---- rows and buttons -----------------------------------------------------------

int PresetLayer::selectedSlot() const { return deviceRows_->selectedIndex() + 1; }

PresetDefinition& PresetLayer::selectedDevicePreset() const { return deviceRows_->selectedPresetDefinition(); }

PresetDefinitionBase& PresetLayer::selectedFilePreset() const { return fileRows_->selectedPresetDefinitionBase(); }

bool PresetLayer::allows(int tag) const
{
    const bool all = namesReceived_ == kSlots;
    const bool dev = deviceRows_->hasSelection();
    const bool file = fileRows_->hasSelection();
    const int slot = dev ? selectedSlot() : 0;
    const bool factory = slot >= kFirstFactorySlot;
    const bool current = slot == currentPreset_;
    const bool recallable = !current || edited_;
    switch (tag) {
    case kRecallTag:
        return all && dev && recallable;
    case kStoreTag:
        return all && dev && recallable && !factory;
    case kRenameSlotTag:
        return all && dev && !factory;
    case kToFileTag:
        return all && dev;
    case kToSlotTag:
        return all && dev && file && !factory;
    case kRenameFileTag:
    case kCopyTag:
    case kDeleteTag:
        // The computer's files alone: no name from the unit is needed.
        return file;
    default:
        return false;
    }
}

bool PresetLayer::takesPresses() const { return state_ == kIdle && !transfer_ && sincePress_ >= kPressSettle; }

void PresetLayer::updateButtons()
{
    if (deviceRows_->hasSelection() && recall_ != nullptr) {
        recall_->setOnValue(selectedSlot());
        recall_->setOffValue(selectedSlot());
    }
    const bool presses = takesPresses();
    for (int tag : {kRecallTag, kStoreTag, kRenameSlotTag, kToFileTag, kToSlotTag, kRenameFileTag, kCopyTag,
                    kDeleteTag})
        enable(button(tag), presses && allows(tag));
}

void PresetLayer::registerWithTouchDispatcher()
{
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kBeforeTheButtons, true);
}

bool PresetLayer::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    // The buttons as the state and the rows are now: on only while idle.
    updateButtons();
    return ControlLayer::ccTouchBegan(touch, event);
}

void PresetLayer::reloadFileList()
{
    std::vector<std::string> names;
    try {
        listFolderFiles(names, presetsFolder);
    } catch (...) {
        showError("Error reading file list");
        return;
    }
    std::sort(names.begin(), names.end(), fileNameBefore);
    std::vector<std::unique_ptr<PresetDefinitionBase>> rows;
    rows.reserve(names.size());
    for (std::string& name : names)
        rows.push_back(std::make_unique<PresetDefinitionBase>(std::move(name)));
    fileRows_->replaceAllPresetDefinitions(std::move(rows));
}

void PresetLayer::reloadFileListAndSelectRow(int index)
{
    reloadFileList();
    try {
        fileRows_->select(index);
    } catch (...) {
    }
}

void PresetLayer::reloadFileListAndSelect(const std::string& name)
{
    reloadFileList();
    try {
        fileRows_->selectPresetDefinition(PresetDefinitionBase(name));
    } catch (...) {
    }
}

// ---- events ----------------------------------------------------------------------

void PresetLayer::onButton(CCObject* sender, CCControlEvent)
{
    auto* node = dynamic_cast<CCNode*>(sender);
    // One transfer at a time, and no dialog answered under it.
    if (node == nullptr || transfer_)
        return;
    const int tag = node->getTag();
    const int next = nextState(state_, tag);
    if (next < 0 || (state_ == kIdle && !allows(tag)))
        return;
    endErrorMessage();
    state_ = next;
    sincePress_ = 0.f;
    switch (tag) {
    case kRecallTag:
        startRecall();
        break;
    case kToFileTag:
        slotToFile();
        break;
    default:
        break;
    }
    // No button takes a press until the screen is idle again.
    updateButtons();
}

// ---- the tick --------------------------------------------------------------------

void PresetLayer::update(float dt)
{
    // The screen shows once its tables have been filled, even when the state
    // it carries out fails.
    struct ShowAtEnd {
        PresetLayer* layer;
        ~ShowAtEnd() { layer->setVisible(true); }
    } showAtEnd{this};

    sincePress_ += dt;
    // A running transfer keeps the buttons off until it has ended.
    if (takesPresses()) {
        updateButtons();
        if (deviceTable_ != nullptr)
            deviceTable_->update(dt);
        if (fileTable_ != nullptr)
            fileTable_->update(dt);
    }
    if (state_ == kWaitRecall)
        recallWaited_ += dt;
    carryOutState();
}

void PresetLayer::carryOutState()
{
    if (state_ < kIdle || state_ > kLastState)
        throw AC2::AC2Exception("Preset layer: unknown state");
    const int before = state_;
    try {
        carryOutKnownState();
        // The buttons come back with the state, not a tick later.
        if (state_ == kIdle && before != kIdle)
            updateButtons();
    } catch (...) {
        // A dialog whose rows went away (no selection any more) is closed
        // rather than asked again on every tick, which would hold the
        // tables still for good.
        if (nameDialog_ != nullptr)
            nameDialog_->show(false, nullptr, nullptr);
        if (confirmDialog_ != nullptr)
            confirmDialog_->show(false, nullptr, nullptr);
        state_ = kIdle;
        updateButtons();
        throw;
    }
}

void PresetLayer::carryOutKnownState()
{
    switch (state_) {
    case kIdle:
    case kWaitDelete:
    case kWaitRenameSlot:
    case kWaitStore:
    case kWaitToSlot:
    case kWaitRenameFile:
    case kWaitCopy:
    case kWaitToFileRenamed:
        break;
    case kAskDelete:
        if (confirmDialog_ != nullptr)
            confirmDialog_->show(true, nullptr, nullptr);
        state_ = kWaitDelete;
        break;
    case kDelete:
        deletePresetFile();
        state_ = kCloseConfirm;
        break;
    case kCloseConfirm:
        if (confirmDialog_ != nullptr)
            confirmDialog_->show(false, nullptr, nullptr);
        state_ = kIdle;
        break;
    case kAskRenameSlot:
        if (!slotActionAllowed(kRenameSlotTag))
            break;
        showNameDialog("Rename preset " + slotText(), selectedDevicePreset().name);
        state_ = kWaitRenameSlot;
        break;
    case kRenameSlot:
        if (slotActionAllowed(kRenameSlotTag))
            renameSlot();
        break;
    case kAskStore:
        if (slotActionAllowed(kStoreTag) && askStore())
            state_ = kWaitStore;
        break;
    case kStore:
        if (slotActionAllowed(kStoreTag))
            store();
        break;
    case kAskToSlot:
        if (!slotActionAllowed(kToSlotTag))
            break;
        showNameDialog("Overwrite preset " + slotText(), selectedFilePreset().name);
        state_ = kWaitToSlot;
        break;
    case kToSlot:
        if (slotActionAllowed(kToSlotTag))
            fileToSlot();
        break;
    case kAskRenameFile:
        showNameDialog("Rename preset ", selectedFilePreset().name);
        state_ = kWaitRenameFile;
        break;
    case kRenameFile:
        renameFile();
        break;
    case kAskCopy:
        askCopy();
        break;
    case kCopy:
        copyPresetFile();
        break;
    case kAskToFileRenamed:
        askSlotToFileRenamed();
        break;
    case kToFileRenamed:
        slotToFileRenamed();
        break;
    case kCloseName:
        if (nameDialog_ != nullptr)
            nameDialog_->show(false, nullptr, nullptr);
        state_ = kIdle;
        break;
    case kWaitRecall:
        if (recallWaited_ >= kRecallBound)
            endRecall(false);
        break;
    default:
        break;
    }
}

void PresetLayer::showMessage(const std::string& text)
{
    if (messageBox_ != nullptr)
        messageBox_->showMessage(text, 0);
    errorShown_ = false;
}

void PresetLayer::showError(const std::string& text, bool whole)
{
    if (messageBox_ != nullptr)
        messageBox_->showMessage(text, whole ? KX9MessageBox::kWhole : 0, kErrorShownFor);
    errorShown_ = true;
}

void PresetLayer::endErrorMessage()
{
    if (errorShown_ && messageBox_ != nullptr)
        messageBox_->hide(false);
    errorShown_ = false;
}

void PresetLayer::startRecall()
{
    recallWaited_ = 0.f;
    // Busy, and every touch held, until the unit's word or the bound: the
    // button has written the slot on its touch.
    if (messageBox_ != nullptr) {
        messageBox_->showMessage("Recall preset " + slotText() + ": " + selectedDevicePreset().name,
                                 KX9MessageBox::kPersistent | KX9MessageBox::kBlocking | KX9MessageBox::kBusy);
    }
}

void PresetLayer::endRecall(bool confirmed)
{
    if (state_ != kWaitRecall)
        return; // no recall waits: an error shown meanwhile stays
    state_ = kIdle;
    if (confirmed) {
        if (messageBox_ != nullptr)
            messageBox_->hide(false);
    } else {
        showError("The unit did not confirm the recall.", true);
    }
    updateButtons();
}

void PresetLayer::waitAgain(int waitingState)
{
    state_ = waitingState;
    if (nameDialog_ != nullptr)
        nameDialog_->waitForAnswer();
}

bool PresetLayer::slotActionAllowed(int tag)
{
    if (allows(tag))
        return true;
    // The rows changed under the action (a factory slot or the running one
    // chosen meanwhile): it ends without writing anything.
    state_ = kCloseName;
    return false;
}

void PresetLayer::showNameDialog(const std::string& title, const std::string& text)
{
    if (nameDialog_ != nullptr)
        nameDialog_->show(true, text.c_str(), title.c_str());
}

std::string PresetLayer::slotText() const { return twoDigits(selectedSlot()); }

bool PresetLayer::nameIsValid() const { return nameDialog_ != nullptr && nameDialog_->isInputValid(); }

std::string PresetLayer::dialogText() const { return nameDialog_ != nullptr ? nameDialog_->text() : std::string(); }

// ---- the states' work --------------------------------------------------------------

void PresetLayer::deletePresetFile()
{
    std::string file;
    try {
        file = selectedFilePreset().name;
        const int index = fileRows_->selectedIndex();
        const int count = static_cast<int>(fileRows_->size());
        removeFile(file, presetsFolder);
        // The same index now shows the next file; after the last row, the new last.
        reloadFileListAndSelectRow(index < count - 1 ? index : count - 2);
    } catch (...) {
        showError("Error deleting " + file);
    }
}

int PresetLayer::nameSelectedSlot(const char* action, int waitingState)
{
    if (!nameIsValid()) {
        waitAgain(waitingState);
        return 0;
    }
    const int slot = selectedSlot();
    const std::string text = dialogText();
    showMessage(action + slotText() + ": " + text);
    if (auto& name = nameValues_[static_cast<std::size_t>(slot - 1)])
        name->setGuiValue(text);
    state_ = kCloseName;
    return slot;
}

void PresetLayer::renameSlot()
{
    const int slot = nameSelectedSlot("Rename preset ", kWaitRenameSlot);
    if (slot != 0 && renamePresetValue_)
        renamePresetValue_->setGuiValue(static_cast<float>(slot));
}

bool PresetLayer::askStore()
{
    std::string name;
    if (currentPreset_ >= 1 && currentPreset_ <= kSlots) {
        const auto& value = nameValues_[static_cast<std::size_t>(currentPreset_ - 1)];
        if (value) {
            try {
                name = value->value();
            } catch (const AC2::AC2Exception&) {
                return false; // the name has not arrived yet: try again next tick
            }
        }
    }
    showNameDialog("Store preset " + slotText(), name);
    return true;
}

void PresetLayer::store()
{
    const int slot = nameSelectedSlot("Store preset ", kWaitStore);
    if (slot != 0 && storeValue_)
        storeValue_->setGuiValue(static_cast<float>(slot));
}

void PresetLayer::fileToSlot()
{
    if (!nameIsValid()) {
        waitAgain(kWaitToSlot);
        return;
    }
    const std::string clean = sanitiseName(dialogText());
    std::string file;
    try {
        file = selectedFilePreset().name;
        const std::string temporary = makeDataPath(clean, presetsTempFolder);
        removeFile(clean, presetsTempFolder);
        copyFile(file, clean, presetsFolder, presetsTempFolder);
        // The copy carries the name the slot is to show; the user's file stays
        // as it is. A file the reader refuses is not sent at all.
        rewritePresetFile(temporary, clean, temporary);
        uploadPreset(selectedSlot(), clean, presetsTempFolder,
                     [clean](bool) { removeQuietly(clean, presetsTempFolder); });
    } catch (...) {
        removeQuietly(clean, presetsTempFolder);
        showError("Error transferring " + file);
    }
    state_ = kCloseName;
}

void PresetLayer::renameFile()
{
    if (!nameIsValid()) {
        waitAgain(kWaitRenameFile);
        return;
    }
    const std::string clean = sanitiseName(dialogText());
    std::string file;
    try {
        file = selectedFilePreset().name;
        if (fileExists(clean, presetsFolder)) {
            showError("File \"" + clean + "\" already exists");
            waitAgain(kWaitRenameFile);
            return;
        }
        rewritePresetFile(makeDataPath(file, presetsFolder), clean, makeDataPath(clean, presetsFolder));
        reloadFileListAndSelect(clean);
    } catch (...) {
        showError("Error renaming " + file);
    }
    state_ = kCloseName;
}

void PresetLayer::askCopy()
{
    std::string file;
    try {
        file = selectedFilePreset().name;
        showNameDialog("Copy preset ", uniqueName(file, presetsFolder));
        state_ = kWaitCopy;
    } catch (...) {
        showError("Error renaming " + file);
        state_ = kCloseName;
    }
}

void PresetLayer::copyPresetFile()
{
    if (!nameIsValid()) {
        waitAgain(kWaitCopy);
        return;
    }
    const std::string clean = sanitiseName(dialogText());
    std::string file;
    bool copied = false;
    try {
        file = selectedFilePreset().name;
        if (fileExists(clean, presetsFolder)) {
            showError("File \"" + clean + "\" already exists");
            waitAgain(kWaitCopy);
            return;
        }
        copyFile(file, clean, presetsFolder, presetsFolder);
        copied = true;
        const std::string path = makeDataPath(clean, presetsFolder);
        rewritePresetFile(path, clean, path);
        reloadFileListAndSelect(clean);
    } catch (...) {
        // A copy that could not take its new name is no finished copy.
        if (copied)
            removeQuietly(clean, presetsFolder);
        showError("Error copying " + file);
    }
    state_ = kCloseName;
}

void PresetLayer::slotToFile()
{
    std::string presetName;
    try {
        presetName = selectedDevicePreset().name;
        const std::string name = sanitiseName(presetName);
        // A slot without a name holds no preset; a name that leaves no file
        // name ("..") would otherwise pass for a file that exists.
        if (presetName.empty())
            showError("Preset " + slotText() + " is empty", true);
        else if (name.empty() || name == "." || name == "..")
            showError("\"" + presetName + "\" cannot name a file");
        else if (fileExists(name, presetsFolder))
            state_ = kAskToFileRenamed;
        else
            downloadPreset(selectedSlot(), name);
    } catch (...) {
        showError("Error transferring " + presetName);
    }
}

void PresetLayer::askSlotToFileRenamed()
{
    std::string presetName;
    try {
        presetName = selectedDevicePreset().name;
        showNameDialog("File exists, rename", uniqueName(sanitiseName(presetName), presetsFolder));
        state_ = kWaitToFileRenamed;
    } catch (...) {
        showError("Error renaming " + presetName);
        state_ = kCloseName;
    }
}

void PresetLayer::slotToFileRenamed()
{
    if (!nameIsValid()) {
        waitAgain(kWaitToFileRenamed);
        return;
    }
    const std::string text = dialogText();
    const std::string clean = sanitiseName(text);
    try {
        if (fileExists(clean, presetsFolder)) {
            showError("File \"" + clean + "\" already exists");
            waitAgain(kWaitToFileRenamed);
            return;
        }
        downloadPreset(selectedSlot(), clean, [this, text, clean](bool downloaded) {
            if (!downloaded)
                return;
            // The file is named by the user, so the preset inside takes that name too.
            try {
                const std::string path = makeDataPath(clean, presetsFolder);
                rewritePresetFile(path, clean, path);
            } catch (...) {
                showError("Error renaming " + text);
            }
        });
    } catch (...) {
        showError("Error renaming " + text);
    }
    state_ = kCloseName;
}

// ---- transfers -----------------------------------------------------------------------

void PresetLayer::uploadPreset(int slot, const std::string& name, const std::string& folder, AfterTransfer after)
{
    startTransfer(PresetTransfer::startUpload(currentNodePath(), slot, name, folder,
                                              [this](int reloaded) {
                                                  if (reloadPresetValue_)
                                                      reloadPresetValue_->setGuiValue(static_cast<float>(reloaded));
                                              }),
                  std::move(after));
}

void PresetLayer::downloadPreset(int slot, const std::string& name, AfterTransfer after)
{
    startTransfer(PresetTransfer::startDownload(currentNodePath(), slot, name,
                                                [this](const std::string& row) {
                                                    reloadFileListAndSelect(sanitiseName(row));
                                                }),
                  std::move(after));
}

bool PresetLayer::endTransfer(std::chrono::steady_clock::time_point by)
{
    if (!transfer_)
        return true;
    if (!transfer_->endBy(by))
        return false;
    transfer_.reset();
    afterTransfer_ = nullptr;
    return true;
}

void PresetLayer::startTransfer(std::unique_ptr<PresetTransfer> transfer, AfterTransfer after)
{
    transfer_ = std::move(transfer);
    afterTransfer_ = std::move(after);
    updateButtons(); // all off while it runs
    // One that ended at once (a file that cannot be read) finishes now.
    advanceTransfer(0.f);
}

void PresetLayer::advanceTransfer(float dt)
{
    (void)dt;
    if (!transfer_ || !transfer_->advance())
        return;
    const std::unique_ptr<PresetTransfer> ended = std::move(transfer_);
    const AfterTransfer after = std::move(afterTransfer_);
    afterTransfer_ = nullptr;
    if (!ended->succeeded())
        showError(ended->message());
    if (after) {
        try {
            after(ended->succeeded());
        } catch (...) {
            // The transfer's own outcome stands; what follows it reports itself.
        }
    }
    // The buttons come back with the transfer's end, not a tick later.
    updateButtons();
}
