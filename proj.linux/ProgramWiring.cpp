#include "proj.linux/ProgramWiring.h"

#include "maintenance/FirmwareUpdate.h"
#include "shell/MainScene.h"
#include "widgets/DeviceDefinition.h"
#include "wizard/FTPFileManager.h"
#include "wizard/WizardLayer.h"

ShellScreen* createScreen(int menuState)
{
    // The screens join this table as they are built; until then a menu state
    // shows the background and the menu bar only.
    switch (menuState) {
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
