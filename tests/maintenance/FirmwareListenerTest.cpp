#include "device/TempDir.h"

#include "framework/CCFileUtils.h"
#include "maintenance/FirmwareUpdate.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Records every call, as a screen would, in fields that another thread reads.
class Recorder : public FirmwareUpdateListener {
public:
    explicit Recorder(std::string name, std::vector<std::string>* log = nullptr, std::mutex* logMutex = nullptr)
        : name_(std::move(name)), log_(log), logMutex_(logMutex)
    {
    }

    void updateProgress(int percent) override
    {
        progress = percent;
        record("progress " + std::to_string(percent));
    }
    void updateNeeded(bool available, std::string imageUrl) override
    {
        record(std::string("needed ") + (available ? "yes " : "no ") + imageUrl);
    }
    void networkError() override { record("error"); }

    std::atomic<int> calls{0};
    std::atomic<int> progress{-1};

private:
    void record(const std::string& what)
    {
        ++calls;
        if (log_ != nullptr) {
            const std::lock_guard<std::mutex> lock(*logMutex_);
            log_->push_back(name_ + ": " + what);
        }
    }

    std::string name_;
    std::vector<std::string>* log_;
    std::mutex* logMutex_;
};

// Removes whatever a test registered, so that tests sharing the one service
// stay independent.
class Registration {
public:
    explicit Registration(FirmwareUpdateListener* listener) : listener_(listener)
    {
        FirmwareUpdate::instance().addListener(listener_);
    }
    ~Registration() { FirmwareUpdate::instance().removeListener(listener_); }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    FirmwareUpdateListener* listener_;
};

TEST(FirmwareListeners, DispatchInRegistrationOrderWithoutDuplicates)
{
    FirmwareUpdate& service = FirmwareUpdate::instance();
    EXPECT_EQ(&service, &FirmwareUpdate::instance());

    std::vector<std::string> log;
    std::mutex logMutex;
    Recorder first("first", &log, &logMutex);
    Recorder second("second", &log, &logMutex);
    Recorder never("never", &log, &logMutex);
    const Registration a(&first);
    const Registration b(&second);
    service.addListener(&first); // already there: stays one entry, keeps its place
    service.removeListener(&never); // never added: no effect

    // Reports arrive on the reporting thread, as a phase worker sends them.
    std::thread worker([&service] {
        service.notifyProgress(40);
        service.notifyUpdateNeeded(true, "http://store.example/kx9.tar");
        service.notifyNetworkError();
    });
    worker.join();

    const std::vector<std::string> expected = {
        "first: progress 40", "second: progress 40",
        "first: needed yes http://store.example/kx9.tar",
        "second: needed yes http://store.example/kx9.tar",
        "first: error", "second: error"};
    EXPECT_EQ(expected, log);

    service.removeListener(&first);
    log.clear();
    service.notifyNetworkError();
    EXPECT_EQ(std::vector<std::string>{"second: error"}, log);
}

// A loopback port that takes connections and never answers: a store that hangs.
class QuietPort {
public:
    QuietPort()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(0, ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address));
        EXPECT_EQ(0, ::listen(socket_, 8));
        EXPECT_EQ(0, ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length));
        port_ = ntohs(address.sin_port);
    }
    ~QuietPort() { ::close(socket_); }
    QuietPort(const QuietPort&) = delete;
    QuietPort& operator=(const QuietPort&) = delete;

    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

TEST(FirmwareListeners, StartPhaseStoresThePhase)
{
    FirmwareUpdate& service = FirmwareUpdate::instance();
    // The phases really run: keep them on a loopback port where nothing
    // answers, and on a fresh writable folder.
    const kx9test::TempDir dir;
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(dir.file("writable") + "/");
    service.setCloudHost("127.0.0.1:9");
    for (const int phase : {FirmwareUpdate::kPhaseCheck, FirmwareUpdate::kPhaseCheckAfterLogin,
                            FirmwareUpdate::kPhaseDownload, FirmwareUpdate::kPhaseUpload}) {
        service.startPhase(phase);
        EXPECT_EQ(phase, service.phase());
        service.joinWorker();
    }
    // Outside 1 to 4 the number is only stored.
    service.startPhase(5);
    EXPECT_EQ(5, service.phase());
    service.joinWorker();
    service.joinWorker(); // nothing to wait for: returns at once

    // A new phase does not wait for the worker of the previous one, but that
    // worker stays the service's: here a check that waits on a store that
    // never answers, then a download that ends at once (it has no address).
    // Stopping the workers ends the check and waits for it, its final report
    // included.
    const QuietPort quiet;
    service.setCloudHost("127.0.0.1:" + std::to_string(quiet.port()));
    Recorder recorder("recorder");
    const Registration registration(&recorder);
    service.startPhase(FirmwareUpdate::kPhaseCheck);
    service.startPhase(FirmwareUpdate::kPhaseDownload);
    EXPECT_EQ(FirmwareUpdate::kPhaseDownload, service.phase());
    service.joinWorker();
    EXPECT_EQ(1, recorder.calls.load()); // the download's error; the check still waits
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(service.stopWorkers(5s));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(),
              2000);
    EXPECT_EQ(2, recorder.calls.load());
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath("");
}

// A listener whose call blocks until the test lets it go.
class SlowListener : public FirmwareUpdateListener {
public:
    void updateProgress(int) override
    {
        inCall = true;
        entered.set_value();
        release.get_future().wait();
        std::this_thread::sleep_for(20ms); // still busy when removal starts waiting
        inCall = false;
        ++finished;
    }
    void updateNeeded(bool, std::string) override {}
    void networkError() override {}

    std::atomic<bool> inCall{false};
    std::atomic<int> finished{0};
    std::promise<void> entered;
    std::promise<void> release;
};

TEST(FirmwareListeners, RemovalWaitsForACallInFlight)
{
    FirmwareUpdate& service = FirmwareUpdate::instance();
    SlowListener slow;
    service.addListener(&slow);
    std::thread worker([&service] { service.notifyProgress(10); });
    slow.entered.get_future().wait();

    std::atomic<bool> removed{false};
    std::thread gui([&] {
        service.removeListener(&slow);
        removed = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(removed.load()); // blocked behind the running call
    slow.release.set_value();
    gui.join();
    EXPECT_TRUE(removed.load());
    EXPECT_FALSE(slow.inCall.load()); // the call had ended before removal returned
    EXPECT_EQ(1, slow.finished.load());
    worker.join();

    service.notifyProgress(20); // removed: never called again
    EXPECT_EQ(1, slow.finished.load());
}

// Listeners come and go on the GUI thread while a worker reports without pause.
// A removed listener is destroyed at once, so a late call would be a use after
// free (reported by the sanitizer builds) and is also caught by the flag.
TEST(FirmwareListeners, RemovedListenerIsNeverCalledByAWorker)
{
    struct Guarded final : FirmwareUpdateListener {
        void updateProgress(int) override { check(); }
        void updateNeeded(bool, std::string) override { check(); }
        void networkError() override { check(); }
        void check()
        {
            if (removed.load())
                ++lateCalls;
            ++calls;
        }
        std::atomic<bool> removed{false};
        std::atomic<int> calls{0};
        std::atomic<int> lateCalls{0};
    };

    FirmwareUpdate& service = FirmwareUpdate::instance();
    Recorder steady("steady");
    const Registration keep(&steady);

    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; !stop.load(); ++i) {
            service.notifyProgress(i % 101);
            service.notifyNetworkError();
        }
    });

    int totalCalls = 0;
    int totalLateCalls = 0;
    for (int round = 0; round < 300; ++round) {
        auto listener = std::make_unique<Guarded>();
        service.addListener(listener.get());
        while (listener->calls.load() == 0)
            std::this_thread::yield();
        service.removeListener(listener.get());
        listener->removed = true;
        std::this_thread::sleep_for(50us); // give a wrong worker time to call it
        totalCalls += listener->calls.load();
        totalLateCalls += listener->lateCalls.load();
    }
    stop = true;
    worker.join();
    EXPECT_GE(totalCalls, 300);
    EXPECT_EQ(0, totalLateCalls);
    EXPECT_GT(steady.calls.load(), 0);
}

TEST(FirmwareListeners, ListenerMayUnregisterFromItsOwnCall)
{
    FirmwareUpdate& service = FirmwareUpdate::instance();
    std::vector<std::string> log;
    std::mutex logMutex;
    Recorder later("later", &log, &logMutex);

    struct Remover : FirmwareUpdateListener {
        void updateProgress(int) override
        {
            FirmwareUpdate::instance().removeListener(this);
            FirmwareUpdate::instance().removeListener(other);
        }
        void updateNeeded(bool, std::string) override {}
        void networkError() override {}
        FirmwareUpdateListener* other = nullptr;
    } remover;
    remover.other = &later;

    service.addListener(&remover);
    service.addListener(&later);
    std::thread worker([&service] { service.notifyProgress(1); });
    worker.join(); // no deadlock on the worker's own removal
    EXPECT_TRUE(log.empty()); // removed before its turn in the same report
    service.removeListener(&later);
}

} // namespace
