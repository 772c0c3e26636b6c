#pragma once

// The one scene of the program and its main loop. It owns the background, the
// menu bar and the screen shown, and its update, every 1/30 s, lets the
// device link dispatch what the units sent, releases finished value waits,
// sends the user back to discovery when the login is lost, handles the back
// and menu keys, switches screens and refreshes bound controls after a
// configuration change.
//
// Screens are chosen by number (the menu state, table in MainScene.cpp), with
// a variant (the menu sub-state) and, on the wizard screen, a page (the
// wizard sub-state). Anyone asks for a screen by writing the requested value;
// the switch happens in the next update, never inside the caller. The old
// screen is always unbound, torn down and removed before the new one is made.
//
// While a unit is connected the scene keeps the unit-level values bound
// (configuration string, wizard state, exit and event, current preset, its
// edited flag and name) and derives the topology that screens and graphs read.
//
// While a screen holds the user (lockMenuBar(true): the firmware update),
// nothing the user does leaves it: the menu bar, the back key and the menu
// key are refused, and requests for another screen wait until it lets go.
// Only a lost login still sends the user to discovery at once.
//
// The scene's end stops the workers of the layers above (ShellServices) and
// takes its screen down before anything they or the screen use is gone.
//
// Threads: main thread only, except requestRebootFromWorker.

#include "shell/ShellServices.h"
#include "widgets/AC2GuiSVString.h"
#include "widgets/AC2GuiSVUnits.h"

#include "Objects/KX9/DeviceConfig.h"
#include "device/NetPath.h"
#include "framework/CCScene.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Crossroads {
class ControllerManager;
}
class MenuBarLayer;
class ProcessingObject;
class ShellScreen;

class MainScene : public cocos2d::CCScene {
public:
    // Menu states.
    static constexpr int kStartScreen = 1;
    static constexpr int kDiscoveryScreen = 2;
    static constexpr int kHomeScreen = 3;
    static constexpr int kHelpScreen = 4;
    static constexpr int kGraphicEqScreen = 9;
    static constexpr int kWizardScreen = 20;
    // Wizard pages of the wizard screen's own (the unit's states are 1 to 101).
    static constexpr int kTuningsPage = 102;
    static constexpr int kWizardMenuPage = 103;
    static constexpr int kSetupMenuPage = 104;

    // What became of the last reboot the firmware worker handed over.
    enum class RebootOutcome {
        kNone,    // none handled since the last look
        kWritten, // "Yes" was written to the unit's "Reboot"
        kRefused, // the unit is no longer the one logged in: nothing written
    };

    // Made directly (not autoreleased) and kept for the program's life; it
    // becomes `instance`. A null manager means ControllerManager::instance;
    // its change callback is replaced by an empty one, so that the unit's
    // values reach callbacks only in the update's poll.
    explicit MainScene(ShellServices services = ShellServices(), Crossroads::ControllerManager* manager = nullptr);
    // The workers of the layers above are stopped first (ShellServices::
    // endWorkers), then the screen is unbound, torn down and removed; from
    // then on no worker reaches the scene.
    ~MainScene() override;
    MainScene(const MainScene&) = delete;
    MainScene& operator=(const MainScene&) = delete;

    // Null before the scene exists.
    static MainScene* instance();

    // The background image the scene draws first, below everything, for a
    // panel loader's device kind (a name for the resource search paths).
    static const char* backgroundImage(int deviceKind);

    void update(float dt) override;
    // The scheduled update: update with every exception dropped.
    void scheduledUpdate(float dt);

    // Requests for the next update.
    void setMenuState(int state) { requestedMenuState_ = state; }
    void setMenuSubState(int state) { requestedMenuSubState_ = state; }
    void setWizardSubState(int state) { requestedWizardSubState_ = state; }
    void setBackKeyPressed() { backKeyPressed_ = true; }
    void setMenuKeyPressed() { menuKeyPressed_ = true; }
    // On the help screen: back to the screen and wizard page help was opened from.
    void returnFromHelp();
    // Locks the menu bar, and the screen shown holds the user (see above);
    // holds until the next screen switch.
    void lockMenuBar(bool locked);

    // From any thread (the firmware service's upload worker, once the unit at
    // `node` has confirmed its new image): the next update writes "Yes" to that
    // unit's "Reboot" value and requests the start screen (which waits while
    // the screen holds the user), but only while `node` is still the current
    // unit and the login `login` (ControllerManager::loginNumber, read as the
    // upload began) is still in force: a unit lost meanwhile and logged in to
    // again is not rebooted by an upload of the earlier login. Otherwise it
    // writes nothing and says why on standard error. Either way the outcome
    // waits for takeRebootOutcome. Safe while the scene is being destroyed:
    // once its destructor has begun, the request goes nowhere.
    static void requestRebootFromWorker(const std::string& node, std::uint64_t login);
    // The outcome of the last reboot request handled since the last call
    // (kNone when there was none), forgotten once read.
    RebootOutcome takeRebootOutcome();
    // A request handed over that the next update has yet to handle.
    bool rebootRequestWaiting() const;

    int menuState() const { return menuState_; }
    int requestedMenuState() const { return requestedMenuState_; }
    int menuSubState() const { return menuSubState_; }
    int requestedMenuSubState() const { return requestedMenuSubState_; }
    int wizardSubState() const { return wizardSubState_; }
    int requestedWizardSubState() const { return requestedWizardSubState_; }
    int returnMenuState() const { return returnMenuState_; }
    int returnWizardSubState() const { return returnWizardSubState_; }
    ShellScreen* currentLayer() const { return currentLayer_; }
    // Whether the discovery screen last made was entered because the current
    // unit's login was lost (the connection check), not by the user's choice.
    bool discoveryAfterLostLink() const { return discoveryAfterLostLink_; }
    // What the screen shown when the login was lost said the loss left
    // undone (ShellScreen::lostLoginNote), for that discovery screen; empty
    // when nothing or when discovery was the user's choice.
    const std::string& lostLoginNote() const { return lostLoginNote_; }
    MenuBarLayer* menuBar() const { return menuBar_; }
    // What the scene reaches of the layers above the shell; screens use it too.
    const ShellServices& services() const { return services_; }
    Crossroads::ControllerManager* manager() const { return manager_; }

    // --- The unit-level values ---------------------------------------------
    // After a login, once the current unit is set: the firmware check when
    // "checkOnstart" is on, the preset screen's reset, the subscriptions, home.
    void onDeviceConnected();
    // Just before the discovery screen is made: releases the unit-level values.
    void onEnterDiscovery();
    // Binds each unit-level value not bound yet, then the menu bar's meters.
    void subscribeDevice();
    // Releases them all, resets topology and preset, unbinds the meters.
    void unsubscribeDevice();

    // The handlers of the unit-level values (called inside the poll).
    // A configuration string that does not parse throws AC2Exception before
    // anything changes.
    void onLoadedConfig(const std::string& text);
    void onWizardState(const std::string& text);
    void onWizardExit(const std::string& text);
    // The number as reported; the name of slot 1 to 100 is bound ("Name_<n>"),
    // no name for any other number.
    void onCurrentPreset(int number);
    void onPresetChanged(const std::string& text);
    // Kept to its first Utf8Text::kLongestShownText characters.
    void onPresetName(const std::string& text);

    // Writers of the wizard screen; nothing while the value is not bound.
    void setWizardState(const std::string& name);
    void wizardNext();
    void wizardPrevious();
    void wizardCancel();

    // The preset as the menu bar shows it: 1 to 100, else 0 and the empty name;
    // the indicator: 2 edited, 1 factory preset (76 to 100), 0 user preset.
    int currentPresetNumber() const;
    std::string currentPresetName() const;
    int presetIndicatorState() const;

    // Topology: 0 before the first configuration and after leaving the unit.
    // GEQ 1 stereo, 2 split; input 1 stereo, 2 mono; output 1 one band, 2 one
    // band + mono sub, 3 two bands, 4 two bands + mono sub, 5 three bands;
    // PEQ types 1 to 3, 0 when that output has no PEQ.
    int geqMode() const { return geqMode_; }
    int inputMode() const { return inputMode_; }
    int outputConfig() const { return outputConfig_; }
    int peqTypeHigh() const { return peqTypeHigh_; }
    int peqTypeMid() const { return peqTypeMid_; }
    int peqTypeLow() const { return peqTypeLow_; }
    const DeviceConfig& deviceConfig() const { return deviceConfig_; }
    const std::map<std::string, int>& wizardStateIds() const { return wizardStateIds_; }
    bool wizardExit() const { return wizardExit_; }
    int presetNumber() const { return presetNumber_; }
    bool presetEdited() const { return presetEdited_; }
    const std::string& presetName() const { return presetName_; }
    bool refreshRequested() const { return refreshRequested_; }
    bool isDeviceSubscribed() const { return loadedConfigValue_ != nullptr; }

    // The PEQ type of an output PEQ object: its "PEQType" 0 -> 2, 1 -> 3,
    // 2 -> 1, anything else 0; 0 without the object.
    static int outputPeqType(const ProcessingObject* object);

private:
    void fillWizardStateIds();
    void handleRebootRequest();
    // True when it found the login lost (and requested discovery).
    bool checkConnection();
    bool switchScreenIfRequested();
    void removeScreen(ShellScreen* screen);
    ShellScreen* createScreen(int menuState);
    void handleBackKey();
    bool menuBarLocked() const;
    void refreshMenuBar();

    ShellServices services_;
    Crossroads::ControllerManager* manager_;
    // The current unit's node for the connection check, rebuilt only when the
    // unit's address changes: the check runs every frame.
    bool checkedNodeSet_ = false;
    std::string checkedAddress_;
    Crossroads::NetPath checkedNode_{0};

    DeviceConfig deviceConfig_;
    int geqMode_ = 0;
    int inputMode_ = 0;
    int outputConfig_ = 0;
    int peqTypeHigh_ = 0;
    int peqTypeMid_ = 0;
    int peqTypeLow_ = 0;
    std::map<std::string, int> wizardStateIds_;
    MenuBarLayer* menuBar_ = nullptr;
    ShellScreen* currentLayer_ = nullptr;
    int returnMenuState_ = 0;
    int returnWizardSubState_ = 0;
    int menuState_ = 0;
    int requestedMenuState_ = 0;
    int wizardSubState_ = 0;
    int requestedWizardSubState_ = 0;
    int menuSubState_ = 0;
    int requestedMenuSubState_ = 0;
    bool backKeyPressed_ = false;
    bool menuKeyPressed_ = false;
    bool linkLost_ = false; // the connection check asked for discovery
    bool discoveryAfterLostLink_ = false;
    std::string lostLoginNote_;
    bool screenHeld_ = false; // lockMenuBar(true) until it is released or the screen switches
    bool libraryHeld_ = false; // the tunings page's job holds the bar

    std::unique_ptr<AC2GuiSVString> loadedConfigValue_;
    std::unique_ptr<AC2GuiSVString> wizardStateValue_;
    std::unique_ptr<AC2GuiSVString> wizardExitValue_;
    bool wizardExit_ = false;
    std::unique_ptr<AC2GuiSVString> wizardEventValue_;
    std::unique_ptr<AC2GuiSVUnits<int>> currentPresetValue_;
    int presetNumber_ = -1;
    std::unique_ptr<AC2GuiSVString> presetChangedValue_;
    bool presetEdited_ = false;
    std::unique_ptr<AC2GuiSVString> presetNameValue_;
    std::string presetName_;
    bool refreshRequested_ = false;

    // The unit and the login whose reboot the firmware worker asked for,
    // taken by the update; guarded by a lock of the process's, which the
    // destructor takes to let go of `instance`.
    struct RebootRequest {
        std::string node;
        std::uint64_t login = 0;
    };
    std::optional<RebootRequest> rebootRequest_;
    RebootOutcome rebootOutcome_ = RebootOutcome::kNone;
};
