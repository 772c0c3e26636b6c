#pragma once

// The screens of this folder behind the main scene, as the program wires
// them, for tests: the menu states in `real` get the real screen (start,
// discovery, home, help), every other one a recording screen. A firmware
// listener registration is recorded instead of reaching the firmware service.

#include "tests/framework/HeadlessStage.h"
#include "tests/shell/SceneFixture.h"

#include "screens/DiscoLayer.h"
#include "screens/HelpLayer.h"
#include "screens/HomeLayer.h"
#include "screens/StartLayer.h"
#include "shell/FirmwareOfferListener.h"

#include <atomic>
#include <memory>
#include <set>

namespace kx9test {

struct FirmwareWatch {
    std::atomic<FirmwareOfferListener*> listener{nullptr};
    std::atomic<int> registrations{0};
};

// Releasing it ends the registration.
class FirmwareWatchToken {
public:
    explicit FirmwareWatchToken(std::shared_ptr<FirmwareWatch> watch) : watch_(std::move(watch)) {}
    ~FirmwareWatchToken() { watch_->listener.store(nullptr); }
    FirmwareWatchToken(const FirmwareWatchToken&) = delete;
    FirmwareWatchToken& operator=(const FirmwareWatchToken&) = delete;

private:
    std::shared_ptr<FirmwareWatch> watch_;
};

inline ShellServices screenServices(Log* log, std::shared_ptr<FirmwareWatch> watch, std::set<int> real)
{
    ShellServices services;
    services.createScreen = [log, real](int state) -> ShellScreen* {
        if (real.count(state) == 0)
            return RecordingScreen::create(state, log);
        switch (state) {
        case MainScene::kStartScreen:
            return StartLayer::create();
        case MainScene::kDiscoveryScreen:
            return DiscoLayer::create();
        case MainScene::kHomeScreen:
            return HomeLayer::create();
        case MainScene::kHelpScreen:
            return HelpLayer::create();
        default:
            return RecordingScreen::create(state, log);
        }
    };
    services.watchFirmwareOffers = [watch](FirmwareOfferListener* listener) -> std::shared_ptr<void> {
        watch->listener.store(listener);
        ++watch->registrations;
        return std::make_shared<FirmwareWatchToken>(watch);
    };
    return services;
}

} // namespace kx9test
