/*
 * Passes updateNeeded on to the listener, while progress and network errors stop here.
 */
#include "proj.linux/FirmwareOfferRelay.h"

#include "maintenance/FirmwareUpdate.h"
#include "shell/FirmwareOfferListener.h"

FirmwareOfferRelay::FirmwareOfferRelay(FirmwareUpdate& service, FirmwareOfferListener* listener)
    : service_(service), listener_(listener)
{
    // Registering comes after both members are set, since a worker may call as soon as the service
    // knows the relay.
    service_.addListener(this);
}

FirmwareOfferRelay::~FirmwareOfferRelay()
{
    service_.removeListener(this);
}

std::shared_ptr<void> FirmwareOfferRelay::watch(FirmwareUpdate& service, FirmwareOfferListener* listener)
{
    // The shared_ptr<void> remembers the concrete type, so releasing the last copy runs the
    // destructor and unregisters.
    return std::make_shared<FirmwareOfferRelay>(service, listener);
}

void FirmwareOfferRelay::updateProgress(int percent)
{
    (void)percent;
}

void FirmwareOfferRelay::updateNeeded(bool available, std::string imageUrl)
{
    listener_->updateNeeded(available, std::move(imageUrl));
}

void FirmwareOfferRelay::networkError()
{
}
