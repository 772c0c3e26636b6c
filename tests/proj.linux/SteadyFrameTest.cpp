// What a steady frame of the program costs: on each of the screens a user
// leaves open (start, home, parametric EQ, Howl Guard, meters), logged in to
// the simulated unit, 100 frames whose picture does not change make no heap
// allocation and no file-system call on the main thread, and none of them is
// drawn. A value the unit changes is drawn in the very frame that takes it
// in, and only that frame.

#include "FrameCostCounters.h"

#include "tests/screens/ModuleScreenOnSim.h"

#include "screens/PEQLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace kx9test;
using cocos2d::CCDirector;

namespace {

constexpr int kSteadyFrames = 100;

class SteadyFrames : public ModuleScreenOnSim {
protected:
    // The unit's configuration, so that its output PEQs have their types.
    SteadyFrames() { scene->onLoadedConfig(sim.value(R"(\\Node\Wizard\SV\LoadedConfigString)")); }

    static unsigned shownFrames() { return CCDirector::sharedDirector()->getShownFrames(); }

    // Frames (with a short real wait each, so that the unit's answers arrive)
    // until 30 in a row were not drawn; false when the picture never settles.
    static bool settle()
    {
        int unchanged = 0;
        unsigned last = shownFrames();
        return framesUntil([&] {
            const unsigned now = shownFrames();
            unchanged = now == last ? unchanged + 1 : 0;
            last = now;
            return unchanged >= 30;
        }, std::chrono::milliseconds(8000));
    }
};

struct SteadyScreen {
    const char* name;
    int menuState;
    int subState;
};

// The unit's output PEQ of the high outputs is the parametric EQ screen's
// first variant; the start screen is shown while logged in, as after a
// firmware update.
const SteadyScreen kScreens[] = {
    {"start", MainScene::kStartScreen, 0},
    {"home", MainScene::kHomeScreen, 0},
    {"parametric EQ", 17, 1},
    {"Howl Guard", 10, 0},
    {"input/output meters", 7, 0},
};

TEST_F(SteadyFrames, ASteadyScreenAllocatesNothingCallsNoFileAndDrawsNoFrame)
{
    for (const SteadyScreen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        open(screen.menuState, screen.subState);
        ASSERT_TRUE(settle()) << "the picture never settles";
        const unsigned shownBefore = shownFrames();
        FrameCostCounters::start();
        for (int i = 0; i < kSteadyFrames; ++i)
            CCDirector::sharedDirector()->tick(1.f / 30.f);
        FrameCostCounters::stop();
        EXPECT_EQ(0, FrameCostCounters::allocations()) << FrameCostCounters::firstCalls();
        EXPECT_EQ(0, FrameCostCounters::fileSystemCalls()) << FrameCostCounters::firstCalls();
        EXPECT_EQ(shownBefore, shownFrames()) << "a steady frame was drawn";
    }
}

TEST_F(SteadyFrames, AValueTheUnitChangesIsDrawnInTheFrameThatTakesItInAndOnlyThen)
{
    open(17, 1);
    ASSERT_NE(nullptr, screen<PEQLayer>());
    ASSERT_TRUE(settle());
    const std::string gain = svPath("High Outputs PEQ", "Band_3_Gain");
    const unsigned before = shownFrames();
    sim.setValue(gain, "6");
    // The frame whose poll brings the new gain draws; the one before did not.
    unsigned framesToArrive = 0;
    ASSERT_TRUE(framesUntil([&] {
        ++framesToArrive;
        return shownFrames() != before;
    }));
    EXPECT_EQ(before + 1, shownFrames());
    framesFor(std::chrono::milliseconds(300));
    EXPECT_EQ(before + 1, shownFrames()) << "frames after the change were drawn again";
}

} // namespace
