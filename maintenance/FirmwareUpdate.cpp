#include "maintenance/FirmwareUpdate.h"

#include <algorithm>

FirmwareUpdate& FirmwareUpdate::instance()
{
    // Deliberately leaked: detached workers may still use the service while the
    // process exits, so it must outlive static destruction.
    static FirmwareUpdate* const service = new FirmwareUpdate();
    return *service;
}

FirmwareUpdate::FirmwareUpdate() = default;

FirmwareUpdate::~FirmwareUpdate()
{
    if (worker_.joinable())
        worker_.detach();
}

void FirmwareUpdate::addListener(FirmwareUpdateListener* listener)
{
    const std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void FirmwareUpdate::removeListener(FirmwareUpdateListener* listener)
{
    // Taking the lock waits for a call in flight on a worker.
    const std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found != listeners_.end())
        listeners_.erase(found);
}

void FirmwareUpdate::startPhase(int phase)
{
    phase_.store(phase);
    if (phase < kPhaseCheck || phase > kPhaseUpload)
        return;
    // The service never waits for or stops an earlier worker.
    if (worker_.joinable())
        worker_.detach();
    worker_ = std::thread(&FirmwareUpdate::runPhase, this, phase);
}

void FirmwareUpdate::joinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

void FirmwareUpdate::runPhase(int phase)
{
    if (phase == kPhaseUpload)
        runUpload();
    else
        runCheckOrDownload();
}

// The transfers of the phases come with the firmware transfers; until then a
// started phase ends at once without reporting.
void FirmwareUpdate::runCheckOrDownload() {}

void FirmwareUpdate::runUpload() {}

template <class Call>
void FirmwareUpdate::forEachListener(const Call& call)
{
    std::vector<FirmwareUpdateListener*> snapshot;
    {
        const std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
        snapshot = listeners_;
    }
    // The lock is held through each call, so removal waits for a call in flight,
    // and a listener removed since the snapshot is skipped.
    for (FirmwareUpdateListener* listener : snapshot) {
        const std::lock_guard<std::recursive_mutex> lock(listenersMutex_);
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            call(*listener);
    }
}

void FirmwareUpdate::notifyProgress(int percent)
{
    forEachListener([percent](FirmwareUpdateListener& listener) { listener.updateProgress(percent); });
}

void FirmwareUpdate::notifyUpdateNeeded(bool available, const std::string& imageUrl)
{
    forEachListener([available, &imageUrl](FirmwareUpdateListener& listener) {
        listener.updateNeeded(available, imageUrl);
    });
}

void FirmwareUpdate::notifyNetworkError()
{
    forEachListener([](FirmwareUpdateListener& listener) { listener.networkError(); });
}
