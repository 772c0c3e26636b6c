#pragma once

// The main scene with the program's wizard screen, logged in to the simulated
// unit: screen 20 is a WizardLayer built from the shipped wizard panels, the
// library manager is the process-wide one and is busy as the scene sees it.

#include "tests/framework/HeadlessStage.h"
#include "tests/shell/UnitSimFixture.h"

#include "wizard/FTPFileManager.h"
#include "wizard/WizardLayer.h"

#include "screens/ControlLayer.h"
#include "shell/ValueWaiter.h"
#include "widgets/KX9ControlButton.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kx9test {

class WizardStage : public UnitOnSim {
protected:
    WizardStage() : UnitOnSim(services(), simOptions())
    {
        // As entering the discovery screen does in the program: the library's
        // roots are this test's folder and the program's resources.
        FTPFileManager::instance().initPaths();
    }
    ~WizardStage() override
    {
        std::error_code ignored;
        std::filesystem::remove(tablePath(), ignored);
        // The wizard screen is torn down as a switch does it, so that its
        // controls leave the process-wide map and its values their unit.
        stage->show(MainScene::kStartScreen);
        ValueWaiter::purgeFinished();
        stage.reset();
    }

    // The unit's own table, with output meters that read down to -120 dB as
    // a silent output does (the default table stops them at -60).
    static std::string tablePath()
    {
        return (std::filesystem::temp_directory_path() / ("kx9-wizard-" + std::to_string(::getpid()) + ".svtable"))
            .string();
    }
    static SimOptions simOptions()
    {
        std::ifstream in(SimUnit::defaultDataFile());
        std::ofstream out(tablePath());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(R"(\\Preset\OutputMeters\SV\)", 0) == 0) {
                const std::size_t min = line.find("min=-60 ");
                if (min != std::string::npos)
                    line.replace(min, 8, "min=-120 ");
            }
            out << line << '\n';
        }
        SimOptions o = options();
        o.dataFile = tablePath();
        return o;
    }

    static ShellServices services()
    {
        ShellServices s;
        s.createScreen = [](int state) -> ShellScreen* {
            return state == MainScene::kWizardScreen ? WizardLayer::create() : nullptr;
        };
        s.prepareLibrary = [] { FTPFileManager::instance().initPaths(); };
        s.libraryBusy = [] { return FTPFileManager::instance().isBusy(); };
        s.startFirmwareCheck = [] {};
        s.resetPresetSelection = [] {};
        return s;
    }

    // Logged in as the program is: the unit-level values bound, home shown.
    void login()
    {
        scene->onDeviceConnected();
        ASSERT_TRUE(framesUntil([&] { return scene->menuState() == 3; }));
        settle();
    }
    // The wizard page `page`, built, its first ticks run and ready for a press.
    void open(int page)
    {
        stage->show(MainScene::kWizardScreen, 0, page);
        ASSERT_NE(nullptr, wizard());
        ASSERT_EQ(page, wizard()->pageState());
        framesFor(std::chrono::milliseconds(50));
        ASSERT_TRUE(framesUntil([&] { return wizard() != nullptr && wizard()->takesPresses(); }));
    }
    // Frames until the page shown is `page`.
    bool pageShown(int page)
    {
        return framesUntil([&] { return wizard() != nullptr && wizard()->pageState() == page; });
    }
    WizardLayer* wizard() const { return dynamic_cast<WizardLayer*>(scene->currentLayer()); }

    template <class Node>
    static Node* control(const std::string& id)
    {
        const auto it = ControlLayer::controlsByName().find(id);
        return it != ControlLayer::controlsByName().end() ? dynamic_cast<Node*>(it->second) : nullptr;
    }
    // The middle of a node on the screen (points, y up).
    static cocos2d::CCPoint middleOf(cocos2d::CCNode* node)
    {
        const cocos2d::CCSize size = node->getContentSize();
        return node->convertToWorldSpace(cocos2d::CCPoint(size.width / 2.f, size.height / 2.f));
    }
    // A tap (press and release) at a point of the screen, as the window delivers it.
    static void tapAt(const cocos2d::CCPoint& p) { HeadlessStage::click(p.x, 768.f - p.y); }
    // A tap on the shown page's button, where it is drawn.
    static void tap(const std::string& id)
    {
        auto* button = control<KX9ControlButton>(id);
        ASSERT_NE(nullptr, button) << id;
        ASSERT_TRUE(button->isVisible()) << id;
        tapAt(middleOf(button));
    }
    // Two taps at the button's place, `gapFrames` frames of 1/30 s apart (the
    // frames take in what the unit has answered by then).
    static void doubleTap(const std::string& id, int gapFrames)
    {
        auto* button = control<KX9ControlButton>(id);
        ASSERT_NE(nullptr, button) << id;
        const cocos2d::CCPoint place = middleOf(button);
        tapAt(place);
        SceneStage::tick(gapFrames);
        tapAt(place);
    }
    // A touch-up on the shown page's button, as a person makes it: once the
    // page (and a library row's offers, for its action buttons) has stood
    // long enough to be read. False when the page has no such button shown.
    bool press(const std::string& id)
    {
        // A frame runs only where the page must still stand: a press made at
        // once stays at once.
        if (wizard() != nullptr && !wizard()->takesPresses())
            framesUntil([&] { return wizard() == nullptr || wizard()->takesPresses(); });
        if ((id == "Action1" || id == "Action2") && wizard() != nullptr && !wizard()->offersSettled())
            framesUntil([&] { return wizard()->offersSettled(); });
        auto* button = control<KX9ControlButton>(id);
        if (button == nullptr || !button->isVisible())
            return false;
        button->sendActionsForControlEvents(cocos2d::extension::CCControlEventTouchUpInside);
        return true;
    }
    // A touch-up on the button of that id whatever the page shows or how
    // long it has stood (the second press of a double press, which the
    // framework delivers to what was under the finger): false when no such
    // button exists.
    static bool touchUp(const std::string& id)
    {
        auto* button = control<KX9ControlButton>(id);
        if (button == nullptr)
            return false;
        button->sendActionsForControlEvents(cocos2d::extension::CCControlEventTouchUpInside);
        return true;
    }
};

} // namespace kx9test
