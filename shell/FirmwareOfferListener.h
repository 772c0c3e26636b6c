#pragma once

// What the home screen hears of the firmware service's version check. The
// service lives in maintenance/, above the screens, so the screens reach it
// through ShellServices::watchFirmwareOffers with this interface, and the
// program entry connects the two.
//
// Threads: called on the firmware service's worker thread: record the answer
// and act on it in the GUI thread's own update.

#include <string>

class FirmwareOfferListener {
public:
    // The answer of a version check; the address is that of the newer image.
    virtual void updateNeeded(bool available, std::string imageUrl) = 0;

protected:
    // Never owned or deleted through this interface.
    ~FirmwareOfferListener() = default;
};
