#include "proj.linux/ProgramWiring.h"

#include "maintenance/FirmwareUpdate.h"
#include "proj.linux/FirmwareOfferRelay.h"
#include "screens/DiscoLayer.h"
#include "screens/GEQLayer.h"
#include "screens/HWLLayer.h"
#include "screens/HelpLayer.h"
#include "screens/HomeLayer.h"
#include "screens/PEQLayer.h"
#include "screens/RTALayer.h"
#include "screens/SignalGeneratorLayer.h"
#include "screens/StartLayer.h"
#include "screens/SubHarmonicSynthLayer.h"
#include "shell/MainScene.h"
#include "widgets/DeviceDefinition.h"
#include "wizard/FTPFileManager.h"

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
    // The preset screen's remembered rows join with that screen.
    return services;
}

void installFirmwareHooks()
{
    FirmwareUpdate::ShellHooks hooks;
    hooks.currentNodePath = &currentNodePath;
    hooks.currentFirmwareVersionText = &currentFirmwareVersionText;
    hooks.rebootDeviceAndReturnToDiscovery = &MainScene::requestRebootFromWorker;
    FirmwareUpdate::instance().setShellHooks(std::move(hooks));
}
