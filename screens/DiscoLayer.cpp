/*
 * Runs the discovery and login screen as a state machine: each tick performs the step for the
 * current state, and button handlers mostly just set the state that the next tick acts on. While
 * no login is under way, ticks merge the units entered by hand with the discovered ones into a
 * static list, and the tiles are rebuilt from it. A tile's tag encodes its row, so tiles and list
 * must stay in step; the list is therefore not replaced during a login. A login takes the selected
 * row through connecting, polling and, for a unit entered by hand, reading its identity, before
 * the main scene takes over.
 */
#include "screens/DiscoLayer.h"

#include "shell/MainScene.h"
#include "shell/PanelLoader.h"
#include "widgets/AC2GuiAttribute.h"
#include "widgets/KX9Colours.h"
#include "widgets/KX9ControlButton.h"
#include "widgets/KX9Dialog.h"
#include "widgets/KX9MessageBox.h"
#include "widgets/MakeButton.h"
#include "widgets/MakeControl.h"
#include "widgets/TableDataSource.h"
#include "widgets/Utf8Text.h"

#include "device/AC2Exception.h"
#include "device/ControllerManager.h"
#include "device/CrossroadsConsoleDiscovery.h"
#include "framework/CCDirector.h"
#include "framework/CCEGLView.h"
#include "framework/CCLabelBMFont.h"
#include "framework/CCLayerColor.h"
#include "framework/CCScale9Sprite.h"
#include "platform/NetworkAdapters.h"
#include "platform/SubnetBroadcast.h"

#include <algorithm>
#include <mutex>

using cocos2d::CCPoint;

namespace {

// Above the message box at 1000 and its note at 1001, so a message shown during password or
// address entry stays beneath the dialog.
constexpr int kDialogZ = 2147483646;
constexpr int kMessageZ = 1000;
// The note under "Connection Lost", from the message box's middle.
constexpr float kNoteBelowMessage = 40.f;
const char* const kUnitFont = "Fonts/HelMid15pt.fnt";
// "Connecting" and "Attempting login": kept, busy, until the login ends.
constexpr int kLoginMessageFlags = KX9MessageBox::kPersistent | KX9MessageBox::kBusy;

// Starts out empty, which makes updateBroadcastAddresses ask the platform for its adapters.
Platform::AdapterSource& adapterSource()
{
    static Platform::AdapterSource source;
    return source;
}

// The grid of unit buttons: its area and its columns and rows by layout.
struct Grid {
    // The centre values give the middle of the area. Their offsets leave 20 at each side, 50 below
    // and 180 above: a view 1024 x 768 gives an area 984 x 538 centred on (512, 319), from y 50 to
    // y 588.
    float width, height, centreX, centreY;
    int columns, rows;

    static Grid ofView()
    {
        const cocos2d::CCSize view = cocos2d::CCEGLView::sharedOpenGLView()->getDesignResolutionSize();
        const bool tablet = PanelLoader::instance()->deviceKind() == PanelLoader::kTablet;
        return Grid{view.width - 40.f, view.height - 230.f, view.width / 2.f, (view.height - 130.f) / 2.f,
                    tablet ? 4 : 5, tablet ? 4 : 3};
    }
    float columnWidth() const { return width / static_cast<float>(columns); }
    // One row more than is shown, which leaves half a row free above and below the tiles. With a
    // height of 538 and three rows, a row is 134.5 high.
    float rowHeight() const { return height / static_cast<float>(rows + 1); }
};

} // namespace

// Static, so the list outlives the screen and showKnownUnits can start the next visit from it. A
// row's index here is also the offset of its tile's tag from kUnitButtonTag.
TableDataSource& DiscoLayer::deviceList()
{
    static TableDataSource list;
    return list;
}

std::vector<DeviceDefinition>& DiscoLayer::manualDevices()
{
    static std::vector<DeviceDefinition> devices;
    return devices;
}

// Takes effect at the next populateDevices, which asks the source afresh each time.
void DiscoLayer::setAdapterSource(Platform::AdapterSource source)
{
    adapterSource() = std::move(source);
}

DiscoLayer* DiscoLayer::create()
{
    return cocos2d::ccCreate<DiscoLayer>([](DiscoLayer* layer) { return layer->init(); });
}

DiscoLayer::DiscoLayer() : manager_(Crossroads::ControllerManager::instance()) {}

DiscoLayer::~DiscoLayer()
{
    // A screen dropped without being torn down leaves no discovery running.
    if (discovery_ != nullptr)
        manager_->removeDiscovery(discovery_);
}

const char* DiscoLayer::title()
{
    return "Device Discovery";
}

const char* DiscoLayer::panelName()
{
    return "";
}

void DiscoLayer::buildControls()
{
    cocos2d::CCDirector::sharedDirector()->setDisplayStats(false);
    const cocos2d::CCSize view = cocos2d::CCEGLView::sharedOpenGLView()->getDesignResolutionSize();
    const Grid grid = Grid::ofView();

    if (cocos2d::CCLabelBMFont* heading = cocos2d::CCLabelBMFont::create(title(), "Fonts/HelNeueBold30.fnt")) {
        heading->setAnchorPoint(CCPoint(0.f, 1.f));
        heading->setPosition(CCPoint(20.f, view.height - 90.f));
        addChild(heading);
    }
    if (cocos2d::CCLayerColor* backdrop =
            cocos2d::CCLayerColor::create(cocos2d::ccc4(0, 0, 0, 255), grid.width, grid.height)) {
        backdrop->setColor(kTableHeaderColor);
        backdrop->setOpacity(100);
        // A layer is placed by its lower-left corner.
        backdrop->setPosition(CCPoint(grid.centreX - grid.width / 2.f, grid.centreY - grid.height / 2.f));
        addChild(backdrop);
    }
    manualEntryButton_ = makeControlButton(this, "Manual Entry", view.width - 20.f, view.height - 90.f,
                                           cccontrol_selector(DiscoLayer::onButton), this, kManualEntryTag, 160.f, 0,
                                           false);
    if (manualEntryButton_ != nullptr)
        manualEntryButton_->setAnchorPoint(CCPoint(1.f, 1.f));

    // Made before both dialogs, because each of them is handed this box with setMessageBox.
    messageBox_ = KX9MessageBox::create("", nullptr);
    if (messageBox_ != nullptr) {
        messageBox_->setPosition(CCPoint(grid.centreX, grid.centreY));
        addChild(messageBox_, kMessageZ);
    }
    lostLoginNote_ = cocos2d::CCLabelBMFont::create("", kUnitFont);
    if (lostLoginNote_ != nullptr) {
        // Inside the message box, under its text.
        lostLoginNote_->setPosition(CCPoint(grid.centreX, grid.centreY - kNoteBelowMessage));
        lostLoginNote_->setVisible(false);
        addChild(lostLoginNote_, kMessageZ + 1);
    }
    addressDialog_ = KX9Dialog::create(this, CCPoint(view.width / 2.f, 500.f), cccontrol_selector(DiscoLayer::onButton),
                                       kAddressOkTag, kAddressCancelTag, kAddressEnterTag,
                                       "Enter manual device IP address", "IP Address", 7, kDialogZ);
    if (addressDialog_ != nullptr) {
        addressDialog_->setMessageBox(messageBox_);
        addChild(addressDialog_, kDialogZ);
    }
    passwordDialog_ = KX9Dialog::create(this, CCPoint(view.width / 2.f, 500.f),
                                        cccontrol_selector(DiscoLayer::onButton), kPasswordOkTag, kPasswordCancelTag,
                                        kPasswordEnterTag, "Enter password to login", "Password", 1, kDialogZ);
    if (passwordDialog_ != nullptr) {
        passwordDialog_->setMessageBox(messageBox_);
        passwordDialog_->setPasswordMode(true);
        addChild(passwordDialog_, kDialogZ);
    }

    auto discovery = std::make_unique<Crossroads::CrossroadsConsoleDiscovery>(manager_);
    // The plain pointer is taken before the move, which leaves the unique_ptr empty. The manager
    // owns the discovery from then on, and this pointer serves to reach its broadcast list and to
    // remove it.
    discovery_ = discovery.get();
    manager_->addDiscovery(std::move(discovery));
    // Entering the screen leaves every unit, the one connected before too.
    manager_->stopAll();
    manager_->startDiscovery("");

    // Must come after the message box is made and before the first tick: with known units it moves
    // the state straight to settling, so the "Searching for devices" message of the waiting state
    // does not cover their tiles or replace "Connection Lost".
    showKnownUnits();
    const MainScene* scene = MainScene::instance();
    if (scene != nullptr && scene->discoveryAfterLostLink()) {
        // Kept until the user acts: the screen was not the user's choice.
        message(kLinkLostMessage, KX9MessageBox::kPersistent);
        // Set after message(), which clears this flag and hides the note for every text it shows.
        // The note is made visible below for the same reason.
        linkLostShown_ = true;
        if (lostLoginNote_ != nullptr && !scene->lostLoginNote().empty()) {
            lostLoginNote_->setString(scene->lostLoginNote().c_str());
            lostLoginNote_->setVisible(true);
        }
    }

    schedule(schedule_selector(ControlLayer::scheduledUpdate), kTickInterval);
}

// The units of the last visit and those entered by hand are listed in the
// first frame, rather than after the settling ticks: discovery has just
// started again and needs seconds to answer, and a unit entered by hand never
// does. None is chosen, as no unit is connected any more. The list then
// settles as on a first visit, while its buttons already take a touch.
void DiscoLayer::showKnownUnits()
{
    TableDataSource& list = deviceList();
    // The selection is dropped before the rows are copied, so the copies do not bring back the
    // choice of the last visit.
    list.clearSelection();
    std::vector<std::unique_ptr<DeviceDefinition>> known;
    for (std::size_t j = 0; j < list.size(); ++j)
        known.push_back(std::make_unique<DeviceDefinition>(list.deviceDefinitionAt(j)));
    // Units entered by hand are added only where no listed row has their address. Two listed units
    // and two manual ones, one of them at a listed address, give three rows.
    for (const DeviceDefinition& manual : manualDevices()) {
        const bool listed = std::any_of(known.begin(), known.end(), [&](const std::unique_ptr<DeviceDefinition>& row) {
            return row->sameAddress(manual);
        });
        if (!listed)
            known.push_back(std::make_unique<DeviceDefinition>(manual));
    }
    if (known.empty())
        return;
    list.replaceDeviceDefinitions(std::move(known));
    // Settling ends in kChoosing, whose first tick replaces these rows with what discovery has
    // found by then plus the manual units. A unit known only from an earlier discovery drops out
    // there if it has not answered.
    state_ = kSettling;
    makeUnitButtons();
}

// Hides the box only while it holds the lost link message, so another text, such as the one of a
// login under way, stays up.
void DiscoLayer::dismissLinkLost()
{
    if (linkLostShown_ && messageBox_ != nullptr)
        messageBox_->hide(false);
    linkLostShown_ = false;
    if (lostLoginNote_ != nullptr)
        lostLoginNote_->setVisible(false);
}

void DiscoLayer::onExitScreen()
{
    if (discovery_ != nullptr) {
        // The manager held the last reference: this stops the discovery's thread.
        manager_->removeDiscovery(discovery_);
        // Cleared so that the destructor does not remove the discovery a second time through a
        // pointer to a destroyed object.
        discovery_ = nullptr;
    }
    // The callback of both controls captures this screen, so they are dropped when it is left.
    versionControl_.reset();
    nameControl_.reset();
}

// Clears the choice in both places that hold it, the tiles and the list. The caller sets the next
// state.
void DiscoLayer::endLogin()
{
    for (KX9ControlButton* tile : unitButtons())
        tile->setSelected(false);
    deviceList().clearSelection();
    if (passwordDialog_ != nullptr && passwordDialog_->isShown())
        passwordDialog_->show(false, nullptr, nullptr);
}

// Any new text replaces the lost link notice, so its flag and note go first. Were the flag left
// set, showGrid would never hide the new message.
void DiscoLayer::message(const char* text, int flags)
{
    linkLostShown_ = false;
    if (lostLoginNote_ != nullptr)
        lostLoginNote_->setVisible(false);
    if (messageBox_ != nullptr)
        messageBox_->showMessage(text, flags);
}

void DiscoLayer::update(float dt)
{
    (void)dt;
    // One state is handled per tick, so a state set here acts half a second later. A tap on a unit
    // that never answers shows "Connecting" at the first tick, starts the login at the second,
    // polls on the third to seventh, gives up at the eighth and shows "Connection Failed" at the
    // ninth, about 4.5 s after the tap.
    switch (state_) {
    case kWaitingForUnit:
        populateDevices();
        message("Searching for devices", KX9MessageBox::kPersistent | KX9MessageBox::kBusy |
                                               KX9MessageBox::kTransparent);
        break;
    case kSettling:
        populateDevices();
        // Compares before it counts down: starting from 4, the test sees 4, 3, 2, 1 and 0, so the
        // fifth tick opens the choice.
        if (settleTicks_-- == 0)
            state_ = kChoosing;
        break;
    case kChoosing:
        showGrid();
        break;
    case kConnectRequested:
        // The login's feedback stays until the login ends: the unit's
        // screens, a password dialog, or a failure's own message replaces it.
        message("Connecting", kLoginMessageFlags);
        // Each new login tries the default password first. An earlier login may have left this
        // false, and its typed password would then be used for another unit.
        useDefaultPassword_ = true;
        state_ = kLoginStarted;
        break;
    case kLoginStarted: {
        // The typed text is read a few lines below, after this closes the dialog, so closing must
        // keep it.
        if (passwordDialog_ != nullptr)
            passwordDialog_->show(false, nullptr, nullptr);
        loginPath_ = Crossroads::NetPath(0);
        // Addresses are kept without the two leading backslashes that populateDevices cuts off;
        // the path needs them back.
        loginPath_.parse("\\\\" + deviceList().selectedDeviceDefinition().address, true);
        std::string password = kDefaultPassword;
        if (!useDefaultPassword_) {
            password = passwordDialog_ != nullptr ? passwordDialog_->text() : std::string();
            message("Attempting login", kLoginMessageFlags);
        }
        // Reaches a link left by an earlier attempt; a new link starts with
        // the same default credentials.
        manager_->setCredentials(loginPath_, kUserName, password);
        manager_->addDevice(loginPath_);
        loginPollsLeft_ = kLoginPolls;
        state_ = kPollingLogin;
        break;
    }
    case kPollingLogin:
        pollLogin();
        break;
    case kPasswordNeeded:
        if (passwordDialog_ != nullptr)
            passwordDialog_->show(true, nullptr, nullptr);
        state_ = kWaitingForPassword;
        break;
    // A tick does nothing here: the dialog states are left through onButton, and after kDone the
    // main scene has taken over.
    case kWaitingForPassword:
    case kWaitingForAddress:
    case kDone:
        break;
    case kLoggedIn: {
        chosenDevice_.clear();
        // A copy, so the identity values that arrive later change this record and not the row in
        // the list.
        chosenDevice_ = deviceList().selectedDeviceDefinition();
        // A discovered unit already brought its name and version along. One entered by hand has
        // neither, so both are read from the unit before it becomes current.
        if (chosenDevice_.kind == DeviceDefinition::kEnteredByHand) {
            // The flags, the countdown and the state are set before the binding, so that a value
            // or failure reported while binding is not overwritten.
            versionReceived_ = nameReceived_ = false;
            identityTicksLeft_ = kIdentityTicks;
            state_ = kReadingIdentity;
            bindIdentity(chosenDevice_.address);
        } else {
            state_ = kConnected;
        }
        break;
    }
    case kReadingIdentity:
        readIdentity();
        break;
    case kConnected:
        setCurrentDevice(chosenDevice_);
        // Set before the hand-over, so this screen changes nothing of its own once the main scene
        // has been told.
        state_ = kDone;
        if (auto* scene = dynamic_cast<MainScene*>(getParent()))
            scene->onDeviceConnected();
        break;
    case kConnectionFailed:
        endLogin();
        message("Connection Failed");
        state_ = kChoosing;
        break;
    // The selection stays, unlike after a failed connection: another typed password restarts at
    // kLoginStarted, which reads the selected unit again.
    case kPasswordFailed:
        if (passwordDialog_ != nullptr)
            passwordDialog_->show(true, "", nullptr);
        message("Password Failed");
        state_ = kWaitingForPassword;
        break;
    case kPasswordCancelled:
        endLogin();
        state_ = kChoosing;
        break;
    case kAddressEntry:
        if (addressDialog_ != nullptr)
            addressDialog_->show(true, nullptr, nullptr);
        state_ = kWaitingForAddress;
        break;
    case kAddressConfirmed:
        confirmAddress();
        break;
    case kAddressEntryClosed:
        if (addressDialog_ != nullptr)
            addressDialog_->show(false, nullptr, nullptr);
        state_ = kChoosing;
        break;
    default:
        throw AC2::AC2Exception("Discovery layer: unknown state");
    }
}

// Looks at the link once per tick. With five polls, five ticks read the device state and the sixth
// falls through to the verdict, three seconds after the login started.
void DiscoLayer::pollLogin()
{
    if (loginPollsLeft_-- > 0) {
        switch (manager_->deviceState(loginPath_)) {
        case 0:
            state_ = kLoggedIn;
            break;
        case 1:
            break;
        case 2:
            // A refused typed password is polled on until the polls are used up.
            if (useDefaultPassword_) {
                // The default password was refused, so the user is asked. With the flag off, the
                // next kLoginStarted takes the dialog's text, and a further refusal no longer
                // reopens the dialog from here.
                useDefaultPassword_ = false;
                state_ = kPasswordNeeded;
            }
            break;
        default:
            throw AC2::AC2Exception("Unknown connection type when logging in to device");
        }
        return;
    }
    // The flag tells which attempt ran out. With the default password still in use the unit
    // neither accepted nor refused, so the connection failed; after a typed password the result
    // counts as a password failure, whatever the last poll said.
    state_ = useDefaultPassword_ ? kConnectionFailed : kPasswordFailed;
}

void DiscoLayer::bindIdentity(const std::string& address)
{
    versionControl_.reset();
    nameControl_.reset();
    // Serves both attributes; onIdentityValue tells them apart by the last part of the control's
    // path.
    const auto callback = [this](std::string value, AC2GuiControl* control) { onIdentityValue(value, control); };
    const auto attribute = [&](const char* name) {
        Crossroads::NetPath path(0);
        path.setNode(address).withVirtualDevice("Node").withAttribute(name);
        auto control = makeControl<AC2GuiAttribute>(manager_, path, callback);
        control->getControlSV()->requestPlainValue();
        return control;
    };
    versionControl_ = attribute("Software_Version");
    nameControl_ = attribute("Instance_Name");
}

void DiscoLayer::readIdentity()
{
    // Twenty ticks give the unit ten seconds. The values are checked before the countdown, so a
    // pair complete by the last tick still connects.
    --identityTicksLeft_;
    if (versionReceived_ && nameReceived_)
        state_ = kConnected;
    else if (identityTicksLeft_ <= 0)
        state_ = kConnectionFailed;
}

// The two values may come in either order; each sets its own flag and readIdentity waits for both.
// A missing control leaves the name empty and so ends, like an unknown name, in a failed
// connection.
void DiscoLayer::onIdentityValue(const std::string& value, AC2GuiControl* control)
{
    const std::string name = control != nullptr && control->getControlSV() != nullptr
                                 ? control->getControlSV()->lastPathComponent()
                                 : std::string();
    // Kept as every text from the unit is on its way to the screen: the unit
    // facts show them on every later visit.
    if (name == "Software_Version") {
        chosenDevice_.softwareVersion = Utf8Text::bounded(value);
        versionReceived_ = true;
    } else if (name == "Instance_Name") {
        chosenDevice_.instanceName = Utf8Text::bounded(value);
        nameReceived_ = true;
    } else {
        state_ = kConnectionFailed;
    }
}

// An invalid entry is cleared and asked for again. A valid one is stored once, however often it is
// entered, and is not selected: the user still has to tap its tile, which appears when the grid is
// next rebuilt.
void DiscoLayer::confirmAddress()
{
    if (addressDialog_ == nullptr) {
        state_ = kChoosing;
        return;
    }
    if (!addressDialog_->isInputValid()) {
        addressDialog_->clearText();
        state_ = kWaitingForAddress; // the dialog stays open
        return;
    }
    const DeviceDefinition entered(DeviceDefinition::kEnteredByHand, "", addressDialog_->text(),
                                   DeviceDefinition::kNoMac, "");
    std::vector<DeviceDefinition>& manual = manualDevices();
    if (std::find(manual.begin(), manual.end(), entered) == manual.end())
        manual.push_back(entered);
    addressDialog_->clearText();
    state_ = kAddressEntryClosed;
}

void DiscoLayer::updateBroadcastAddresses()
{
    if (discovery_ == nullptr)
        return;
    const Platform::AdapterSource& source = adapterSource();
    // The adapters are listed before the lock is taken, so the discovery thread does not wait for
    // the system's answer. As this runs with every populateDevices, an adapter plugged in while
    // units are being listed is queried from the next tick on.
    const std::vector<Platform::NetworkAdapter> adapters =
        source ? source() : Platform::NetworkAdapters::list();
    std::lock_guard<std::recursive_mutex> lock(discovery_->addressMutex());
    std::vector<boost::asio::ip::address_v4>& addresses = discovery_->broadcastAddresses();
    addresses = Platform::subnetBroadcasts(adapters);
}

void DiscoLayer::populateDevices()
{
    updateBroadcastAddresses();
    std::vector<std::unique_ptr<DeviceDefinition>> merged;
    // Manual units go first, which fixes their place in the grid. With A and B entered by hand and
    // B and C discovered, the rows are A, B, C, and B carries the name and version that discovery
    // reported.
    for (const DeviceDefinition& manual : manualDevices())
        merged.push_back(std::make_unique<DeviceDefinition>(manual));

    Crossroads::ControllerManager::DiscoveredMap discovered;
    // Works on a copy of the manager's map, so the loop does not walk the map that the manager
    // itself keeps.
    manager_->copyDiscoveredDevices(discovered);
    for (const auto& [node, unit] : discovered) {
        if (unit.className != kUnitClassName)
            continue;
        const std::string address = node.toString(false, true).substr(2); // without the leading backslashes
        const DeviceDefinition record(DeviceDefinition::kDiscovered, unit.instanceName, address,
                                      DeviceDefinition::kNoMac, unit.softwareVersion);
        // A unit entered by hand that answers discovery takes the place of its row.
        const auto same = std::find_if(merged.begin(), merged.end(),
                                       [&](const std::unique_ptr<DeviceDefinition>& row) { return row->address == address; });
        if (same != merged.end())
            **same = record;
        else
            merged.push_back(std::make_unique<DeviceDefinition>(record));
    }

    // The merged rows reach the shared list only in kChoosing. In the waiting state they merely
    // show that there is something to list, and a single unit entered by hand is enough. Calling
    // this in any state but these three throws.
    switch (state_) {
    case kWaitingForUnit:
        if (!merged.empty())
            state_ = kSettling;
        break;
    case kSettling:
        break; // nothing is shown while the list settles
    case kChoosing:
        deviceList().replaceDeviceDefinitions(std::move(merged));
        break;
    default:
        throw AC2::AC2Exception("Discovery layer: unexpected state while populating devices");
    }
}

void DiscoLayer::showGrid()
{
    // The old tiles are removed by the old row count, before populateDevices replaces the list.
    // Counting afterwards would leave tiles behind when the list got shorter.
    const std::size_t before = deviceList().size();
    for (std::size_t j = 0; j < before; ++j)
        removeChildByTag(kUnitButtonTag + static_cast<int>(j), true);
    populateDevices();
    makeUnitButtons();

    if (deviceList().size() == 0 && manualDevices().empty())
        message("Searching for devices", KX9MessageBox::kPersistent | KX9MessageBox::kBusy |
                                             KX9MessageBox::kTransparent);
    else if (messageBox_ != nullptr && !linkLostShown_)
        messageBox_->hide(true);
}

void DiscoLayer::makeUnitButtons()
{
    const Grid grid = Grid::ofView();
    const float x0 = grid.columnWidth() / 2.f + 20.f;
    // The block of rows is centred on the area: with three rows 134.5 high, their middles lie
    // 134.5 above the centre, on it and 134.5 below.
    CCPoint position(x0, grid.centreY + (static_cast<float>(grid.rows) / 2.f - 0.5f) * grid.rowHeight());
    // 16 tiles on a tablet, 15 otherwise. Units beyond that stay in the list but get no tile.
    const std::size_t cells = static_cast<std::size_t>(grid.columns * grid.rows);
    for (std::size_t j = 0; j < deviceList().size() && j < cells; ++j) {
        makeUnitButton(j, position);
        // The last column sends the next tile to the start of the row below: with five columns, j
        // = 4 gives 5 % 5 = 0.
        if ((j + 1) % static_cast<std::size_t>(grid.columns) != 0) {
            position.x += grid.columnWidth();
        } else {
            position.x = x0;
            position.y -= grid.rowHeight();
        }
    }
}

void DiscoLayer::makeUnitButton(std::size_t row, const CCPoint& position)
{
    const DeviceDefinition& unit = deviceList().deviceDefinitionAt(row);
    auto* background = cocos2d::extension::CCScale9Sprite::create("Common/ButtonTransparent.png");
    KX9ControlButton* button = background ? KX9ControlButton::createWithBackground(background) : nullptr;
    if (button == nullptr)
        return;
    if (auto* picture = cocos2d::extension::CCScale9Sprite::create("Common/KX9_DiscoveryDevice.png")) {
        picture->setAnchorPoint(CCPoint(0.5f, 0.f));
        picture->setPosition(CCPoint(100.f, 55.f));
        button->addChild(picture, 1);
    }
    const std::string name = unit.kind == DeviceDefinition::kEnteredByHand ? "(manual)" : unit.instanceName;
    // Holds pointers, so the local name has to live until the labels are made.
    const std::pair<const std::string*, float> lines[] = {{&name, 40.f}, {&unit.address, 20.f}};
    for (const auto& [text, y] : lines) {
        if (auto* label = cocos2d::CCLabelBMFont::create(text->c_str(), kUnitFont)) {
            label->setAnchorPoint(CCPoint(0.5f, 0.5f));
            label->setPosition(CCPoint(100.f, y));
            button->addChild(label, 1);
        }
    }
    for (auto state : {cocos2d::extension::CCControlStateHighlighted, cocos2d::extension::CCControlStateSelected}) {
        // A sprite of its own for each state, since a node cannot be added to a parent twice.
        if (auto* lit = cocos2d::extension::CCScale9Sprite::create("Common/ButtonOn.png"))
            button->setBackgroundSpriteForState(lit, state);
    }
    // Acts on touch down, because showGrid replaces the tiles every half second and a release
    // could come after the touched tile is gone.
    button->addTargetWithActionForControlEvents(this, cccontrol_selector(DiscoLayer::onButton),
                                                cocos2d::extension::CCControlEventTouchDown);
    button->setPreferredSize(cocos2d::CCSize(200.f, 80.f));
    button->setSelected(unit.selected);
    button->setPosition(position);
    addChild(button, 0, kUnitButtonTag + static_cast<int>(row));
}

// Rows without a tile, such as those past the last cell of the grid, are skipped, so an index into
// the result need not be a row in general.
std::vector<KX9ControlButton*> DiscoLayer::unitButtons()
{
    std::vector<KX9ControlButton*> buttons;
    for (std::size_t j = 0; j < deviceList().size(); ++j) {
        if (auto* button = dynamic_cast<KX9ControlButton*>(getChildByTag(kUnitButtonTag + static_cast<int>(j))))
            buttons.push_back(button);
    }
    return buttons;
}

void DiscoLayer::onButton(cocos2d::CCObject* sender, cocos2d::extension::CCControlEvent event)
{
    (void)event;
    auto* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (node == nullptr)
        return;
    const int tag = node->getTag();
    switch (tag) {
    case kManualEntryTag:
        dismissLinkLost();
        // The range runs from the request to the failed password and so covers each step of a
        // login, including the wait for a password. Setting the state below drops whatever step
        // was pending.
        if (state_ >= kConnectRequested && state_ <= kPasswordFailed)
            endLogin(); // abandoned
        state_ = kAddressEntry;
        return;
    case kPasswordOkTag:
    case kPasswordEnterTag:
        // Enters after kConnectRequested, which would switch back to the default password and
        // ignore the typed one.
        state_ = kLoginStarted;
        return;
    case kPasswordCancelTag:
        state_ = kPasswordCancelled;
        return;
    case kAddressOkTag:
    case kAddressEnterTag:
        state_ = kAddressConfirmed;
        return;
    case kAddressCancelTag:
        state_ = kAddressEntryClosed;
        return;
    default:
        break;
    }
    // Tag 1003 is row 3. A tag below 1000 gives a negative row, which is refused below along with
    // rows past the end of the list.
    const int row = tag - kUnitButtonTag;
    // While the list settles only known units have buttons: they count.
    if ((state_ != kChoosing && state_ != kSettling) || row < 0 ||
        static_cast<std::size_t>(row) >= deviceList().size())
        return;
    TableDataSource& list = deviceList();
    // The old tile is found through the list's selection, so it has to be unlit before select()
    // moves that selection to the new row.
    if (list.hasSelection()) {
        if (auto* previous = dynamic_cast<KX9ControlButton*>(getChildByTag(kUnitButtonTag + list.selectedIndex())))
            previous->setSelected(false);
    }
    list.select(row);
    if (auto* button = dynamic_cast<KX9ControlButton*>(node))
        button->setSelected(true);
    state_ = kConnectRequested;
}
