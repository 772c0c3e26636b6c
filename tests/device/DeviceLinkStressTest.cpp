// Links and handles started and stopped over and over while the unit pushes
// values and the link threads dispatch on their own (the manager's default
// change callback) as well as on the test's thread; connections cut on the
// way to a login and links stopped while they connect. Meant for the
// ThreadSanitizer build; in every build no thread may stay behind and no stop
// may wait for the unit.

#include "tests/sim/SimUnit.h"

#include "device/ControllerManager.h"
#include "device/CrossroadsConsoleDevice.h"
#include "device/GuiSVCallback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Crossroads;
using AC2::ZolValue;
using std::chrono::milliseconds;

namespace {

const std::vector<std::string> kPaths = {
    R"(\\Preset\Compressor\SV\Threshold)",
    R"(\\Preset\Compressor\SV\Ratio)",
    R"(\\Preset\Compressor\SV\Gain)",
    R"(\\Preset\Compressor\SV\Attack)",
};
const std::string kMeter = R"(\\Preset\InputMeters\SV\LeftInput)";

std::size_t threadCount()
{
    std::size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                ++count;
        }
        ::closedir(dir);
    }
    return count;
}

// Another desk on the unit, moving the values the links are subscribed to.
class Pusher {
public:
    // Only the unit's address is read on the pusher's thread (to log in again after a drop).
    explicit Pusher(const kx9test::SimUnit& sim) : sim_(sim), desk_(sim.loggedInClient()), thread_([this] { run(); })
    {
    }
    ~Pusher()
    {
        running_ = false;
        thread_.join();
    }

private:
    void run()
    {
        for (int i = 0; running_; ++i) {
            const std::string& path = kPaths[static_cast<std::size_t>(i) % kPaths.size()];
            try {
                desk_->sendLine("set \"" + path + "\\%\" \"" + std::to_string(i % 100) + "\"");
                while (desk_->readLine(milliseconds(0))) {
                }
            } catch (const std::exception&) {
                desk_ = sim_.loggedInClient(); // the unit dropped every connection
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
    }

    const kx9test::SimUnit& sim_;
    std::unique_ptr<kx9test::SimLineClient> desk_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

TEST(DeviceLinkStress, LinksAndHandlesComeAndGoWhileTheUnitPushes)
{
    kx9test::SimOptions options;
    options.discoveryPort = -1;
    kx9test::SimUnit sim(options);
    // A sanitizer's own helper thread starts with the first thread of the process.
    std::thread([] {}).join();
    const std::size_t baseline = threadCount();
    std::atomic<long> callbacks{0};
    {
        Pusher pusher(sim);
        ControllerManager manager;
        std::mt19937 random(1234);
        for (int round = 0; round < 16; ++round) {
            // Every other round the link threads dispatch themselves, as the
            // manager does by default; otherwise only this thread polls.
            if (round % 2 == 0)
                manager.setChangeCallback([] {});
            else
                manager.setChangeCallback([&manager] { manager.poll(); });

            std::vector<std::unique_ptr<GuiSVCallback>> bindings;
            for (const std::string& path : kPaths) {
                NetPath full(0);
                full.parse("\\\\" + sim.address() + path.substr(1), true);
                bindings.push_back(std::make_unique<GuiSVCallback>());
                bindings.back()->bind(manager.connectSV(full, 0, 129),
                                      [&callbacks](const GuiSV& sv, SV_ASPECT_TYPE aspect) {
                                          if (sv.getValue(aspect).typeCode() != AC2::ZolType::Error)
                                              ++callbacks;
                                      });
                bindings.back()->subscribe(SV_ASPECT_PERCENT);
            }
            NetPath meter(0);
            meter.parse("\\\\" + sim.address() + kMeter.substr(1), true);
            bindings.push_back(std::make_unique<GuiSVCallback>());
            bindings.back()->bind(manager.connectSV(meter, SV_FLAG_POLL | SV_FLAG_POLL_ON_SUBSCRIBE, 129),
                                  [&callbacks](const GuiSV&, SV_ASPECT_TYPE) { ++callbacks; });
            bindings.back()->subscribe(SV_ASPECT_PERCENT);

            const auto end = std::chrono::steady_clock::now() + milliseconds(60 + round * 5);
            while (std::chrono::steady_clock::now() < end) {
                manager.poll();
                const std::size_t pick = random() % bindings.size();
                if (bindings[pick] != nullptr && random() % 8 == 0) {
                    bindings[pick].reset(); // a screen goes away mid-stream
                } else if (bindings[pick] != nullptr) {
                    bindings[pick]->source()->set(SV_ASPECT_PERCENT, ZolValue(static_cast<double>(random() % 100)));
                }
                std::this_thread::sleep_for(milliseconds(1));
            }
            if (round == 8) {
                // Once through the reset hand-shake and a reconnection while values fly.
                NetPath node(0);
                node.setNode(sim.address());
                sim.control({"drop"});
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                bool dropped = false;
                while (std::chrono::steady_clock::now() < deadline) {
                    manager.poll();
                    dropped = dropped || !manager.isLoggedIn(node);
                    if (dropped && manager.isLoggedIn(node))
                        break;
                    std::this_thread::sleep_for(milliseconds(1));
                }
                EXPECT_TRUE(dropped && manager.isLoggedIn(node));
            }
            if (round % 4 == 3)
                bindings.clear(); // handles gone before their link
            manager.stopAll();
        }
    }
    EXPECT_GT(callbacks.load(), 0);
    EXPECT_EQ(baseline, threadCount());
}

// Every step of a connection attempt cut by the unit or ended by a stop:
// the greeting or the login answer cut off, a unit that never greets, drops
// right after the login, and stops that land anywhere in the attempt.
TEST(DeviceLinkStress, AttemptsCutOnTheWayToALoginAndStopsDuringTheConnect)
{
    kx9test::SimOptions options;
    options.discoveryPort = -1;
    kx9test::SimUnit sim(options);
    std::thread([] {}).join();
    const std::size_t baseline = threadCount();
    std::mt19937 random(4321);
    NetPath node(0);
    node.setNode(sim.address());
    auto slowest = std::chrono::steady_clock::duration::zero();
    {
        ControllerManager manager;
        const char* const faults[][2] = {
            {"close-in-greeting", "1"}, {"close-in-login", "1"}, {"silent", "on"}, {"drop", nullptr},
        };
        for (int round = 0; round < 24; ++round) {
            if (round % 2 == 0)
                manager.setChangeCallback([] {});
            else
                manager.setChangeCallback([&manager] { manager.poll(); });
            const auto& fault = faults[random() % 4];
            if (fault[1] != nullptr)
                sim.control({fault[0], fault[1]});
            NetPath threshold(0);
            threshold.parse("\\\\" + sim.address() + kPaths[0].substr(1), true);
            GuiSVCallback binding;
            binding.bind(manager.connectSV(threshold, 0, 129), [](const GuiSV&, SV_ASPECT_TYPE) {});
            binding.subscribe(SV_ASPECT_PERCENT);
            // Mostly a stop within the first attempt; now and then long
            // enough for the retry after a cut one.
            const auto end = std::chrono::steady_clock::now() + milliseconds(round % 6 == 5 ? 1300 : random() % 40);
            while (std::chrono::steady_clock::now() < end) {
                manager.poll();
                std::this_thread::sleep_for(milliseconds(1));
            }
            if (fault[1] == nullptr)
                sim.control({"drop"});
            const auto before = std::chrono::steady_clock::now();
            manager.stopAll();
            slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
            sim.control({"silent", "off"});
            sim.control({"close-in-greeting", "0"});
            sim.control({"close-in-login", "0"});
        }

        // Links of their own, stopped a random few microseconds after their start.
        for (int round = 0; round < 200; ++round) {
            if (round % 50 == 0)
                sim.control({"silent", round % 100 == 0 ? "on" : "off"});
            auto link = std::make_shared<CrossroadsConsoleDevice>(&manager, manager.ioContext(), node,
                                                                  std::to_string(sim.port()));
            link->start();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            const auto before = std::chrono::steady_clock::now();
            link->stop();
            slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
        }

        // And the unit still serves a link that stays.
        sim.control({"silent", "off"});
        NetPath threshold(0);
        threshold.parse("\\\\" + sim.address() + kPaths[0].substr(1), true);
        const auto sv = manager.connectSV(threshold, 0, 129);
        GuiSVCallback binding;
        binding.bind(sv, [](const GuiSV&, SV_ASPECT_TYPE) {});
        binding.subscribe(SV_ASPECT_PERCENT);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!sv->isValid(SV_ASPECT_PERCENT) && std::chrono::steady_clock::now() < deadline) {
            manager.poll();
            std::this_thread::sleep_for(milliseconds(2));
        }
        EXPECT_TRUE(sv->isValid(SV_ASPECT_PERCENT));
        manager.stopAll();
    }
    EXPECT_LT(slowest, std::chrono::seconds(2));
    EXPECT_EQ(baseline, threadCount());
}

} // namespace
