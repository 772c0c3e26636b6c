#pragma once

// Where the program meets the layers above the shell: the screens by menu
// state, the library manager, the preset screen and the firmware service.
// The shell may not include those layers, so it declares what it needs
// (ShellServices, MainScene::requestRebootFromWorker) and this top layer,
// which sees everything, connects the two.

#include "shell/ShellServices.h"

class ShellScreen;

// The screen of a menu state, or null while that screen does not exist yet.
ShellScreen* createScreen(int menuState);
// The services the main scene calls.
ShellServices programServices();
// What the firmware service reads of the shell: the connected unit's address
// and firmware version, and the hand-over of its reboot request to the main
// loop (the upload worker must not touch the scene itself).
void installFirmwareHooks();
