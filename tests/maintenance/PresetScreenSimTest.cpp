// The preset screen as the program shows it (screen 6 of the main scene)
// against the simulated unit, with pyftpdlib standing in for the unit's file
// store on the unit's own address. What matters most: a preset, on the unit
// or on the computer, is never lost or overwritten without the user's word.

#include "tests/framework/HeadlessStage.h"
#include "tests/servers/ServerProcess.h"
#include "tests/servers/TransferTestEnvironment.h"
#include "tests/shell/UnitSimFixture.h"

#include "maintenance/LocalFileStore.h"
#include "maintenance/PresetCell.h"
#include "maintenance/PresetFile.h"
#include "maintenance/PresetLayer.h"
#include "proj.linux/ProgramWiring.h"
#include "shell/MenuBarLayer.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Dialog.h"
#include "widgets/KX9MessageBox.h"
#include "widgets/KX9TextBox.h"
#include "widgets/PresetDefinition.h"
#include "widgets/TableDataSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace kx9test;
using cocos2d::extension::CCControlEventTouchDown;
using cocos2d::extension::CCControlEventTouchUpInside;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

const std::string kPresets = R"(\\Storage\Presets\SV\)";

Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t bigEndian32(const Bytes& b, std::size_t at)
{
    return (std::uint32_t(b.at(at)) << 24) | (std::uint32_t(b.at(at + 1)) << 16) | (std::uint32_t(b.at(at + 2)) << 8) |
           std::uint32_t(b.at(at + 3));
}

// The scene name inside a preset file: after the 32-byte properties block
// come the header text and then the name, each with a 4-byte length.
std::string sceneName(const std::string& path)
{
    const Bytes b = readBytes(path);
    const std::size_t header = bigEndian32(b, 32);
    const std::size_t length = bigEndian32(b, 36 + header);
    return std::string(b.begin() + static_cast<long>(40 + header), b.begin() + static_cast<long>(40 + header + length));
}

// The parts of a preset file after its name: number and entries.
Bytes afterName(const std::string& path)
{
    const Bytes b = readBytes(path);
    const std::size_t header = bigEndian32(b, 32);
    const std::size_t length = bigEndian32(b, 36 + header);
    return Bytes(b.begin() + static_cast<long>(40 + header + length), b.end());
}

class PresetScreen : public UnitOnSim {
protected:
    PresetScreen() : UnitOnSim(services()) { resetPresetSelection(); }
    ~PresetScreen() override { resetPresetSelection(); }

    static ShellServices services()
    {
        ShellServices s;
        s.createScreen = &createScreen;
        s.resetPresetSelection = &resetPresetSelection;
        return s;
    }

    // Screen 6 with every name in and shown.
    PresetLayer* open()
    {
        stage->show(6);
        layer = dynamic_cast<PresetLayer*>(scene->currentLayer());
        EXPECT_NE(nullptr, layer);
        if (layer == nullptr)
            return nullptr;
        EXPECT_TRUE(framesUntil([&] {
            return layer->namesReceived() == 100 && layer->currentPreset() == 1 && layer->isVisible();
        })) << layer->namesReceived() << " " << layer->currentPreset() << " " << layer->isVisible();
        return layer;
    }
    // Ticks of the screen (0.2 s each) as frames.
    static void ticks(int n) { SceneStage::tick(7 * n); }

    void selectSlot(int slot)
    {
        layer->deviceRows().select(slot - 1);
        ticks(1);
    }
    void selectFile(const std::string& name)
    {
        layer->reloadFileListAndSelect(name);
        ticks(1);
    }
    // A click in the middle of a screen button, as the window delivers it.
    void click(int tag)
    {
        KX9ControlButton* b = layer->button(tag);
        ASSERT_NE(nullptr, b);
        const cocos2d::CCRect box = b->boundingBox();
        HeadlessStage::click(box.getMidX(), 768.f - box.getMidY());
    }
    // A click in the middle of any node of the window (a dialog's button, the
    // menu bar's), as the window delivers it.
    static void clickOn(cocos2d::CCNode* node)
    {
        ASSERT_NE(nullptr, node);
        const cocos2d::CCSize& size = node->getContentSize();
        const cocos2d::CCPoint p = node->convertToWorldSpace(cocos2d::CCPoint(size.width / 2.f, size.height / 2.f));
        HeadlessStage::click(p.x, 768.f - p.y);
    }
    // Two presses 100 ms of frames apart, as a finger that bounces.
    static void doublePress(const std::function<void()>& press)
    {
        press();
        SceneStage::tick(3);
        press();
    }
    // Frames until the buttons take a press again after the last one taken
    // (a press made sooner is the second half of a double press).
    void untilPressesTaken()
    {
        for (int frame = 0; frame < 30 && !layer->takesPresses(); ++frame)
            SceneStage::tick();
        ASSERT_TRUE(layer->takesPresses());
    }
    // Frames until the dialog shows (the screen's next tick opens it).
    static bool shows(KX9Dialog* dialog)
    {
        for (int frame = 0; frame < 12 && !dialog->isShown(); ++frame)
            SceneStage::tick();
        return dialog->isShown();
    }
    void clickHome() { clickOn(scene->menuBar()->image(MenuBarLayer::kHome)); }
    bool showsMessage() const { return layer->messageBox()->isVisible() && layer->messageBox()->getOpacity() > 0; }
    // Types the text into the open name dialog and answers OK.
    void answer(const std::string& text)
    {
        KX9Dialog* dialog = layer->nameDialog();
        ASSERT_TRUE(dialog->isShown());
        dialog->getTextBox()->setString(text);
        dialog->getOkButton()->sendActionsForControlEvents(CCControlEventTouchUpInside);
        ticks(2);
    }
    // Frames until the screen's transfer has ended and been finished.
    void untilTransferred()
    {
        ASSERT_TRUE(framesUntil([&] { return !layer->isTransferring(); }, std::chrono::milliseconds(20000)));
    }
    // Answers the open delete confirmation.
    void confirm(bool ok)
    {
        KX9Dialog* dialog = layer->confirmDialog();
        ASSERT_TRUE(dialog->isShown());
        (ok ? dialog->getOkButton() : dialog->getCancelButton())->sendActionsForControlEvents(CCControlEventTouchUpInside);
        ticks(2);
    }
    void cancel()
    {
        layer->nameDialog()->getCancelButton()->sendActionsForControlEvents(CCControlEventTouchUpInside);
        ticks(2);
    }
    std::string dialogTitle() const { return layer->nameDialog()->getTitleLabel()->getString(); }
    std::string message() const
    {
        const auto* title = layer->messageBox()->getCurrentTitle();
        return title != nullptr ? title->getCString() : "";
    }
    std::vector<std::string> fileRows() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < layer->fileRows().size(); ++i)
            names.push_back(dynamic_cast<PresetDefinitionBase&>(layer->fileRows().definitionAt(i)).name);
        return names;
    }
    std::string presetFile(const std::string& name) const { return dir.file("Presets/" + name); }
    // A preset file of the computer, as this program writes them.
    void makePresetFile(const std::string& name)
    {
        fs::create_directories(dir.file("Presets"));
        rewritePresetFile(dir.file("no-such-source"), name, presetFile(name));
    }
    // The lines the unit received since `from` that set a value of the preset store.
    std::vector<std::string> presetSets(std::uint64_t from)
    {
        std::vector<std::string> sets;
        for (const std::string& line : received(from)) {
            if (line.rfind("set ", 0) == 0 && line.find("Storage") != std::string::npos)
                sets.push_back(line);
        }
        return sets;
    }
    static std::string setLine(const std::string& sv, const std::string& suffix, const std::string& value)
    {
        return "set \"" + kPresets + sv + "\\" + suffix + "\" \"" + value + "\"";
    }
    // The commands the unit's file store has received that begin with `word`.
    std::size_t ftpCommands(const std::string& word) const
    {
        const std::vector<std::string> log = readLines(dir.file("ftp.log"));
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(word, 0) == 0; }));
    }
    void startFileStore()
    {
        fs::create_directories(dir.file("unit/presets"));
        fileStore = ServerProcess::ftp(dir.file("unit"), dir.file("ftp.log"), 21, sim.address(), dir.file("ftp.faults"));
    }

    PresetLayer* layer = nullptr;
    std::unique_ptr<ServerProcess> fileStore;
};

TEST_F(PresetScreen, SlotsShowTheUnitsNamesAndTheRunningPreset)
{
    ASSERT_NE(nullptr, open());
    const PresetDefinition& first = layer->deviceRows().presetDefinitionAt(0);
    EXPECT_EQ("Main Hall", first.name);
    EXPECT_EQ("01*", PresetCell::shownSlot(first)); // the slot the unit runs
    EXPECT_EQ("100", layer->deviceRows().presetDefinitionAt(99).slot);
    EXPECT_EQ("", layer->deviceRows().presetDefinitionAt(2).name); // an unnamed slot is a name too

    // A rename on the unit reaches its row; a new running preset moves the mark.
    sim.setValue(kPresets + "Name_7", "Festival");
    sim.setValue(kPresets + "CurrentPreset", "7");
    ASSERT_TRUE(framesUntil([&] { return layer->currentPreset() == 7; }));
    ticks(1);
    EXPECT_EQ("Festival", layer->deviceRows().presetDefinitionAt(6).name);
    EXPECT_EQ("07*", PresetCell::shownSlot(layer->deviceRows().presetDefinitionAt(6)));
    EXPECT_EQ("01", PresetCell::shownSlot(layer->deviceRows().presetDefinitionAt(0)));
}

TEST_F(PresetScreen, ButtonsFollowTheSelectionFactorySlotsAndEdits)
{
    ASSERT_NE(nullptr, open());
    makePresetFile("Live");
    layer->reloadFileList();
    struct Case {
        const char* what;
        int slot;         // 0: none selected
        bool file;        // a file selected
        const char* edit; // the unit's "Changed"
        // Recall, Store, Rename slot, Transfer >, < Transfer, the three file buttons
        bool recall, store, renameSlot, toFile, toSlot, fileButtons;
    };
    const Case cases[] = {
        {"nothing selected", 0, false, "Unchanged", false, false, false, false, false, false},
        {"a file only", 0, true, "Unchanged", false, false, false, false, false, true},
        {"a user slot and a file", 75, true, "Unchanged", true, true, true, true, true, true},
        {"a factory slot", 76, true, "Unchanged", true, false, false, true, false, true},
        {"the running slot", 1, false, "Unchanged", false, false, true, true, false, false},
        {"the running slot, edited", 1, false, "Changed", true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        sim.setValue(kPresets + "Changed", c.edit);
        ASSERT_TRUE(framesUntil([&] { return layer->edited() == (std::string(c.edit) == "Changed"); })) << c.what;
        if (c.slot == 0)
            layer->deviceRows().clearSelection();
        else
            layer->deviceRows().select(c.slot - 1);
        if (c.file)
            layer->fileRows().select(0);
        else
            layer->fileRows().clearSelection();
        ticks(1);
        EXPECT_EQ(c.recall, layer->button(PresetLayer::kRecallTag)->isEnabled()) << c.what;
        EXPECT_EQ(c.store, layer->button(PresetLayer::kStoreTag)->isEnabled()) << c.what;
        EXPECT_EQ(c.renameSlot, layer->button(PresetLayer::kRenameSlotTag)->isEnabled()) << c.what;
        EXPECT_EQ(c.toFile, layer->button(PresetLayer::kToFileTag)->isEnabled()) << c.what;
        EXPECT_EQ(c.toSlot, layer->button(PresetLayer::kToSlotTag)->isEnabled()) << c.what;
        for (int tag : {PresetLayer::kRenameFileTag, PresetLayer::kCopyTag, PresetLayer::kDeleteTag})
            EXPECT_EQ(c.fileButtons, layer->button(tag)->isEnabled()) << c.what << " tag " << tag;
    }

    // A disabled button does nothing when clicked: no dialog for a factory slot.
    layer->deviceRows().select(79);
    ticks(1);
    const std::uint64_t from = sim.receivedCount();
    click(PresetLayer::kStoreTag);
    click(PresetLayer::kRenameSlotTag);
    ticks(2);
    EXPECT_FALSE(layer->nameDialog()->isShown());
    settle();
    EXPECT_TRUE(presetSets(from).empty());
}

// The slot rules hold at the action, not only on the buttons' last tick: a
// factory slot (or the running one) chosen just before a button is pressed,
// or while its dialog is on its way, is never written.
TEST_F(PresetScreen, TheSlotRulesHoldWithinATickOfANewSelection)
{
    ASSERT_NE(nullptr, open());
    makePresetFile("Live");
    layer->reloadFileList();
    selectFile("Live");
    selectSlot(5); // every button enabled on the tick

    // Slot 80 chosen, and the buttons pressed before the next tick.
    struct Case {
        int slot;
        int button;
    };
    const Case cases[] = {
        {80, PresetLayer::kStoreTag},   {80, PresetLayer::kRenameSlotTag}, {80, PresetLayer::kToSlotTag},
        {1, PresetLayer::kStoreTag},    {1, PresetLayer::kRecallTag}, // the running slot, unedited
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + " tag " + std::to_string(c.button));
        selectSlot(5);
        ASSERT_TRUE(layer->button(c.button)->isEnabled());
        const std::uint64_t from = sim.receivedCount();
        layer->deviceRows().select(c.slot - 1); // as a tap on its row does, between ticks
        click(c.button);
        // An event that reaches the screen all the same asks nothing.
        layer->onButton(layer->button(c.button), CCControlEventTouchUpInside);
        EXPECT_EQ(PresetLayer::kIdle, layer->state());
        ticks(2);
        EXPECT_FALSE(layer->nameDialog()->isShown());
        settle();
        EXPECT_TRUE(presetSets(from).empty());
    }

    // A dialog asked for slot 5, whose slot turns factory before the dialog
    // opens or before its answer is carried out: closed, nothing written.
    for (const int button : {PresetLayer::kStoreTag, PresetLayer::kRenameSlotTag, PresetLayer::kToSlotTag}) {
        SCOPED_TRACE(button);
        for (const bool dialogOpen : {false, true}) {
            selectSlot(5);
            const std::uint64_t from = sim.receivedCount();
            click(button);
            if (dialogOpen) {
                ticks(1);
                ASSERT_TRUE(layer->nameDialog()->isShown());
                layer->nameDialog()->getTextBox()->setString("Gig Night");
            }
            layer->deviceRows().select(79);
            if (dialogOpen)
                layer->nameDialog()->getOkButton()->sendActionsForControlEvents(CCControlEventTouchUpInside);
            ticks(3);
            EXPECT_FALSE(layer->nameDialog()->isShown()) << dialogOpen;
            EXPECT_EQ(PresetLayer::kIdle, layer->state()) << dialogOpen;
            settle();
            EXPECT_TRUE(presetSets(from).empty()) << dialogOpen;
        }
    }
}

// A report that the running preset is unchanged closes the recall message,
// and no other: an error shown meanwhile stays.
TEST_F(PresetScreen, UnchangedClosesOnlyTheRecallMessage)
{
    ASSERT_NE(nullptr, open()); // no file store: a transfer fails
    selectSlot(2);
    click(PresetLayer::kToFileTag);
    untilTransferred();
    const std::string error = message();
    ASSERT_EQ("Error downloading Rehearsal", error);
    ASSERT_TRUE(layer->messageBox()->isActive());
    sim.setValue(kPresets + "Changed", "Changed");
    ASSERT_TRUE(framesUntil([&] { return layer->edited(); }));
    sim.setValue(kPresets + "Changed", "Unchanged");
    ASSERT_TRUE(framesUntil([&] { return !layer->edited(); }));
    ticks(10); // past the message's fade
    EXPECT_TRUE(layer->messageBox()->isActive());
    EXPECT_EQ(error, message());

    // The recall message closes on it.
    sim.setValue(kPresets + "Changed", "Changed");
    ASSERT_TRUE(framesUntil([&] { return layer->edited(); }));
    selectSlot(1);
    click(PresetLayer::kRecallTag);
    ASSERT_EQ("Recall preset 01: Main Hall", message());
    sim.setValue(kPresets + "Changed", "Unchanged");
    ASSERT_TRUE(framesUntil([&] { return !layer->messageBox()->isActive(); }));
}

TEST_F(PresetScreen, StoreAndRenameWriteTheNameBeforeTheCommandOnlyForAValidName)
{
    ASSERT_NE(nullptr, open());
    struct Case {
        int button;
        const char* title;   // of the dialog
        const char* offered; // the dialog's first text
        const char* command; // the value written after the name
    };
    const Case cases[] = {
        {PresetLayer::kStoreTag, "Store preset 03", "Main Hall", "Store"}, // the running preset's name
        {PresetLayer::kRenameSlotTag, "Rename preset 03", "Old", "RenamePreset"},
    };
    sim.setValue(kPresets + "Name_3", "Old");
    for (const Case& c : cases) {
        selectSlot(3);
        click(c.button);
        ticks(1);
        ASSERT_TRUE(layer->nameDialog()->isShown()) << c.title;
        EXPECT_EQ(c.title, dialogTitle());
        EXPECT_EQ(c.offered, layer->nameDialog()->text());

        // An empty name, and one with a character a file name cannot hold,
        // keep the dialog open and send nothing.
        const std::uint64_t from = sim.receivedCount();
        answer("");
        answer("Gig: Night");
        EXPECT_TRUE(layer->nameDialog()->isShown());
        settle();
        EXPECT_TRUE(presetSets(from).empty()) << c.title;

        answer("Gig Night");
        EXPECT_FALSE(layer->nameDialog()->isShown());
        settle();
        const std::vector<std::string> expected = {setLine("Name_3", "$", "Gig Night"), setLine(c.command, "f", "3")};
        EXPECT_EQ(expected, presetSets(from)) << c.title;
        EXPECT_EQ("Gig Night", sim.value(kPresets + "Name_3"));
        ASSERT_TRUE(framesUntil([&] { return layer->deviceRows().presetDefinitionAt(2).name == "Gig Night"; }));
        sim.setValue(kPresets + "Name_3", "Old");
        // The next dialog offers the name the slot shows.
        ASSERT_TRUE(framesUntil([&] { return layer->deviceRows().presetDefinitionAt(2).name == "Old"; }));
    }

    // Cancel sends nothing.
    selectSlot(4);
    const std::uint64_t from = sim.receivedCount();
    click(PresetLayer::kRenameSlotTag);
    ticks(1);
    cancel();
    EXPECT_FALSE(layer->nameDialog()->isShown());
    settle();
    EXPECT_TRUE(presetSets(from).empty());
}

TEST_F(PresetScreen, RecallSendsTheSlotAndWaitsForTheUnit)
{
    ASSERT_NE(nullptr, open());
    selectSlot(2);
    const std::uint64_t from = sim.receivedCount();
    click(PresetLayer::kRecallTag);
    settle();
    EXPECT_EQ(std::vector<std::string>{setLine("Recall", "f", "2")}, presetSets(from));
    EXPECT_EQ("Recall preset 02: Rehearsal", message());
    EXPECT_TRUE(layer->messageBox()->isActive());
    EXPECT_TRUE(layer->messageBox()->isBlocking());

    sim.setValue(kPresets + "CurrentPreset", "2");
    ASSERT_TRUE(framesUntil([&] { return !layer->messageBox()->isActive(); }));
    EXPECT_EQ(1, layer->deviceRows().markedIndex());

    // Recalling the running preset after an edit: the unit's only answer is
    // the edit flag going off, which must free the screen as well.
    sim.setValue(kPresets + "Changed", "Changed");
    ASSERT_TRUE(framesUntil([&] { return layer->edited(); }));
    ticks(1);
    click(PresetLayer::kRecallTag);
    ASSERT_TRUE(framesUntil([&] { return layer->messageBox()->isActive(); }));
    sim.setValue(kPresets + "Changed", "Unchanged");
    ASSERT_TRUE(framesUntil([&] { return !layer->messageBox()->isActive(); }));
}

TEST_F(PresetScreen, FilesAreRenamedCopiedAndDeletedWithoutOverwritingAnother)
{
    ASSERT_NE(nullptr, open());
    for (const char* name : {"Live", "Theatre", "Church"})
        makePresetFile(name);
    layer->reloadFileList();
    EXPECT_EQ((std::vector<std::string>{"Church", "Live", "Theatre"}), fileRows());
    const Bytes theatre = readBytes(presetFile("Theatre"));

    // Rename onto an existing file: refused, both files as they were, the dialog stays.
    selectFile("Live");
    click(PresetLayer::kRenameFileTag);
    ticks(1);
    EXPECT_EQ("Rename preset ", dialogTitle());
    EXPECT_EQ("Live", layer->nameDialog()->text());
    answer("Theatre");
    EXPECT_TRUE(layer->nameDialog()->isShown());
    EXPECT_EQ("File \"Theatre\" already exists", message());
    EXPECT_EQ(theatre, readBytes(presetFile("Theatre")));
    EXPECT_TRUE(fs::exists(presetFile("Live")));
    // A free name: the file moves and the preset inside takes the name.
    answer("Open Air");
    EXPECT_FALSE(layer->nameDialog()->isShown());
    EXPECT_FALSE(fs::exists(presetFile("Live")));
    EXPECT_EQ("Open Air", sceneName(presetFile("Open Air")));
    EXPECT_EQ((std::vector<std::string>{"Church", "Open Air", "Theatre"}), fileRows());
    EXPECT_EQ(1, layer->fileRows().selectedIndex());

    // Copy offers the first free numbered name and keeps the source.
    click(PresetLayer::kCopyTag);
    ticks(1);
    EXPECT_EQ("Copy preset ", dialogTitle());
    EXPECT_EQ("Open Air 02", layer->nameDialog()->text());
    answer("Theatre");
    EXPECT_TRUE(layer->nameDialog()->isShown());
    EXPECT_EQ(theatre, readBytes(presetFile("Theatre")));
    answer("Open Air 02");
    EXPECT_EQ("Open Air 02", sceneName(presetFile("Open Air 02")));
    EXPECT_EQ("Open Air", sceneName(presetFile("Open Air")));
    EXPECT_EQ(afterName(presetFile("Open Air")), afterName(presetFile("Open Air 02")));
    EXPECT_EQ("Open Air 02", dynamic_cast<PresetDefinitionBase&>(layer->fileRows().definitionAt(
                                                                    static_cast<std::size_t>(layer->fileRows().selectedIndex())))
                                  .name);

    // Delete asks first; cancel keeps the file.
    selectFile("Church");
    click(PresetLayer::kDeleteTag);
    ticks(1);
    confirm(false);
    EXPECT_FALSE(layer->confirmDialog()->isShown());
    EXPECT_TRUE(fs::exists(presetFile("Church")));

    // Deleting a middle row keeps the index (the next file); the last row
    // selects the new last; the only file leaves nothing selected.
    struct Delete {
        const char* file;
        std::vector<std::string> left;
        int selected;
    };
    const Delete deletes[] = {
        {"Church", {"Open Air", "Open Air 02", "Theatre"}, 0},
        {"Theatre", {"Open Air", "Open Air 02"}, 1},
        {"Open Air", {"Open Air 02"}, 0},
        {"Open Air 02", {}, -1},
    };
    for (const Delete& d : deletes) {
        selectFile(d.file);
        click(PresetLayer::kDeleteTag);
        ticks(1);
        confirm(true);
        EXPECT_FALSE(fs::exists(presetFile(d.file))) << d.file;
        EXPECT_EQ(d.left, fileRows()) << d.file;
        EXPECT_EQ(d.selected, layer->fileRows().hasSelection() ? layer->fileRows().selectedIndex() : -1) << d.file;
    }
}

TEST_F(PresetScreen, PresetsTravelBetweenSlotsAndFilesAndNeverReplaceAFileUnasked)
{
    startFileStore();
    sim.setValue(kPresets + "Name_1", "Main:Hall"); // a name that is no file name as it stands
    ASSERT_NE(nullptr, open());
    // The unit's preset of slot 1, as the unit's own file.
    writeBytes(dir.file("unit/presets/Preset_1.preset"), Bytes());
    rewritePresetFile(dir.file("none"), "Main Hall", dir.file("unit/presets/Preset_1.preset"));
    const Bytes unitPreset = readBytes(dir.file("unit/presets/Preset_1.preset"));

    // Slot to file: the file, named without the colon, holds the unit's bytes
    // as they are and is selected.
    selectSlot(1);
    click(PresetLayer::kToFileTag);
    untilTransferred();
    ASSERT_TRUE(fs::exists(presetFile("MainHall")));
    EXPECT_EQ(unitPreset, readBytes(presetFile("MainHall")));
    EXPECT_EQ(std::vector<std::string>{"MainHall"}, fileRows());
    EXPECT_EQ(0, layer->fileRows().selectedIndex());

    // Again: the existing file stays; a free name is offered, and the copy
    // under it carries that name inside.
    rewritePresetFile(presetFile("MainHall"), "Kept by the user", presetFile("MainHall"));
    const Bytes usersFile = readBytes(presetFile("MainHall"));
    untilPressesTaken();
    click(PresetLayer::kToFileTag);
    ticks(1);
    ASSERT_TRUE(layer->nameDialog()->isShown());
    EXPECT_EQ("File exists, rename", dialogTitle());
    EXPECT_EQ("MainHall 02", layer->nameDialog()->text());
    answer("MainHall");
    EXPECT_TRUE(layer->nameDialog()->isShown());
    EXPECT_EQ("File \"MainHall\" already exists", message());
    answer("MainHall 02");
    untilTransferred();
    EXPECT_FALSE(layer->nameDialog()->isShown());
    EXPECT_EQ(usersFile, readBytes(presetFile("MainHall")));
    EXPECT_EQ("MainHall 02", sceneName(presetFile("MainHall 02")));
    EXPECT_EQ(afterName(dir.file("unit/presets/Preset_1.preset")), afterName(presetFile("MainHall 02")));

    // File to slot: the unit gets a copy named as the dialog says, then is
    // told to reload that slot; the user's file is not touched.
    selectSlot(5);
    selectFile("MainHall");
    std::uint64_t from = sim.receivedCount();
    click(PresetLayer::kToSlotTag);
    ticks(1);
    EXPECT_EQ("Overwrite preset 05", dialogTitle());
    EXPECT_EQ("MainHall", layer->nameDialog()->text());
    answer("Evening");
    untilTransferred();
    EXPECT_FALSE(layer->nameDialog()->isShown());
    ASSERT_TRUE(fs::exists(dir.file("unit/presets/Preset_5.preset")));
    EXPECT_EQ("Evening", sceneName(dir.file("unit/presets/Preset_5.preset")));
    EXPECT_EQ(afterName(presetFile("MainHall")), afterName(dir.file("unit/presets/Preset_5.preset")));
    EXPECT_EQ(usersFile, readBytes(presetFile("MainHall")));
    settle();
    EXPECT_EQ(std::vector<std::string>{setLine("ReloadPreset", "f", "5")}, presetSets(from));
    EXPECT_TRUE(fs::is_empty(dir.file("PresetsTemp")) || !fs::exists(dir.file("PresetsTemp")));

    // The unit's file store gone: nothing is reloaded, the user's file stays,
    // a failed download leaves no file behind.
    fileStore.reset();
    from = sim.receivedCount();
    click(PresetLayer::kToSlotTag);
    ticks(1);
    answer("Evening");
    untilTransferred();
    EXPECT_EQ("Error uploading Evening", message());
    EXPECT_EQ(usersFile, readBytes(presetFile("MainHall")));
    settle();
    EXPECT_TRUE(presetSets(from).empty());

    sim.setValue(kPresets + "Name_2", "Rehearsal");
    selectSlot(2);
    click(PresetLayer::kToFileTag);
    untilTransferred();
    EXPECT_EQ("Error downloading Rehearsal", message());
    EXPECT_FALSE(fs::exists(presetFile("Rehearsal")));
}

// A preset file's bytes: the properties block (stream version, string
// encoding 2, preset version 2), an empty header text, the name, number 1 and
// the entries given.
Bytes presetBytes(std::uint32_t streamVersion, const std::string& name, const Bytes& entries, std::uint32_t count)
{
    Bytes b;
    const auto u32 = [&b](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(static_cast<unsigned char>(v >> shift));
    };
    for (const std::uint32_t v : {1u, 3u, 0u, streamVersion, 1u, 2u, 10u, 2u})
        u32(v);
    u32(0);
    u32(static_cast<std::uint32_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    b.push_back(1);
    u32(count);
    b.insert(b.end(), entries.begin(), entries.end());
    return b;
}

TEST_F(PresetScreen, AFileTheReaderRefusesIsNotSentAndTheUserIsTold)
{
    startFileStore();
    ASSERT_NE(nullptr, open());
    const Bytes slot = presetBytes(9, "On the unit", {}, 0);
    writeBytes(dir.file("unit/presets/Preset_5.preset"), slot);
    // One entry: key (third, first, second), then a Long value.
    const Bytes entry = {0, 1, 2, 0, 0, 0, 3, 4, 0, 0, 0, 5};
    Bytes unknownType = entry;
    unknownType[7] = 0x50;
    const Bytes whole = presetBytes(9, "Fine", entry, 1);
    struct Case {
        const char* file;
        Bytes bytes;
    };
    const Case cases[] = {
        {"Version Ten", presetBytes(10, "Version Ten", entry, 1)},
        {"Unknown Type", presetBytes(9, "Unknown Type", unknownType, 1)},
        {"Cut Short", Bytes(whole.begin(), whole.begin() + 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeBytes(presetFile(c.file), c.bytes);
        layer->reloadFileList();
        selectSlot(5);
        selectFile(c.file);
        const std::uint64_t from = sim.receivedCount();
        click(PresetLayer::kToSlotTag);
        ticks(1);
        answer("Evening");
        untilTransferred();
        EXPECT_EQ(std::string("Error transferring ") + c.file, message());
        EXPECT_FALSE(layer->nameDialog()->isShown());
        EXPECT_EQ(slot, readBytes(dir.file("unit/presets/Preset_5.preset")));
        EXPECT_EQ(c.bytes, readBytes(presetFile(c.file)));
        settle();
        EXPECT_TRUE(presetSets(from).empty());
    }
    for (const std::string& line : readLines(dir.file("ftp.log")))
        EXPECT_NE(0u, line.rfind("STOR", 0)) << line;
    EXPECT_TRUE(!fs::exists(dir.file("PresetsTemp")) || fs::is_empty(dir.file("PresetsTemp")));
}

TEST_F(PresetScreen, AnUploadThatBreaksOffLeavesTheSlotAsItWasAndNoFrameWaits)
{
    // A stall, and a reply that never comes, end the transfer 2 s after they began.
    const StallLimits limits;
    startFileStore();
    ASSERT_NE(nullptr, open());
    const Bytes slot = presetBytes(9, "On the unit", {}, 0);
    writeBytes(dir.file("unit/presets/Preset_5.preset"), slot);
    makePresetFile("Evening");
    layer->reloadFileList();
    struct Case {
        const char* what;
        std::vector<std::string> faults;
    };
    const Case cases[] = {
        {"cut half-way, answered as complete", {"cut STOR 20"}},
        {"stalled half-way", {"stall STOR 20"}},
        {"the unit stops answering before the rename", {"hold RNFR"}},
        // The unit says it renamed, and the slot still holds its older preset.
        {"the rename answered, nothing renamed", {"pretend RNTO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFtpFaults(dir.file("ftp.faults"), c.faults);
        selectSlot(5);
        selectFile("Evening");
        const std::uint64_t from = sim.receivedCount();
        click(PresetLayer::kToSlotTag);
        ticks(1);
        answer("Evening");
        // Frames as the program runs them, each timed, until the transfer ends.
        std::chrono::steady_clock::duration longest{};
        bool buttonsOff = true;
        const auto start = std::chrono::steady_clock::now();
        while (layer->isTransferring() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            const auto before = std::chrono::steady_clock::now();
            SceneStage::tick();
            longest = std::max(longest, std::chrono::steady_clock::now() - before);
            buttonsOff = buttonsOff && (!layer->isTransferring() || !layer->button(PresetLayer::kToSlotTag)->isEnabled());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(layer->isTransferring());
        EXPECT_LT(longest, std::chrono::milliseconds(500));
        EXPECT_TRUE(buttonsOff);
        EXPECT_EQ("Error uploading Evening", message());
        EXPECT_EQ(slot, readBytes(dir.file("unit/presets/Preset_5.preset")));
        settle();
        EXPECT_TRUE(presetSets(from).empty());
    }
}

// The user leaves the screen, or the program ends, while the unit, which
// refused the rename, takes the preset under the slot's name (its older
// preset already overwritten): the transfer deletes the cut copy on its way
// out, within its bound. What a unit does not let it delete stays recorded,
// and the next preset upload to that unit deletes it first.
TEST_F(PresetScreen, AnUploadEndedFromOutsideLeavesNoCutPresetInTheSlot)
{
    using namespace std::chrono_literals;
    startFileStore();
    makePresetFile("Evening");
    const std::string slotFile = dir.file("unit/presets/Preset_5.preset");
    const std::vector<std::string> faults = {"refuse RNFR", "stall STOR 20 Preset_5.preset"};
    struct Case {
        const char* what;
        bool leave; // else the program ends
        std::string cleanUpFault;
        bool cleanedAtOnce;
    };
    const Case cases[] = {
        {"the user leaves the screen", true, "", true},
        {"the user leaves the screen, and the unit holds its deletes", true, "hold DELE", false},
        {"the program ends", false, "", true},
        {"the program ends, and the unit holds its deletes", false, "hold DELE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(slotFile, presetBytes(9, "On the unit", {}, 0));
        fs::remove(dir.file("unit/presets/Preset_6.preset"));
        writeFtpFaults(dir.file("ftp.faults"), faults);
        ASSERT_NE(nullptr, open());
        selectSlot(5);
        selectFile("Evening");
        const std::size_t logged = readLines(dir.file("ftp.log")).size();
        click(PresetLayer::kToSlotTag);
        ticks(1);
        answer("Evening");
        ASSERT_TRUE(framesUntil([&] {
            const std::vector<std::string> log = readLines(dir.file("ftp.log"));
            return std::find(log.begin() + static_cast<long>(logged), log.end(), "STOR Preset_5.preset") != log.end();
        }));
        std::vector<std::string> ending = faults;
        ending.push_back(c.cleanUpFault);
        writeFtpFaults(dir.file("ftp.faults"), ending);

        const auto start = std::chrono::steady_clock::now();
        if (c.leave) {
            stage->show(3);
        } else {
            EXPECT_TRUE(endWorkers(1500ms)); // shorter than the program's 3 s
            EXPECT_FALSE(layer->isTransferring());
        }
        // The clean-up's bound, the screen's teardown and the next one's making.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        EXPECT_EQ(!c.cleanedAtOnce, fs::exists(slotFile));
        EXPECT_EQ(!c.cleanedAtOnce, fs::exists(slotFile + ".kx9part"));

        // The next preset upload to the unit, into another slot.
        writeFtpFaults(dir.file("ftp.faults"), {});
        stage->show(3);
        ASSERT_NE(nullptr, open());
        selectSlot(6);
        selectFile("Evening");
        click(PresetLayer::kToSlotTag);
        ticks(1);
        answer("Night");
        untilTransferred();
        std::vector<std::string> onTheUnit;
        for (const auto& entry : fs::directory_iterator(dir.file("unit/presets")))
            onTheUnit.push_back(entry.path().filename().string());
        EXPECT_EQ(std::vector<std::string>{"Preset_6.preset"}, onTheUnit);
        stage->show(3);
    }
}

TEST_F(PresetScreen, SelectionsOutliveAVisitButNotANewLogin)
{
    ASSERT_NE(nullptr, open());
    makePresetFile("A");
    makePresetFile("B");
    selectSlot(12);
    selectFile("B");
    stage->show(3);
    EXPECT_EQ(11, PresetLayer::rememberedDeviceRow());
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(11, layer->deviceRows().selectedIndex());
    EXPECT_EQ(1, layer->fileRows().selectedIndex());

    stage->show(3);
    // A login again (as the discovery screen reports it): the rows are forgotten.
    scene->onDeviceConnected();
    SceneStage::tick();
    ASSERT_NE(nullptr, open());
    EXPECT_FALSE(layer->deviceRows().hasSelection());
    EXPECT_FALSE(layer->fileRows().hasSelection());
}

// A finger that bounces on the delete confirmation's OK: two presses 100 ms
// apart, early, midway and late in the screen's tick after the dialog shows.
// One file goes, the one selected, and the dialog closes.
TEST_F(PresetScreen, ADoubleTapOnTheDeleteConfirmationDeletesOneFile)
{
    ASSERT_NE(nullptr, open());
    const std::vector<std::string> files = {"Arena", "Church", "Club", "Hall", "Theatre"};
    for (const int frames : {1, 3, 5}) {
        SCOPED_TRACE(std::to_string(frames) + " frames after the dialog shows");
        for (const std::string& name : files)
            makePresetFile(name);
        layer->reloadFileList();
        layer->fileRows().select(1);
        ticks(1);
        click(PresetLayer::kDeleteTag);
        ASSERT_TRUE(shows(layer->confirmDialog()));
        SceneStage::tick(frames);
        doublePress([&] { clickOn(layer->confirmDialog()->getOkButton()); });
        ticks(3);
        EXPECT_FALSE(layer->confirmDialog()->isShown());
        EXPECT_EQ(PresetLayer::kIdle, layer->state());
        EXPECT_EQ((std::vector<std::string>{"Arena", "Club", "Hall", "Theatre"}), fileRows());
        for (const std::string& name : files) {
            EXPECT_EQ(name != "Church", fs::exists(presetFile(name))) << name;
            fs::remove(presetFile(name));
        }
    }
}

// Every other button and dialog of the screen, each pressed twice 100 ms
// apart (the button, then the answer of the dialog it opens): one action.
TEST_F(PresetScreen, ADoublePressOnAnyButtonOrDialogIsOneAction)
{
    startFileStore();
    ASSERT_NE(nullptr, open());
    makePresetFile("Live");
    layer->reloadFileList();
    writeBytes(dir.file("unit/presets/Preset_5.preset"), Bytes());
    rewritePresetFile(dir.file("none"), "On the unit", dir.file("unit/presets/Preset_5.preset"));
    using L = PresetLayer;
    enum Dialog { kNone, kName, kConfirm };
    struct Case {
        const char* what;
        int slot;
        const char* file; // selected, or none
        int button;
        Dialog dialog;
        const char* answer; // typed into the name dialog
        bool cancel;        // the dialog's Cancel pressed, else its OK
        std::vector<std::string> sets;  // of the preset store, as the unit receives them
        std::vector<std::string> files; // afterwards
        std::size_t stored, fetched;    // by the unit's file store
    };
    const std::vector<Case> cases = {
        {"Store", 5, nullptr, L::kStoreTag, kName, "Gig", false,
         {setLine("Name_5", "$", "Gig"), setLine("Store", "f", "5")}, {"Live"}, 0, 0},
        {"Rename of a slot", 5, nullptr, L::kRenameSlotTag, kName, "Gala", false,
         {setLine("Name_5", "$", "Gala"), setLine("RenamePreset", "f", "5")}, {"Live"}, 0, 0},
        {"Rename of a slot, cancelled", 5, nullptr, L::kRenameSlotTag, kName, "Other", true, {}, {"Live"}, 0, 0},
        {"< Transfer", 5, "Live", L::kToSlotTag, kName, "Evening", false, {setLine("ReloadPreset", "f", "5")},
         {"Live"}, 1, 0},
        {"Copy", 0, "Live", L::kCopyTag, kName, "Live 02", false, {}, {"Live", "Live 02"}, 0, 0},
        {"Rename of a file", 0, "Live 02", L::kRenameFileTag, kName, "Encore", false, {}, {"Encore", "Live"}, 0, 0},
        {"Delete, cancelled", 0, "Encore", L::kDeleteTag, kConfirm, nullptr, true, {}, {"Encore", "Live"}, 0, 0},
        {"Transfer >", 5, nullptr, L::kToFileTag, kNone, nullptr, false, {}, {"Encore", "Gala", "Live"}, 0, 1},
        {"Transfer > onto a file that exists", 5, nullptr, L::kToFileTag, kName, "Gala Two", false, {},
         {"Encore", "Gala", "Gala Two", "Live"}, 0, 1},
        {"Recall", 2, nullptr, L::kRecallTag, kNone, nullptr, false, {setLine("Recall", "f", "2")},
         {"Encore", "Gala", "Gala Two", "Live"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.slot != 0)
            selectSlot(c.slot);
        if (c.file != nullptr)
            selectFile(c.file);
        const std::uint64_t from = sim.receivedCount();
        const std::size_t stored = ftpCommands("STOR ");
        const std::size_t fetched = ftpCommands("RETR ");
        doublePress([&] { click(c.button); });
        if (c.dialog != kNone) {
            KX9Dialog* dialog = c.dialog == kName ? layer->nameDialog() : layer->confirmDialog();
            ASSERT_TRUE(shows(dialog));
            if (c.answer != nullptr)
                dialog->getTextBox()->setString(c.answer);
            doublePress([&] { clickOn(c.cancel ? dialog->getCancelButton() : dialog->getOkButton()); });
            ticks(3);
            EXPECT_FALSE(dialog->isShown());
        }
        untilTransferred();
        settle();
        EXPECT_EQ(c.sets, presetSets(from));
        EXPECT_EQ(c.files, fileRows());
        EXPECT_EQ(c.stored, ftpCommands("STOR ") - stored);
        EXPECT_EQ(c.fetched, ftpCommands("RETR ") - fetched);
        EXPECT_EQ(c.button == L::kRecallTag ? L::kWaitRecall : L::kIdle, layer->state());
    }
}

// A press counts only in the state that asks for it: the confirmation's OK
// while no confirmation waits deletes nothing, a button's event under a
// dialog opens nothing, and an answer meant for the other dialog is none.
TEST_F(PresetScreen, APressTheStateDoesNotAskForChangesNothing)
{
    ASSERT_NE(nullptr, open());
    makePresetFile("Live");
    layer->reloadFileList();
    selectFile("Live");
    selectSlot(5);
    using L = PresetLayer;
    const auto sender = [&](int tag) -> cocos2d::CCNode* {
        switch (tag) {
        case L::kConfirmOkTag:
            return layer->confirmDialog()->getOkButton();
        case L::kConfirmCancelTag:
            return layer->confirmDialog()->getCancelButton();
        case L::kNameOkTag:
            return layer->nameDialog()->getOkButton();
        case L::kNameCancelTag:
            return layer->nameDialog()->getCancelButton();
        default:
            return layer->button(tag);
        }
    };
    struct Case {
        const char* what;
        int opening; // the button that opens a dialog first; 0 for none
        int sent;
        int state;   // the state the screen is in and stays in
    };
    const Case cases[] = {
        {"the confirmation's OK with nothing asked", 0, L::kConfirmOkTag, L::kIdle},
        {"the name dialog's OK with nothing asked", 0, L::kNameOkTag, L::kIdle},
        {"Store under the confirmation", L::kDeleteTag, L::kStoreTag, L::kWaitDelete},
        {"the name dialog's OK under the confirmation", L::kDeleteTag, L::kNameOkTag, L::kWaitDelete},
        {"the confirmation's OK under the name dialog", L::kRenameFileTag, L::kConfirmOkTag, L::kWaitRenameFile},
        {"Delete under the name dialog", L::kRenameFileTag, L::kDeleteTag, L::kWaitRenameFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.opening != 0) {
            click(c.opening);
            ticks(1);
        }
        ASSERT_EQ(c.state, layer->state());
        const std::uint64_t from = sim.receivedCount();
        layer->onButton(sender(c.sent), CCControlEventTouchUpInside);
        EXPECT_EQ(c.state, layer->state());
        ticks(2);
        EXPECT_EQ(c.state, layer->state());
        EXPECT_TRUE(fs::exists(presetFile("Live")));
        EXPECT_EQ(c.opening == L::kRenameFileTag, layer->nameDialog()->isShown());
        EXPECT_EQ(c.opening == L::kDeleteTag, layer->confirmDialog()->isShown());
        settle();
        EXPECT_TRUE(presetSets(from).empty());
        if (c.opening != 0) {
            layer->onButton(sender(c.opening == L::kDeleteTag ? L::kConfirmCancelTag : L::kNameCancelTag),
                            CCControlEventTouchUpInside);
            ticks(2);
            ASSERT_EQ(L::kIdle, layer->state());
        }
    }
}

// A unit that never confirms a recall (it refused it, or it already runs
// that slot): the busy box, which holds every touch, ends at the bound with a
// message, and the menu bar answers again. The bound counts the frames'
// time, so the program's own 10 s are run here on the frames' clock.
TEST_F(PresetScreen, ARecallTheUnitNeverConfirmsEndsAtItsBound)
{
    ASSERT_NE(nullptr, open());
    selectSlot(2);
    click(PresetLayer::kRecallTag);
    ASSERT_EQ("Recall preset 02: Rehearsal", message());
    const int framesPerSecond = 30;
    SceneStage::tick(static_cast<int>(PresetLayer::kRecallBound * framesPerSecond) - 8);
    EXPECT_TRUE(layer->messageBox()->isBlocking());
    EXPECT_EQ("Recall preset 02: Rehearsal", message());
    clickHome();
    SceneStage::tick();
    ASSERT_EQ(6, scene->menuState()) << "the busy box holds the menu bar";

    SceneStage::tick(16);
    EXPECT_EQ(PresetLayer::kIdle, layer->state());
    EXPECT_EQ("The unit did not confirm the recall.", message());
    EXPECT_FALSE(layer->messageBox()->isBlocking());
    EXPECT_TRUE(showsMessage());
    EXPECT_TRUE(layer->button(PresetLayer::kRecallTag)->isEnabled());
    // A late word of the unit leaves the message.
    sim.setValue(kPresets + "CurrentPreset", "2");
    ASSERT_TRUE(framesUntil([&] { return layer->currentPreset() == 2; }));
    EXPECT_EQ("The unit did not confirm the recall.", message());
    EXPECT_TRUE(showsMessage());

    clickHome();
    SceneStage::tick();
    EXPECT_EQ(MainScene::kHomeScreen, scene->menuState());
    EXPECT_EQ(nullptr, dynamic_cast<PresetLayer*>(scene->currentLayer()));
}

// One slot whose name the unit holds back, on a first and a later visit: the
// computer's files are renamed, copied and deleted as ever; the unit's
// buttons wait, and a line says for how many of the slots' names, counting
// each slot once, until the last name comes.
TEST_F(PresetScreen, ANameThatDoesNotComeHoldsOnlyTheUnitsButtonsAndTheScreenSaysSo)
{
    const std::string held = kPresets + "Name_37";
    sim.setHeld(held, true);
    makePresetFile("Live");
    using L = PresetLayer;
    for (const char* visit : {"the first visit", "a later visit"}) {
        SCOPED_TRACE(visit);
        stage->show(6);
        layer = dynamic_cast<PresetLayer*>(scene->currentLayer());
        ASSERT_NE(nullptr, layer);
        ASSERT_TRUE(framesUntil([&] {
            return layer->namesReceived() == 99 && layer->currentPreset() == 1 && layer->isVisible();
        }));
        // A slot reporting again is still one slot.
        sim.setValue(kPresets + "Name_2", visit);
        ASSERT_TRUE(framesUntil([&] { return layer->deviceRows().presetDefinitionAt(1).name == visit; }));
        EXPECT_EQ(99, layer->namesReceived());
        ASSERT_NE(nullptr, layer->waitingLine());
        EXPECT_TRUE(layer->waitingLine()->isVisible());
        EXPECT_STREQ("Waiting for the unit's preset names: 99 of 100", layer->waitingLine()->getString());

        selectSlot(5);
        selectFile("Live");
        for (const int tag : {L::kRecallTag, L::kStoreTag, L::kRenameSlotTag, L::kToFileTag, L::kToSlotTag})
            EXPECT_FALSE(layer->button(tag)->isEnabled()) << tag;
        const std::uint64_t from = sim.receivedCount();
        click(L::kStoreTag);
        ticks(2);
        EXPECT_FALSE(layer->nameDialog()->isShown());

        // The files: a copy, renamed, then deleted.
        click(L::kCopyTag);
        ticks(1);
        answer("Copy");
        click(L::kRenameFileTag);
        ticks(1);
        answer("Encore");
        EXPECT_EQ((std::vector<std::string>{"Encore", "Live"}), fileRows());
        selectFile("Encore");
        click(L::kDeleteTag);
        ticks(1);
        confirm(true);
        EXPECT_EQ(std::vector<std::string>{"Live"}, fileRows());
        settle();
        EXPECT_TRUE(presetSets(from).empty());
        if (std::string(visit) == "the first visit")
            stage->show(MainScene::kHomeScreen);
    }

    sim.setHeld(held, false);
    ASSERT_TRUE(framesUntil([&] { return layer->namesReceived() == 100; }));
    ticks(1);
    EXPECT_FALSE(layer->waitingLine()->isVisible());
    for (const int tag : {L::kRecallTag, L::kStoreTag, L::kRenameSlotTag, L::kToFileTag, L::kToSlotTag})
        EXPECT_TRUE(layer->button(tag)->isEnabled()) << tag;
}

// "Transfer >" of a slot that holds no preset, or whose name leaves no file
// name, says so and does nothing else. The message stays to be read, and
// goes with the user's next action.
TEST_F(PresetScreen, TransferOfASlotWithoutAFileNameSaysWhyAndDoesNothing)
{
    ASSERT_NE(nullptr, open());
    sim.setValue(kPresets + "Name_4", "..");
    ASSERT_TRUE(framesUntil([&] { return layer->deviceRows().presetDefinitionAt(3).name == ".."; }));
    struct Case {
        int slot;
        const char* said;
    };
    const Case cases[] = {{3, "Preset 03 is empty"}, {4, "\"..\" cannot name a file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        selectSlot(c.slot);
        click(PresetLayer::kToFileTag);
        EXPECT_FALSE(layer->isTransferring());
        EXPECT_EQ(c.said, message());
        ticks(2); // 14 frames
        EXPECT_FALSE(layer->nameDialog()->isShown());
        EXPECT_EQ(PresetLayer::kIdle, layer->state());
        EXPECT_TRUE(fileRows().empty());

        SceneStage::tick(static_cast<int>(PresetLayer::kErrorShownFor * 30) - 14 - 4);
        EXPECT_TRUE(showsMessage()) << "still there to be read";
        EXPECT_EQ(240, layer->messageBox()->getOpacity());
    }
    SceneStage::tick(40);
    EXPECT_FALSE(showsMessage()) << "faded once read";

    // The user's next action ends it at once.
    makePresetFile("Live");
    selectFile("Live");
    click(PresetLayer::kToFileTag);
    ASSERT_TRUE(showsMessage());
    untilPressesTaken();
    ASSERT_TRUE(showsMessage());
    click(PresetLayer::kRenameFileTag);
    EXPECT_FALSE(showsMessage());
    ticks(1);
    cancel();
}

} // namespace
