#include "proj.linux/ProgramWiring.h"

#include "maintenance/FirmwareUpdate.h"
#include "maintenance/PresetLayer.h"
#include "maintenance/UtilitiesLayer.h"
#include "proj.linux/FirmwareOfferRelay.h"
#include "screens/CompressorLayer.h"
#include "screens/CrossoverLayer.h"
#include "screens/DelayLayer.h"
#include "screens/DiscoLayer.h"
#include "screens/GEQLayer.h"
#include "screens/HWLLayer.h"
#include "screens/HelpLayer.h"
#include "screens/HomeLayer.h"
#include "screens/InputOutputMeterLayer.h"
#include "screens/LimiterLayer.h"
#include "screens/PEQLayer.h"
#include "screens/RTALayer.h"
#include "screens/SignalGeneratorLayer.h"
#include "screens/StartLayer.h"
#include "screens/SubHarmonicSynthLayer.h"
#include "shell/AppDelegate.h"
#include "shell/MainScene.h"
#include "widgets/DeviceDefinition.h"
#include "wizard/FTPFileManager.h"
#include "wizard/WizardLayer.h"

#include "device/ControllerManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

ShellScreen* createScreen(int menuState)
{
    // The screens join this table as they are built; until then a menu state
    // shows the background and the menu bar only.
    switch (menuState) {
    case 1:
        return StartLayer::create();
    case 2:
        return DiscoLayer::create();
    case 3:
        return HomeLayer::create();
    case 4:
        return HelpLayer::create();
    case 5:
        return UtilitiesLayer::create();
    case 6:
        return PresetLayer::create();
    case 7:
        return InputOutputMeterLayer::create();
    case 8:  // room EQ (sub-state 4)
    case 17: // output PEQ (sub-states 1 to 3)
        return PEQLayer::create();
    case 9:
        return GEQLayer::create();
    case 10:
        return HWLLayer::create();
    case 11:
        return RTALayer::create();
    case 12:
        return SignalGeneratorLayer::create();
    case 13:
        return SubHarmonicSynthLayer::create();
    case 14:
        return CompressorLayer::create();
    case 15: // the input delay (sub-state 0)
    case 19: // the output delays (sub-states 1 to 3)
        return DelayLayer::create();
    case 16:
        return CrossoverLayer::create();
    case 18:
        return LimiterLayer::create();
    case 20:
        return WizardLayer::create();
    default:
        return nullptr;
    }
}

ShellServices programServices()
{
    ShellServices services;
    services.createScreen = &createScreen;
    services.prepareLibrary = [] {
        FTPFileManager& library = FTPFileManager::instance();
        library.setUnitAddressSource(&currentNodePath);
        library.initPaths();
    };
    services.libraryBusy = [] { return FTPFileManager::instance().isBusy(); };
    services.startFirmwareCheck = [] {
        FirmwareUpdate::instance().startPhase(FirmwareUpdate::kPhaseCheckAfterLogin);
    };
    services.watchFirmwareOffers = [](FirmwareOfferListener* listener) {
        return FirmwareOfferRelay::watch(FirmwareUpdate::instance(), listener);
    };
    services.resetPresetSelection = &resetPresetSelection;
    services.endWorkers = [] { return endWorkers(); };
    return services;
}

bool endWorkers(std::chrono::milliseconds bound)
{
    using std::chrono::milliseconds;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const auto left = [deadline] {
        return std::max(milliseconds(0),
                        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now()));
    };
    // The library's first: cutting its connections ends its request at once.
    // An upload under way, of the library or of a preset, deletes what it
    // left on the unit meanwhile, within two thirds of what is left, so that
    // the firmware's worker keeps time for its own.
    const bool libraryEnded = FTPFileManager::instance().stopTransfer(left() * 2 / 3);
    bool presetEnded = true;
    if (MainScene* scene = MainScene::instance())
        if (auto* presets = dynamic_cast<PresetLayer*>(scene->currentLayer()))
            presetEnded = presets->endTransfer(std::chrono::steady_clock::now() + left() * 2 / 3);
    const bool firmwareEnded = FirmwareUpdate::instance().stopWorkers(left());
    return firmwareEnded && libraryEnded && presetEnded;
}

int endProgram(AppDelegate& application, int result, std::chrono::milliseconds bound)
{
    if (!endWorkers(bound)) {
        // Going on would destroy what the worker still uses (the scene, the
        // process's statics): the process ends here, its output flushed.
        std::fprintf(stderr, "KX9 Control: a worker did not end within %lld ms; ending now\n",
                     static_cast<long long>(bound.count()));
        std::fflush(nullptr);
        std::_Exit(result);
    }
    application.endScene();
    return result;
}

void installFirmwareHooks()
{
    FirmwareUpdate::ShellHooks hooks;
    hooks.currentNodePath = &currentNodePath;
    hooks.currentFirmwareVersionText = &currentFirmwareVersionText;
    const auto unit = [](const std::string& node) {
        Crossroads::NetPath path(0);
        path.setNode(node);
        return path;
    };
    hooks.currentLogin = [unit](const std::string& node) {
        return Crossroads::ControllerManager::instance()->loginNumber(unit(node));
    };
    hooks.holdBusyUnit = [unit](const std::string& node, std::uint64_t login) {
        return Crossroads::ControllerManager::instance()->holdBusyUnit(unit(node), login);
    };
    hooks.rebootDeviceAndReturnToDiscovery = &MainScene::requestRebootFromWorker;
    FirmwareUpdate::instance().setShellHooks(std::move(hooks));
}
