#pragma once

// The main scene connected to the simulated unit on loopback, through the
// program's own controller manager: values reach the scene only in the
// frames' polls, as in the program.

#include "tests/device/TempDir.h"
#include "tests/shell/SceneFixture.h"
#include "tests/shell/SceneFrames.h"
#include "tests/shell/ShortLinkTimeouts.h"
#include "tests/sim/SimUnit.h"
#include "tests/widgets/BoundSetsAnswered.h"

#include "device/ControllerManager.h"
#include "shell/ValueWaiter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace kx9test {

class UnitOnSim : public ::testing::Test {
protected:
    // The screens, the library and the firmware check of `services` (the
    // stage's recording stand-ins where empty).
    explicit UnitOnSim(ShellServices services = ShellServices(), SimOptions simOptions = options())
        : sim(std::move(simOptions))
    {
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(dir.file("") + "/");
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        stage = std::make_unique<SceneStage>(log, *manager());
        scene = &stage->start(std::move(services));
        stage->connect(sim.address());
        EXPECT_TRUE(framesUntil([&] { return manager()->isLoggedIn(nodePath(sim.address())); }));
        log.clear();
    }
    ~UnitOnSim() override
    {
        stage.reset(); // the scene lets go of its values first
        // A request the test left waiting holds a control whose set the next
        // test's unit would never answer.
        ValueWaiter::finishAll();
        ValueWaiter::purgeFinished();
        manager()->stopAll();
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath("");
    }

    static SimOptions options()
    {
        SimOptions o;
        o.discoveryPort = -1;
        return o;
    }
    static Crossroads::ControllerManager* manager() { return Crossroads::ControllerManager::instance(); }

    // How long the unit may take to answer; generous, as the machine may be
    // busy: a test waits this long only when it fails.
    static constexpr std::chrono::milliseconds kAnswerBound{10000};

    // Frames of 1/30 s (without the wait) until the condition holds.
    static bool framesUntil(const std::function<bool()>& done,
                            std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        return sceneFramesUntil(done, timeout);
    }
    static void framesFor(std::chrono::milliseconds duration)
    {
        framesUntil([] { return false; }, duration);
    }
    // Everything sent before has reached the unit, the frames have taken in
    // every line the unit sent before it answered (the link keeps the order
    // of its lines both ways), and every set of a bound control, a value held
    // back behind an answer included, has been answered. The marker is a read
    // of an attribute no screen binds, on a handle of its own, so that its
    // first answer is news.
    void settle()
    {
        const std::shared_ptr<Crossroads::GuiSV> marker =
            manager()->connectSV(onNode(sim.address(), R"(\\Node\AT\Class_Name)"), 0, 129);
        EXPECT_FALSE(marker->isValid(Crossroads::SV_ASPECT_PLAIN)) << "the settling marker's handle is shared";
        marker->getPlain();
        EXPECT_TRUE(framesUntil(
            [&] { return marker->isValid(Crossroads::SV_ASPECT_PLAIN) && boundSetsAnswered(*manager()); },
            kAnswerBound))
            << "the unit's answers had not all arrived after " << kAnswerBound.count() << " ms";
    }
    // The received lines since `from`, as text.
    std::vector<std::string> received(std::uint64_t from)
    {
        std::vector<std::string> out;
        for (const auto& line : sim.received(from))
            out.push_back(line.text);
        return out;
    }
    // The "set" lines the unit received since `from`.
    std::vector<std::string> sets(std::uint64_t from)
    {
        std::vector<std::string> out;
        for (const std::string& line : received(from)) {
            if (line.rfind("set ", 0) == 0)
                out.push_back(line);
        }
        return out;
    }
    // The "set" lines since `from` that write the value at `path`.
    std::vector<std::string> setsOf(std::uint64_t from, const std::string& path)
    {
        std::vector<std::string> out;
        for (const std::string& line : sets(from)) {
            if (line.find(path) != std::string::npos)
                out.push_back(line);
        }
        return out;
    }

    TempDir dir;
    SimUnit sim;
    Log log;
    std::unique_ptr<SceneStage> stage;
    MainScene* scene = nullptr;
};

} // namespace kx9test
