#include "shell/MainScene.h"

#include "shell/MenuBarLayer.h"
#include "shell/PanelLoader.h"
#include "shell/SceneShellContext.h"
#include "shell/ShellScreen.h"
#include "shell/SwallowExceptions.h"
#include "shell/ValueWaiter.h"
#include "widgets/ControlRegistry.h"
#include "widgets/DeviceDefinition.h"
#include "widgets/MakeControl.h"
#include "widgets/Utf8Text.h"

#include "device/AC2Exception.h"
#include "device/ControllerManager.h"
#include "framework/CCDirector.h"
#include "framework/CCSprite.h"
#include "framework/CCUserDefault.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <iterator>
#include <mutex>
#include <utility>

using Crossroads::NetPath;

// Menu state -> screen (made by the layers above the shell, ShellServices):
//  1 start, 2 discovery and login, 3 home, 4 help, 5 utilities, 6 presets,
//  7 input/output meters, 8 room EQ, 9 graphic EQ, 10 Howl Guard, 11 analyser,
//  12 signal generator, 13 subharmonic synth, 14 compressor, 15 input delay,
//  16 crossover, 17 output PEQ, 18 output limiter, 19 output delay, 20 wizard.
// Any other number shows no screen.

namespace {

std::atomic<MainScene*> g_instance{nullptr};
// Held by a worker while it hands a reboot request to the scene, and by the
// scene's destructor while it lets go of g_instance: no worker reaches a
// scene that is being destroyed. Trivially destructible, so still usable by a
// worker while the process's statics go.
std::mutex g_handoverMutex;

// The unit's wizard states in the order of their page numbers, from 1.
const char* const kWizardStates[] = {
    "PromptRunAutoEQWizard", "StartAutoEQ", "ExitAutoEQ", "PromptAutoEQChoice", "RunningAutoEQ",
    "RunningLevelAssist", "PromptAutoEQMeasurements", "MicPosition1", "SetChirpLevel", "SetChirpLevelNoMic",
    "SetChirpLevelClip", "SetChirpLevelSignalNotHeard", "SetChirpLevelHighNoise", "SetChirpLevelTooMuchNoise",
    "SetChirpLevelSignalNotEnough", "GetReference", "GetReferenceNoMic", "GetReferenceClip",
    "GetReferenceSignalNotHeard", "GetReferenceHighNoise", "GetReferenceTooMuchNoise",
    "GetReferenceSignalNotEnough", "GetReferenceAdjust", "MatchReference", "MatchReferenceNoMic",
    "MatchReferenceClip", "MatchReferenceSignalNotHeard", "MatchReferenceHighNoise", "MatchReferenceTooMuchNoise",
    "MatchReferenceSignalNotEnough", "MatchReferenceAdjust", "LevelAssistComplete", "AutoEQPlaceMic",
    "AutoEQMeasuring", "AutoEQMeasuringNoMic", "AutoEQMeasuringClip", "AutoEQMeasuringSignalNotHeard",
    "AutoEQMeasuringHighNoise", "AutoEQMeasuringTooMuchNoise", "AutoEQMeasuringSignalNotEnough",
    "AutoEQMeasuringLeftNotDetected", "AutoEQMeasuringRightNotDetected", "AutoEQCalculation", "AutoEQResult",
    "AutoEQComplete", "PromptRtaMic", "StartSetupWizard", "StartFromWhat", "ConfirmStartNew",
    "ConfirmCurrentSettings", "StartInput", "SelectInput", "StartGEQ", "SelectGEQ", "StartCompressor",
    "SelectCompressor", "StartSpeaker", "SelectMainSpeaker", "SelectMainSpeakerMode", "PromptUsingSubs",
    "SelectSubSpeaker", "SelectSubSpeakerMode", "SelectHighAmplifier", "PoweredHighAmplifier",
    "SelectHighAmplifierSensitivity", "SelectHighAmplifierLevel", "SelectHighAmplifierMaxAnalogInputOlvex",
    "SelectHighAmplifierSensitivityOlvex", "SelectMidAmplifier", "SelectMidAmplifierSensitivity",
    "SelectMidAmplifierLevel", "SelectMidAmplifierMaxAnalogInputOlvex", "SelectMidAmplifierSensitivityOlvex",
    "SelectLowAmplifier", "PoweredLowAmplifier", "SelectLowAmplifierSensitivity", "SelectLowAmplifierLevel",
    "SelectLowAmplifierMaxAnalogInputOlvex", "SelectLowAmplifierSensitivityOlvex", "SelectLowAmpBridgeMode",
    "SelectHighAmplifierInfoOlvex", "SelectMidAmplifierInfoOlvex", "SelectLowAmplifierInfoOlvex",
    "SpeakerComplete", "PromptApplySetup", "SetupApply", "SetupComplete", "DisplayError", "StartHWL",
    "HWLConnectMic", "GainDown", "HWLGatesOff", "PromptDefaultFilters", "SetFilters", "SetType", "GainUp",
    "PromptHWLDone", "GainStop", "GainPerformance", "HWLResult", "HWLComplete",
};
static_assert(std::size(kWizardStates) == 101, "the unit has 101 wizard states");

// States that end a wizard: the wizard screen goes back to its menu.
const char* const kWizardEndStates[] = {"QueryStoreAsPreset", "StorePreset", "WizardComplete"};

// The set-up wizard's states, after which "Inactive" shows the set-up menu.
constexpr int kFirstSetupState = 47;
constexpr int kLastSetupState = 88;
constexpr int kFirstFactoryPreset = 76;
constexpr int kLastPreset = 100;

bool isOutputScreen(int menuState)
{
    return menuState >= 16 && menuState <= 19; // crossover, output PEQ, limiter, delay
}

NetPath unitPath(const char* virtualDevice, const char* object, const std::string& stateVariable)
{
    NetPath path(0);
    path.setNode(currentNodePath()).withVirtualDevice(virtualDevice).withObject(object).withStateVariable(
        stateVariable);
    return path;
}

void report(const char* what, const std::exception& e)
{
    std::fprintf(stderr, "MainScene: %s: %s\n", what, e.what());
}

} // namespace

MainScene::MainScene(ShellServices services, Crossroads::ControllerManager* manager)
    : services_(std::move(services)),
      manager_(manager != nullptr ? manager : Crossroads::ControllerManager::instance())
{
    g_instance.store(this);
    setShellContext(&SceneShellContext::shared());
    if (!CCScene::init())
        return;

    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    const cocos2d::CCSize visible = director->getVisibleSize();
    const int deviceKind = PanelLoader::instance()->deviceKind();
    const bool tablet = deviceKind == PanelLoader::kTablet;
    if (cocos2d::CCSprite* background = cocos2d::CCSprite::create(
            backgroundImage(deviceKind), cocos2d::CCRect(0.f, 0.f, visible.width, visible.height))) {
        background->setScaleX(visible.width / (tablet ? 1024.f : 480.f));
        background->setAnchorPoint(cocos2d::CCPoint(0.f, 0.f));
        background->setPosition(cocos2d::CCPoint(0.f, 0.f));
        addChild(background, 1000);
    }

    menuBar_ = MenuBarLayer::create();
    if (menuBar_ != nullptr)
        addChild(menuBar_, 4000);

    schedule(schedule_selector(MainScene::scheduledUpdate), 1.f / 30.f);
    fillWizardStateIds();

    manager_->setChangeCallback([] {});
}

MainScene::~MainScene()
{
    // Nothing a worker calls may go while it runs: the workers first, then
    // the screen (with whatever it runs itself), while the scene still stands.
    if (services_.endWorkers && !services_.endWorkers())
        std::fprintf(stderr, "MainScene: a worker did not end in time; the scene goes without it\n");
    if (ShellScreen* screen = currentLayer_) {
        currentLayer_ = nullptr;
        removeScreen(screen);
    }
    MainScene* self = this;
    bool wasInstance = false;
    {
        const std::lock_guard<std::mutex> lock(g_handoverMutex);
        wasInstance = g_instance.compare_exchange_strong(self, nullptr);
    }
    if (wasInstance)
        setShellContext(nullptr);
}

MainScene* MainScene::instance()
{
    return g_instance.load();
}

const char* MainScene::backgroundImage(int deviceKind)
{
    return deviceKind == PanelLoader::kTablet ? "MainScene/BG.png" : "MainScene/BG_mobile.png";
}

void MainScene::fillWizardStateIds()
{
    int id = 1;
    for (const char* name : kWizardStates)
        wizardStateIds_[name] = id++;
    for (const char* name : kWizardEndStates)
        wizardStateIds_[name] = 0;
}

void MainScene::scheduledUpdate(float dt)
{
    swallowExceptions([&] { update(dt); });
}

void MainScene::requestRebootFromWorker(const std::string& node, std::uint64_t login)
{
    const std::lock_guard<std::mutex> lock(g_handoverMutex);
    if (MainScene* scene = g_instance.load())
        scene->rebootRequest_ = RebootRequest{node, login};
}

MainScene::RebootOutcome MainScene::takeRebootOutcome()
{
    const std::lock_guard<std::mutex> lock(g_handoverMutex);
    return std::exchange(rebootOutcome_, RebootOutcome::kNone);
}

bool MainScene::rebootRequestWaiting() const
{
    const std::lock_guard<std::mutex> lock(g_handoverMutex);
    return rebootRequest_.has_value();
}

void MainScene::returnFromHelp()
{
    if (menuState_ != kHelpScreen)
        return;
    requestedMenuState_ = returnMenuState_;
    requestedWizardSubState_ = returnWizardSubState_;
}

void MainScene::lockMenuBar(bool locked)
{
    screenHeld_ = locked;
    if (menuBar_ != nullptr)
        menuBar_->setLocked(locked);
}

bool MainScene::menuBarLocked() const
{
    return menuBar_ != nullptr && menuBar_->isLocked();
}

void MainScene::refreshMenuBar()
{
    if (menuBar_ != nullptr)
        menuBar_->refresh();
}

void MainScene::update(float dt)
{
    (void)dt;
    manager_->poll();
    ValueWaiter::purgeFinished();
    handleRebootRequest();
    const bool loginLost = checkConnection();

    // While the tunings page runs a library job, only the page's own cancel
    // ends it (the page pumps the job): the bar is locked and takes no
    // press, nor do the keys, and other requests wait. Once the job has
    // ended or been cancelled, the bar answers again.
    const bool libraryHolds = menuState_ == kWizardScreen && wizardSubState_ == kTuningsPage &&
                              services_.libraryBusy && services_.libraryBusy();
    if (libraryHolds != libraryHeld_) {
        libraryHeld_ = libraryHolds;
        if (menuBar_ != nullptr)
            menuBar_->setLocked(libraryHolds || screenHeld_);
    }
    if (libraryHolds) {
        menuKeyPressed_ = false;
        backKeyPressed_ = false;
        return;
    }

    // Refused while the bar is locked, as the back key and the bar are.
    if (menuKeyPressed_ && menuState_ > kDiscoveryScreen && !menuBarLocked())
        requestedMenuState_ = kHomeScreen;
    menuKeyPressed_ = false;

    if (currentLayer_ != nullptr)
        currentLayer_->setTouchEnabled(true);

    // A screen that holds the user gives way only to a lost login; other
    // requests wait until it lets go.
    const bool switched = (!screenHeld_ || loginLost) && switchScreenIfRequested();
    handleBackKey();

    if (refreshRequested_) {
        AC2GuiControl::controlRegistry().forEach([](AC2GuiControl* control) { control->refresh(true); });
        if (menuBar_ != nullptr)
            menuBar_->rebindMeters();
        refreshRequested_ = false;
    }
    if (switched)
        refreshMenuBar();
}

void MainScene::handleRebootRequest()
{
    std::optional<RebootRequest> request;
    {
        const std::lock_guard<std::mutex> lock(g_handoverMutex);
        request.swap(rebootRequest_);
    }
    if (!request)
        return;
    const std::string& node = request->node;
    const auto decided = [this](RebootOutcome outcome) {
        const std::lock_guard<std::mutex> lock(g_handoverMutex);
        rebootOutcome_ = outcome;
    };
    // Only the unit that received the image may be rebooted, and only in the
    // login the upload served: after a long upload the user may have gone on
    // to another unit, or lost this one and logged in to it again (and works
    // on it, unaware of the update that ended unseen).
    NetPath unit(0);
    unit.setNode(node);
    if (node.empty() || node != currentNodePath() || !manager_->isLoggedIn(unit) ||
        manager_->deviceState(unit) != 0 || request->login == 0 || manager_->loginNumber(unit) != request->login) {
        std::fprintf(stderr, "Firmware update: the unit %s that received the new firmware is no longer the one "
                             "logged in, or was logged in to again since the upload began; it is not asked to "
                             "reboot\n",
                     node.c_str());
        decided(RebootOutcome::kRefused);
        return;
    }
    NetPath path(0);
    path.setNode(node).withVirtualDevice("Node").withStateVariable("Reboot");
    manager_->connectSV(path, 0, 129)->set(Crossroads::SV_ASPECT_STRING, AC2::ZolValue(std::string("Yes")));
    decided(RebootOutcome::kWritten);
    // A screen that holds the user (the update's) shows the outcome first;
    // the start screen follows once it lets go.
    setMenuState(kStartScreen);
}

bool MainScene::checkConnection()
{
    if (menuState_ <= kDiscoveryScreen)
        return false;
    std::string address = currentNodePath();
    if (!checkedNodeSet_ || address != checkedAddress_) {
        checkedNodeSet_ = true;
        checkedNode_ = NetPath(0);
        checkedNode_.setNode(address);
        checkedAddress_ = std::move(address);
    }
    if (manager_->isLoggedIn(checkedNode_) && manager_->deviceState(checkedNode_) == 0)
        return false;
    requestedMenuState_ = kDiscoveryScreen;
    // Asked of the screen shown when the loss is first seen, before it goes.
    if (!linkLost_)
        lostLoginNote_ = currentLayer_ != nullptr ? currentLayer_->lostLoginNote() : std::string();
    linkLost_ = true;
    return true;
}

bool MainScene::switchScreenIfRequested()
{
    if (requestedMenuState_ == menuState_ && requestedMenuSubState_ == menuSubState_ &&
        !(menuState_ == kWizardScreen && requestedWizardSubState_ != wizardSubState_))
        return false;

    const int previous = menuState_;
    ShellScreen* old = currentLayer_;
    currentLayer_ = nullptr;
    menuState_ = 0;
    if (old != nullptr)
        removeScreen(old);

    const int wanted = requestedMenuState_;
    // A login still lost after a switch elsewhere is noticed again next frame.
    discoveryAfterLostLink_ = wanted == kDiscoveryScreen && linkLost_;
    if (!discoveryAfterLostLink_)
        lostLoginNote_.clear();
    linkLost_ = false;
    if (wanted == kDiscoveryScreen) {
        if (services_.prepareLibrary)
            services_.prepareLibrary();
        onEnterDiscovery();
    }
    if (wanted == kHelpScreen && previous != kHelpScreen) {
        returnMenuState_ = previous;
        returnWizardSubState_ = wizardSubState_;
    }
    ShellScreen* screen = createScreen(wanted);
    if (wanted == kWizardScreen && requestedWizardSubState_ == 0)
        requestedWizardSubState_ = wizardSubState_ = kWizardMenuPage;

    menuState_ = wanted;
    menuSubState_ = requestedMenuSubState_;
    bool lock = false;
    if (menuState_ != kWizardScreen) {
        wizardSubState_ = requestedWizardSubState_ = 0;
    } else {
        wizardSubState_ = requestedWizardSubState_;
        // The unit's wizard states lock the bar; the wizard screen's own
        // menus leave it free, and so does the tunings page but while it
        // runs a library job (update).
        lock = wizardSubState_ >= 1 && wizardSubState_ < kTuningsPage;
    }

    if (screen != nullptr) {
        // A screen whose build fails is dropped (it was never added, so its
        // autorelease frees it) rather than left half made on the stage.
        try {
            screen->buildPages();
        } catch (const std::exception& e) {
            report("a screen could not be built", e);
            screen = nullptr;
        } catch (...) {
            screen = nullptr;
        }
    }
    if (screen != nullptr) {
        addChild(screen, 2000);
        currentLayer_ = screen;
        try {
            screen->bind();
        } catch (const std::exception& e) {
            report("a screen could not bind to the unit", e);
        }
    }
    screenHeld_ = false;
    libraryHeld_ = false;
    if (menuBar_ != nullptr)
        menuBar_->setLocked(lock);
    return true;
}

void MainScene::removeScreen(ShellScreen* screen)
{
    screen->setTouchEnabled(false);
    // The screen leaves the stage even when its own release code fails.
    try {
        screen->unbind();
    } catch (const std::exception& e) {
        report("a screen failed to unbind", e);
    } catch (...) {
    }
    try {
        screen->teardown();
    } catch (const std::exception& e) {
        report("a screen failed to tear down", e);
    } catch (...) {
    }
    screen->removeFromParentAndCleanup(true);
}

ShellScreen* MainScene::createScreen(int menuState)
{
    if (menuState < kStartScreen || menuState > kWizardScreen || !services_.createScreen)
        return nullptr;
    return services_.createScreen(menuState);
}

void MainScene::handleBackKey()
{
    if (!menuBarLocked() && backKeyPressed_) {
        switch (menuState_) {
        case 0:
        case kStartScreen:
        case kDiscoveryScreen:
            cocos2d::CCDirector::sharedDirector()->end();
            break;
        case kHomeScreen:
            requestedMenuState_ = kDiscoveryScreen;
            break;
        case kHelpScreen:
            returnFromHelp();
            break;
        default:
            requestedMenuState_ = kHomeScreen;
            break;
        }
    }
    // Also dropped while the bar is locked.
    backKeyPressed_ = false;
}

// --- The unit-level values ------------------------------------------------

void MainScene::onDeviceConnected()
{
    if (cocos2d::CCUserDefault::sharedUserDefault()->getBoolForKey("checkOnstart", false) &&
        services_.startFirmwareCheck)
        services_.startFirmwareCheck();
    if (services_.resetPresetSelection)
        services_.resetPresetSelection();
    subscribeDevice();
    setMenuState(kHomeScreen);
}

void MainScene::onEnterDiscovery()
{
    unsubscribeDevice();
}

void MainScene::subscribeDevice()
{
    // Owned here and kept out of the control registry, so that a refresh of
    // the screens' controls never touches them.
    const auto text = [this](std::unique_ptr<AC2GuiSVString>& field, const char* virtualDevice, const char* object,
                             const char* stateVariable, AC2GuiSVString::ValueCallback callback, int controlType) {
        if (field)
            return;
        field = makeControl<AC2GuiSVString>(manager_, unitPath(virtualDevice, object, stateVariable),
                                            std::move(callback), controlType);
        field->unregisterControl();
    };
    // A configuration string the parser refuses leaves everything as it was;
    // the refusal is reported here rather than thrown through the poll.
    text(loadedConfigValue_, "Node", "Wizard", "LoadedConfigString",
         [this](std::string value) {
             try {
                 onLoadedConfig(value);
             } catch (const AC2::AC2Exception& e) {
                 report("the unit's configuration was refused", e);
             }
         },
         1);
    text(wizardStateValue_, "Node", "Wizard", "WizardState", [this](std::string value) { onWizardState(value); }, 0);
    text(wizardExitValue_, "Node", "Wizard", "WizardExit", [this](std::string value) { onWizardExit(value); }, 0);
    text(wizardEventValue_, "Node", "Wizard", "WizardEvent", nullptr, 0);
    if (!currentPresetValue_) {
        currentPresetValue_ = makeControl<AC2GuiSVUnits<int>>(
            manager_, unitPath("Storage", "Presets", "CurrentPreset"),
            AC2GuiSVUnits<int>::ValueCallback([this](int number) { onCurrentPreset(number); }), 0);
        currentPresetValue_->unregisterControl();
    }
    text(presetChangedValue_, "Storage", "Presets", "Changed",
         [this](std::string value) { onPresetChanged(value); }, 0);
    if (menuBar_ != nullptr)
        menuBar_->bindMeters();
}

void MainScene::unsubscribeDevice()
{
    loadedConfigValue_.reset();
    wizardStateValue_.reset();
    wizardExitValue_.reset();
    wizardEventValue_.reset();
    currentPresetValue_.reset();
    presetChangedValue_.reset();
    presetNameValue_.reset();
    outputConfig_ = geqMode_ = inputMode_ = 0;
    peqTypeHigh_ = peqTypeMid_ = peqTypeLow_ = 0;
    presetNumber_ = -1;
    presetName_.clear();
    if (menuBar_ != nullptr)
        menuBar_->unbindMeters();
}

int MainScene::outputPeqType(const ProcessingObject* object)
{
    if (object == nullptr)
        return 0;
    const std::string type = object->attribute("PEQType", AC2::ZolValue(0)).toText();
    if (type == "0")
        return 2;
    if (type == "1")
        return 3;
    if (type == "2")
        return 1;
    return 0;
}

void MainScene::onLoadedConfig(const std::string& text)
{
    if (text.empty())
        return;
    deviceConfig_.setConfigString(text);

    const int high = outputPeqType(deviceConfig_.findObject("High Outputs PEQ"));
    const int mid = outputPeqType(deviceConfig_.findObject("Mid Outputs PEQ"));
    const int low = outputPeqType(deviceConfig_.findObject("Low Outputs PEQ"));
    const int input = deviceConfig_.findObject("StereoMixer") != nullptr ? 1 : 2;
    const int geq = deviceConfig_.findObject("StereoGEQ") != nullptr ? 1 : 2;
    int output = 0;
    if (const ProcessingObject* crossover = deviceConfig_.findObject("Crossover")) {
        // Without "NumBands" a crossover has three bands, without "MonoSub" none.
        const std::string bands = crossover->attribute("NumBands", AC2::ZolValue(3)).toText();
        const bool monoSub = crossover->attribute("MonoSub", AC2::ZolValue(0)).toText() != "0";
        if (bands == "1")
            output = monoSub ? 2 : 1;
        else if (bands == "2")
            output = monoSub ? 4 : 3;
        else if (bands == "3")
            output = 5;
    }

    bool sentHome = false;
    inputMode_ = input;
    if (geq != geqMode_) {
        geqMode_ = geq;
        if (menuState_ == kGraphicEqScreen) {
            setMenuState(kHomeScreen);
            sentHome = true;
        }
    }
    if (output != outputConfig_) {
        outputConfig_ = output;
        if (isOutputScreen(menuState_)) {
            setMenuState(kHomeScreen);
            sentHome = true;
        }
    }
    if (!sentHome && presetNumber_ != -1)
        refreshRequested_ = true;
    peqTypeHigh_ = high;
    peqTypeMid_ = mid;
    peqTypeLow_ = low;
    if (menuState_ == kHomeScreen && currentLayer_ != nullptr)
        currentLayer_->resubscribeModuleStates();
}

void MainScene::onWizardState(const std::string& text)
{
    // Names outside the table ("Inactive") never change the page by themselves.
    const auto it = wizardStateIds_.find(text);
    const int id = it != wizardStateIds_.end() ? it->second : wizardSubState_;
    if (id != wizardSubState_) {
        setWizardSubState(id);
        setMenuState(kWizardScreen);
        return;
    }
    if (menuState_ != kWizardScreen || text != "Inactive")
        return;
    const int page = wizardSubState_;
    if (page >= kWizardMenuPage || page == kTuningsPage)
        return;
    if (wizardExit_) {
        setWizardSubState(0);
        setMenuState(kHomeScreen);
    } else {
        setWizardSubState(page >= kFirstSetupState && page <= kLastSetupState ? kSetupMenuPage : kWizardMenuPage);
    }
}

void MainScene::onWizardExit(const std::string& text)
{
    wizardExit_ = text == "Yes";
}

void MainScene::onCurrentPreset(int number)
{
    presetNumber_ = number;
    presetName_.clear();
    presetNameValue_.reset();
    // Only a slot has a name: a number outside 1 to 100 asks the unit for none.
    if (number >= 1 && number <= kLastPreset) {
        presetNameValue_ = makeControl<AC2GuiSVString>(
            manager_, unitPath("Storage", "Presets", "Name_" + std::to_string(number)),
            AC2GuiSVString::ValueCallback([this](std::string name) { onPresetName(name); }), 0);
        presetNameValue_->unregisterControl();
    }
    refreshMenuBar();
}

void MainScene::onPresetChanged(const std::string& text)
{
    presetEdited_ = text == "Changed";
    refreshMenuBar();
}

void MainScene::onPresetName(const std::string& text)
{
    // Far longer than the bar shows: bounded here, so that fitting it costs little.
    presetName_ = Utf8Text::bounded(text);
    refreshMenuBar();
}

void MainScene::setWizardState(const std::string& name)
{
    if (wizardStateValue_)
        wizardStateValue_->setGuiValue(name);
}

void MainScene::wizardNext()
{
    if (wizardEventValue_)
        wizardEventValue_->setGuiValue("Next");
}

void MainScene::wizardPrevious()
{
    if (wizardEventValue_)
        wizardEventValue_->setGuiValue("Previous");
}

void MainScene::wizardCancel()
{
    if (wizardEventValue_)
        wizardEventValue_->setGuiValue("Cancel");
}

int MainScene::currentPresetNumber() const
{
    return presetNumber_ >= 1 && presetNumber_ <= kLastPreset ? presetNumber_ : 0;
}

std::string MainScene::currentPresetName() const
{
    return presetNumber_ >= 1 && presetNumber_ <= kLastPreset ? presetName_ : std::string();
}

int MainScene::presetIndicatorState() const
{
    if (presetEdited_)
        return 2;
    // A number beyond the last slot is no slot, factory or other.
    return presetNumber_ >= kFirstFactoryPreset && presetNumber_ <= kLastPreset ? 1 : 0;
}
