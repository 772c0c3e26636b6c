#pragma once

// Screen 2: finds the units on the local network, adds a unit by its address
// when discovery cannot see it, and logs in. It has no panel file: its grid
// of unit buttons, the "Manual Entry" button, the message box and the
// password and address dialogs are made in code. A state machine ticks every
// 0.5 s (states below); a successful login makes the chosen unit the current
// unit and hands over to MainScene::onDeviceConnected, which opens home.
//
// States: -2 waiting for a first unit, -1 settling (five ticks), 0 choosing,
// 1 connect requested, 2 login started, 3 polling the login (at most five
// times), 4 password needed, 5 waiting for a password, 6 logged in, 7 reading
// the identity of a unit entered by hand, 8 connected, 9 connection failed,
// 10 password failed, 11 password cancelled, 12 address entry, 13 waiting
// for an address, 14 address confirmed, 15 address entry closed, 16 done.
//
// A login shows "Connecting" (and, with a typed password, "Attempting
// login") until it ends; one that ends without a unit, failed, cancelled or
// abandoned for "Manual Entry", leaves no unit chosen.
//
// Back on the screen, the units known from earlier visits (listed then or
// entered by hand) are listed at once, none of them chosen (entering the
// screen left every unit), and take a touch while the list settles; when
// the main scene came here because the current unit's login was lost, the
// screen says so until the user acts, with what the loss left undone (the
// lost screen's note, MainScene::lostLoginNote) on a line of its own.
//
// Discovery queries the subnet broadcast address of every adapter that the
// adapter source lists; the source is the computer's adapters unless a test
// installs another (which must list loopback addresses only).
//
// Threads: main thread only (the discovery's own thread only reads its
// broadcast list, under the list's lock).

#include "screens/ControlLayer.h"
#include "widgets/DeviceDefinition.h"

#include "device/NetPath.h"
#include "platform/NetworkAdapter.h"

#include <memory>
#include <string>
#include <vector>

namespace Crossroads {
class ControllerManager;
class CrossroadsConsoleDiscovery;
} // namespace Crossroads
namespace cocos2d {
class CCLabelBMFont;
}
class AC2GuiAttribute;
class AC2GuiControl;
class KX9ControlButton;
class KX9Dialog;
class KX9MessageBox;
class TableDataSource;

class DiscoLayer : public ControlLayer {
public:
    enum State {
        kWaitingForUnit = -2,
        kSettling = -1,
        kChoosing = 0,
        kConnectRequested = 1,
        kLoginStarted = 2,
        kPollingLogin = 3,
        kPasswordNeeded = 4,
        kWaitingForPassword = 5,
        kLoggedIn = 6,
        kReadingIdentity = 7,
        kConnected = 8,
        kConnectionFailed = 9,
        kPasswordFailed = 10,
        kPasswordCancelled = 11,
        kAddressEntry = 12,
        kWaitingForAddress = 13,
        kAddressConfirmed = 14,
        kAddressEntryClosed = 15,
        kDone = 16,
    };
    enum Tag {
        kManualEntryTag = 1,
        kUnitButtonTag = 1000, // + row
        kPasswordOkTag = 2000,
        kPasswordCancelTag = 2001,
        kPasswordEnterTag = 2002,
        kAddressOkTag = 3000,
        kAddressCancelTag = 3001,
        kAddressEnterTag = 3002,
    };
    static constexpr const char* kUserName = "administrator";
    static constexpr const char* kDefaultPassword = "lanternquiver";
    static constexpr const char* kUnitClassName = "ktzTessalineKX9";
    static constexpr const char* kLinkLostMessage = "Connection Lost";
    static constexpr int kLoginPolls = 5;
    static constexpr int kIdentityTicks = 20;
    static constexpr int kSettleTicks = 4;
    static constexpr float kTickInterval = 0.5f;

    static DiscoLayer* create();
    DiscoLayer();
    ~DiscoLayer() override;

    // The units the grid shows (its selection is the unit being logged in
    // to) and the units entered by hand; both kept for the program's life.
    static TableDataSource& deviceList();
    static std::vector<DeviceDefinition>& manualDevices();
    // Where the adapters come from; an empty source puts back the computer's.
    static void setAdapterSource(Platform::AdapterSource source);

    const char* title() override;
    const char* panelName() override;
    void buildControls() override;
    void onExitScreen() override;
    // One step of the state machine.
    void update(float dt) override;

    // Every button and dialog of the screen, told apart by tag.
    void onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event);
    // Rebuilds the broadcast list and merges the manual and discovered units.
    void populateDevices();
    void updateBroadcastAddresses();
    // A unit entered by hand reports its name or its software version.
    void onIdentityValue(const std::string& value, AC2GuiControl* control);

    int state() const { return state_; }
    KX9ControlButton* manualEntryButton() const { return manualEntryButton_; }
    KX9Dialog* passwordDialog() const { return passwordDialog_; }
    KX9Dialog* addressDialog() const { return addressDialog_; }
    KX9MessageBox* messageBox() const { return messageBox_; }
    // The line under "Connection Lost" that says what the loss left undone.
    cocos2d::CCLabelBMFont* lostLoginNoteLabel() const { return lostLoginNote_; }
    const Crossroads::NetPath& loginPath() const { return loginPath_; }
    const DeviceDefinition& chosenDevice() const { return chosenDevice_; }
    Crossroads::CrossroadsConsoleDiscovery* discovery() const { return discovery_; }
    // The unit buttons shown, in row order.
    std::vector<KX9ControlButton*> unitButtons();

private:
    void showKnownUnits();
    void showGrid();
    void makeUnitButtons();
    void makeUnitButton(std::size_t row, const cocos2d::CCPoint& position);
    void dismissLinkLost();
    // A login ends without a unit (failed, cancelled or abandoned): no tile
    // stays chosen, and the password dialog goes.
    void endLogin();
    void pollLogin();
    void readIdentity();
    void bindIdentity(const std::string& address);
    void confirmAddress();
    void message(const char* text, int flags = 0);

    Crossroads::ControllerManager* manager_;
    int state_ = kWaitingForUnit;
    int settleTicks_ = kSettleTicks;
    Crossroads::CrossroadsConsoleDiscovery* discovery_ = nullptr; // owned by the manager
    KX9ControlButton* manualEntryButton_ = nullptr;               // children
    KX9Dialog* passwordDialog_ = nullptr;
    KX9Dialog* addressDialog_ = nullptr;
    KX9MessageBox* messageBox_ = nullptr;
    cocos2d::CCLabelBMFont* lostLoginNote_ = nullptr;
    Crossroads::NetPath loginPath_;
    bool useDefaultPassword_ = false;
    int loginPollsLeft_ = 0;
    DeviceDefinition chosenDevice_;
    std::unique_ptr<AC2GuiAttribute> versionControl_;
    std::unique_ptr<AC2GuiAttribute> nameControl_;
    int identityTicksLeft_ = 0;
    bool versionReceived_ = false;
    bool nameReceived_ = false;
    bool linkLostShown_ = false; // the message box says the login was lost
};
