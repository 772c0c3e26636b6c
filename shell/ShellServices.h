#pragma once

// What the main scene needs of the layers above the shell (the screens, the
// wizard's library manager, the preset screen and the firmware service). The
// shell may not include them, so the program entry, which sees every layer,
// fills this in and hands it to the application delegate; an empty entry
// means "nothing to do" (tests leave out what they do not exercise).

#include <functional>
#include <memory>

class FirmwareOfferListener;
class ShellScreen;

struct ShellServices {
    // The screen of a menu state, made with its class's create (initialised and
    // autoreleased); null when the number has no screen or creation failed.
    std::function<ShellScreen*(int menuState)> createScreen;
    // Run just before the discovery screen is made: the library manager sets
    // its paths and learns where the connected unit's address comes from.
    std::function<void()> prepareLibrary;
    // Whether the library manager runs a transfer.
    std::function<bool()> libraryBusy;
    // After a login when the firmware check on start is switched on.
    std::function<void()> startFirmwareCheck;
    // After a login: the preset screen forgets the rows it remembered.
    std::function<void()> resetPresetSelection;
    // Registers a listener of the firmware version checks; it stays
    // registered until the returned token is released.
    std::function<std::shared_ptr<void>(FirmwareOfferListener* listener)> watchFirmwareOffers;
    // At the scene's end, before anything goes: stops the workers of the
    // layers above (the firmware service's, the library's transfer) and waits
    // for them within a bound; false when one did not end in time.
    std::function<bool()> endWorkers;
};
