#pragma once

#include "maintenance/FirmwareUpdateListener.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The process-wide firmware service. It runs each phase on a worker thread of its
// own and reports to its listeners on that thread.
//
// Phases: 1 version check, 2 version check after a login, 3 image download,
// 4 image upload to the unit.
//
// Listeners register and unregister on the GUI thread. Once removeListener has
// returned, the listener is never called again, so it may be destroyed at once;
// a call already running on a worker is waited for. Therefore a listener's
// operations must not wait for the GUI thread, and the GUI thread must not call
// removeListener while holding a lock that a listener operation takes.
class FirmwareUpdate {
public:
    static constexpr int kPhaseCheck = 1;
    static constexpr int kPhaseCheckAfterLogin = 2;
    static constexpr int kPhaseDownload = 3;
    static constexpr int kPhaseUpload = 4;

    // The one service, made on first use (safe from any thread) and never destroyed:
    // a worker may still be reporting when the program ends.
    static FirmwareUpdate& instance();

    FirmwareUpdate(const FirmwareUpdate&) = delete;
    FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;
    virtual ~FirmwareUpdate();

    // Appends the listener unless it is already registered; the list does not own it.
    void addListener(FirmwareUpdateListener* listener);
    // Removes the listener; no effect when it is not registered.
    void removeListener(FirmwareUpdateListener* listener);

    // Stores the phase and, for phases 1 to 4, starts its worker; any other value
    // is only stored. Returns at once; an earlier worker keeps running on its own.
    // GUI thread only.
    void startPhase(int phase);
    int phase() const { return phase_.load(); }
    // Waits for the worker of the last started phase; returns at once when there
    // is none. GUI thread only.
    void joinWorker();

    // Report to every registered listener, in registration order, on the calling
    // thread. A listener removed meanwhile is skipped.
    void notifyProgress(int percent);
    void notifyUpdateNeeded(bool available, const std::string& imageUrl);
    void notifyNetworkError();

private:
    FirmwareUpdate();

    void runPhase(int phase);
    void runCheckOrDownload();
    void runUpload();

    template <class Call>
    void forEachListener(const Call& call);

    // Recursive, so that a listener may register or unregister from inside its
    // own operation without deadlock.
    std::recursive_mutex listenersMutex_;
    std::vector<FirmwareUpdateListener*> listeners_;
    std::atomic<int> phase_{0};
    std::thread worker_;
};
