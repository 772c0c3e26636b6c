#pragma once

// Hands the firmware service's version-check answers to a screen's
// FirmwareOfferListener: the service (maintenance/) sits above the screens,
// so they cannot register with it themselves. Registered with the service
// for the relay's life.
//
// Threads: made and destroyed on the GUI thread; the service calls it on its
// worker threads, and destroying it waits for a call under way.

#include "maintenance/FirmwareUpdateListener.h"

#include <memory>
#include <string>

class FirmwareOfferListener;
class FirmwareUpdate;

class FirmwareOfferRelay final : public FirmwareUpdateListener {
public:
    FirmwareOfferRelay(FirmwareUpdate& service, FirmwareOfferListener* listener);
    ~FirmwareOfferRelay();
    FirmwareOfferRelay(const FirmwareOfferRelay&) = delete;
    FirmwareOfferRelay& operator=(const FirmwareOfferRelay&) = delete;

    // The registration token of ShellServices::watchFirmwareOffers.
    static std::shared_ptr<void> watch(FirmwareUpdate& service, FirmwareOfferListener* listener);

    void updateProgress(int percent) override;
    void updateNeeded(bool available, std::string imageUrl) override;
    void networkError() override;

private:
    FirmwareUpdate& service_;
    FirmwareOfferListener* const listener_;
};
