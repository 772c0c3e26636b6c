#pragma once

// Where the program meets the layers above the shell: the screens by menu
// state, the library manager, the preset screen and the firmware service.
// The shell may not include those layers, so it declares what it needs
// (ShellServices, MainScene::requestRebootFromWorker) and this top layer,
// which sees everything, connects the two.

#include "shell/ShellServices.h"

#include <chrono>

class AppDelegate;
class ShellScreen;

// How long the scene's and the program's end wait for the workers.
constexpr std::chrono::milliseconds kWorkerEndBound{3000};

// The screen of a menu state, or null while that screen does not exist yet.
ShellScreen* createScreen(int menuState);
// The services the main scene calls.
ShellServices programServices();
// What the firmware service reads of the shell: the connected unit's address
// and firmware version, the login in force with it and the hold on its link
// while the unit checks an image (the device link's own, safe from the
// worker), and the hand-over of its reboot request to the main loop (the
// upload worker must not touch the scene itself).
void installFirmwareHooks();
// Asks the firmware service's workers, the library's transfer and the preset
// screen's to end and waits for them, at most `bound` in all; an upload under
// way deletes what it left on the unit meanwhile. True when none runs any more.
bool endWorkers(std::chrono::milliseconds bound = kWorkerEndBound);
// The program's end, once its loop has returned `result`: the workers end
// while everything they call still exists, then the scene goes (and with it
// its screen and the transfer that screen runs). Should a worker not end
// within the bound, the process ends at once with `result`, destroying
// nothing under the worker. Returns `result`.
int endProgram(AppDelegate& application, int result, std::chrono::milliseconds bound = kWorkerEndBound);
