// A unit that stops answering while the program shows it: the link gives it
// up within its bound, the main scene's connection check sends the user back
// to the unit list, and once the unit answers again the link logs in anew,
// as after any drop. A unit that answers late, but within the bound, keeps
// the user where they are.

#include "tests/shell/ShortLinkTimeouts.h"
#include "tests/shell/UnitSimFixture.h"

#include "shell/MenuBarLayer.h"
#include "widgets/MiniMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

using namespace kx9test;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kLeftInput = R"(\\Preset\InputMeters\SV\LeftInput)";

// The program's own bound is 6 s; the links of this test give a unit up
// after 1.5 s, so that it need not wait that long.
constexpr milliseconds kGiveUpAfter{1500};

class LostUnitOnSim : private ShortLinkTimeouts, public UnitOnSim {
protected:
    LostUnitOnSim() : ShortLinkTimeouts(kGiveUpAfter)
    {
        manager()->setLogCallback([this](const std::string& line) {
            const std::lock_guard<std::mutex> guard(linkLogMutex);
            linkLog.push_back(line);
        });
    }
    ~LostUnitOnSim() override { manager()->setLogCallback([](const std::string&) {}); }

    bool linkLogged(const std::string& line)
    {
        const std::lock_guard<std::mutex> guard(linkLogMutex);
        return std::find(linkLog.begin(), linkLog.end(), line) != linkLog.end();
    }
    bool screenLogged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    // As the discovery screen does once a login has succeeded: the unit's
    // values and the menu bar's meters, then home.
    void showUnit()
    {
        scene->onDeviceConnected();
        ASSERT_TRUE(framesUntil([&] { return scene->menuState() == MainScene::kHomeScreen; }));
    }
    float leftInputLevel() const { return scene->menuBar()->miniMeters()->levels()[0]; }

    std::mutex linkLogMutex;
    std::vector<std::string> linkLog;
};

TEST_F(LostUnitOnSim, AHungUnitSendsTheUserBackToTheUnitListAndIsLoggedInAgain)
{
    const Crossroads::NetPath unit = nodePath(sim.address());
    showUnit();
    sim.setValue(kLeftInput, "-9");
    ASSERT_TRUE(framesUntil([&] { return leftInputLevel() == -9.f; }));

    // Hung behind a live TCP stack: the meters' requests are acknowledged and
    // never answered.
    log.clear();
    const auto hung = Clock::now();
    sim.control({"hang", "on"});
    ASSERT_TRUE(framesUntil([&] { return scene->menuState() == MainScene::kDiscoveryScreen; },
                            kGiveUpAfter + milliseconds(5000)));
    const auto noticed = Clock::now() - hung;
    EXPECT_GE(noticed, kGiveUpAfter - milliseconds(200));
    EXPECT_LT(noticed, kGiveUpAfter + milliseconds(1500));
    EXPECT_FALSE(manager()->isLoggedIn(unit));
    EXPECT_TRUE(linkLogged("EXCEPTION in deviceInputThread() : Unit stopped answering"));
    EXPECT_TRUE(screenLogged("destroy " + std::to_string(MainScene::kHomeScreen)));
    EXPECT_TRUE(screenLogged("create " + std::to_string(MainScene::kDiscoveryScreen)));
    // The list is told why it is shown, as after any lost link.
    EXPECT_TRUE(scene->discoveryAfterLostLink());

    // The unit goes on: logged in again, and its values reach the screen.
    sim.control({"hang", "off"});
    ASSERT_TRUE(framesUntil([&] { return manager()->isLoggedIn(unit); }, milliseconds(10000)));
    showUnit();
    sim.setValue(kLeftInput, "-6");
    EXPECT_TRUE(framesUntil([&] { return leftInputLevel() == -6.f; }));
    EXPECT_GE(sim.status()["logins_accepted"], 2);
}

// Every answer comes five sixths of the bound late (5 s of the program's
// 6 s), the meters' and the sign of life's included: for two bounds the
// user stays on home with the link of the first login, and what the unit
// says still reaches the meters, late.
TEST_F(LostUnitOnSim, AUnitThatAnswersLateWithinTheBoundKeepsTheUserOnTheUnit)
{
    const Crossroads::NetPath unit = nodePath(sim.address());
    showUnit();
    sim.setValue(kLeftInput, "-9");
    ASSERT_TRUE(framesUntil([&] { return leftInputLevel() == -9.f; }));
    sim.control({"delay", std::to_string((kGiveUpAfter * 5 / 6).count())});
    sim.setValue(kLeftInput, "-12");
    bool heard = false;
    const bool left = framesUntil(
        [&] {
            heard = heard || leftInputLevel() == -12.f;
            return scene->menuState() != MainScene::kHomeScreen || !manager()->isLoggedIn(unit);
        },
        kGiveUpAfter * 2);
    sim.control({"delay", "0"});
    EXPECT_FALSE(left);
    EXPECT_TRUE(heard);
    EXPECT_FALSE(linkLogged("EXCEPTION in deviceInputThread() : Unit stopped answering"));
    EXPECT_EQ(1, sim.status()["logins_accepted"]);
}

} // namespace
