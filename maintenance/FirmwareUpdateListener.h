#pragma once

#include <string>

// Observer of the firmware service. Every operation is called on the service's
// worker thread: record the result in fields that your own scheduled update reads
// on the GUI thread, and never touch GUI objects here.
class FirmwareUpdateListener {
public:
    // Progress of the image download or upload, 0 to 100.
    virtual void updateProgress(int percent) = 0;
    // The answer of a version check; imageUrl is the newer image's address.
    virtual void updateNeeded(bool available, std::string imageUrl) = 0;
    // A transfer failed or the firmware descriptor cannot be read.
    virtual void networkError() = 0;

protected:
    // Listeners are never owned or deleted through this interface.
    ~FirmwareUpdateListener() = default;
};
